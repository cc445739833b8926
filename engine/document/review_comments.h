// Review comments: notes pinned to points of the drawing, stored as "fnwa:comment" children of
// the document element, with "fnwa:reply" children and a "fnwa:body" text each. Every edit is
// one labelled transaction, committed only when it changed something.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/artboards.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct CommentReply {
  std::uint64_t nid = 0;
  std::string id;
  std::string author;
  std::string created;
  std::string body;
  std::string remote;
  std::string source;
};

struct Comment {
  std::uint64_t nid = 0;
  std::string id;
  std::string artboard;
  double x = 0;
  double y = 0;
  std::string author;
  std::string created;
  bool resolved = false;
  std::string body;
  std::vector<CommentReply> replies;
  std::string remote;
  std::string source;
  std::string remote_resolved;
};

std::vector<Comment> comments(const Node& root);
std::string comment_artboard_at(const Node& root, double x, double y);
std::string comment_add(Scene& scene, const std::string& artboard, double x, double y,
                        const std::string& author, const std::string& created,
                        const std::string& body);
bool comment_set_body(Scene& scene, const std::string& id, const std::string& body);
std::string comment_reply(Scene& scene, const std::string& id, const std::string& author,
                          const std::string& created, const std::string& body);
bool comment_set_resolved(Scene& scene, const std::string& id, bool resolved);
bool comment_delete(Scene& scene, const std::string& id);
bool comment_delete_reply(Scene& scene, const std::string& id, std::size_t reply_index);
bool comment_move(Scene& scene, const std::string& id, double x, double y,
                  const std::string& artboard);
std::vector<std::string> review_ignored(const Node& root);
// Inside the artboard writer's transaction: pins on moved (not duplicated) boards follow them.
void comments_follow_artboards(const Node& root, Transaction& tx,
                               const std::vector<ArtboardCarry>& carries);

// --- Helpers shared with the review sync.

Comment read_comment(const Node& element);
// The comment elements of the document element, in order.
std::vector<const Node*> comment_elements(const Node& root);
const Node* find_comment(const Node& root, const std::string& id);
std::string next_comment_id(const Node& root);
std::string next_reply_id(const Comment& comment);
// The body child's text: text nodes decoded, CDATA sections unwrapped.
std::string comment_body_text(const Node& element);
// A "fnwa:body" element holding `body` escaped, carriage returns dropped.
Node make_comment_body(const std::string& body);
// A text node of a line feed and `blanks` blanks.
Node make_indent(std::size_t blanks);
// A coordinate rounded to two decimals (halves away from zero, no negative zero) as text.
std::string pin_coordinate(double value);
std::vector<std::string> split_blanks(std::string_view text);
// Appends `element` to `parent` with whitespace text around it; false when an insertion failed.
bool append_child_indented(Transaction& tx, Scene& scene, std::uint64_t parent, Node element,
                           std::size_t inner, std::size_t outer);
void remove_with_leading_space(Transaction& tx, Scene& scene, std::uint64_t parent,
                               std::uint64_t child);
// The value "review-ignored" takes when `deleted` goes; empty means unchanged.
std::string review_ignored_after_delete(const Node& document_element, const Node& deleted);
// Replaces an empty-element node by an open copy holding one indent text; returns the nid to
// insert into (the node's own when it is open), 0 on failure.
std::uint64_t open_self_closing(Scene& scene, Transaction& tx, std::uint64_t nid,
                                std::size_t indent);

}  // namespace svgscene
