// Merging what the review service reports into the document's comments: one silent transaction
// (observers are told, no undo step) that adds remote comments and replies at most once, never
// brings back ones the user deleted, and overwrites the attributes an update names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct CommentSyncOp {
  enum Kind : std::int32_t { AddComment = 0, AddReply = 1, Update = 2 };
  std::int32_t kind = Update;  // any other value is skipped
  std::string comment_id;
  std::string comment_remote;  // used only when comment_id is empty
  std::string reply_id;
  std::string reply_remote;  // used only when reply_id is empty
  std::vector<std::pair<std::string, std::optional<std::string>>> attrs;
  bool has_body = false;
  std::string body;
};

// Applies the operations in order; returns how many changed the document. Attribute names that
// are not XML qualified names are skipped and, when `skipped_names` is given, appended to it.
std::int64_t comments_sync(Scene& scene, const std::vector<CommentSyncOp>& ops,
                           std::vector<std::string>* skipped_names = nullptr);

const Node* find_comment_by_id_or_remote(const Node& root, const std::string& id,
                                         const std::string& remote);
bool remote_known(const Node& document_element, const std::string& remote);
bool remote_ignored(const Node& document_element, const std::string& remote);
// "x" and "y" values that read completely as finite numbers are rounded to two decimals.
std::string normalize_sync_value(const std::string& name, const std::string& value);

}  // namespace svgscene
