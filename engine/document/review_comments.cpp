#include "document/review_comments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "document/document_element.h"
#include "document/layers.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"
#include "scene/xml_text.h"

namespace svgscene {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool whitespace_text(const Node& node) {
  if (node.type != NodeType::Text) return false;
  return std::all_of(node.text.begin(), node.text.end(), is_blank);
}

// The whole of `text` as a decimal integer: leading blanks and a sign allowed, nothing after.
bool parse_whole_integer(std::string_view text, std::int64_t& out) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  text.remove_prefix(i);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The largest value is refused: one more would not fit.
  return ec == std::errc() && end == text.data() + text.size() &&
         out < std::numeric_limits<std::int64_t>::max();
}

const Node* first_named_child(const Node& parent, std::string_view name) {
  for (const Node& child : parent.children) {
    if (is_element_named(child, name)) return &child;
  }
  return nullptr;
}

std::size_t index_in(const Node& parent, const Node* child) {
  return static_cast<std::size_t>(child - parent.children.data());
}

// An open copy of `element` (same tag and attributes) holding the given children.
Node reopened(const Node& element, std::vector<Node> children) {
  Node copy = make_element(element.tag);
  copy.attrs = element.attrs;
  copy.children = std::move(children);
  return copy;
}

std::vector<Node> indented(std::size_t before, Node element, std::size_t after) {
  std::vector<Node> out;
  out.push_back(make_indent(before));
  out.push_back(std::move(element));
  out.push_back(make_indent(after));
  return out;
}

}  // namespace

Node make_indent(std::size_t blanks) { return make_text("\n" + std::string(blanks, ' ')); }

std::string pin_coordinate(double value) {
  double scaled = value * 100;
  double rounded = std::isfinite(scaled) ? std::round(scaled) / 100 : value;
  if (rounded == 0) rounded = 0;  // no negative zero
  return js_number_to_string(rounded);
}

std::vector<std::string> split_blanks(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

std::string comment_body_text(const Node& element) {
  const Node* body = first_named_child(element, "body");
  if (!body) return {};
  std::string out;
  for (const Node& child : body->children) {
    if (child.type == NodeType::Text) {
      out += decode_text_references(child.text);
    } else if (child.type == NodeType::CData) {
      std::string_view t = child.text;
      if (t.substr(0, 9) == "<![CDATA[") t.remove_prefix(9);
      if (t.size() >= 3 && t.substr(t.size() - 3) == "]]>") t.remove_suffix(3);
      out.append(t);
    }
  }
  return out;
}

Node make_comment_body(const std::string& body) {
  std::string kept;
  kept.reserve(body.size());
  for (char c : body) {
    if (c != '\r') kept += c;
  }
  Node element = make_element("fnwa:body");
  element.children.push_back(make_text(escape_text(kept)));
  return element;
}

Comment read_comment(const Node& element) {
  Comment c;
  c.nid = element.nid;
  c.id = element.attr("id");
  c.artboard = element.attr("artboard");
  c.x = element.num("x", 0);
  c.y = element.num("y", 0);
  c.author = element.attr("author");
  c.created = element.attr("created");
  c.resolved = element.attr("resolved") == "true";
  c.body = comment_body_text(element);
  for (const Node& child : element.children) {
    if (!is_element_named(child, "reply")) continue;
    CommentReply r;
    r.nid = child.nid;
    r.id = child.attr("id");
    r.author = child.attr("author");
    r.created = child.attr("created");
    r.body = comment_body_text(child);
    r.remote = child.attr("remote");
    r.source = child.attr("source");
    c.replies.push_back(std::move(r));
  }
  c.remote = element.attr("remote");
  c.source = element.attr("source");
  c.remote_resolved = element.attr("remote-resolved");
  return c;
}

std::vector<const Node*> comment_elements(const Node& root) {
  std::vector<const Node*> out;
  const Node* doc = find_document_element(root);
  if (!doc) return out;
  for (const Node& child : doc->children) {
    if (is_element_named(child, "comment")) out.push_back(&child);
  }
  return out;
}

std::vector<Comment> comments(const Node& root) {
  std::vector<Comment> out;
  for (const Node* element : comment_elements(root)) out.push_back(read_comment(*element));
  return out;
}

const Node* find_comment(const Node& root, const std::string& id) {
  if (id.empty()) return nullptr;
  for (const Node* element : comment_elements(root)) {
    if (element->attr("id") == id) return element;
  }
  return nullptr;
}

std::string next_comment_id(const Node& root) {
  auto elements = comment_elements(root);
  if (elements.empty()) return "c1";
  std::int64_t largest = 0;
  for (const Node* element : elements) {
    std::string id = element->attr("id");
    std::int64_t value = 0;
    if (id.size() >= 2 && id[0] == 'c' &&
        parse_whole_integer(std::string_view(id).substr(1), value)) {
      largest = std::max(largest, value);
    }
  }
  return "c" + std::to_string(largest + 1);
}

std::string next_reply_id(const Comment& comment) {
  const std::string prefix = (comment.id.empty() ? std::string("c") : comment.id) + "-r";
  if (comment.replies.empty()) return prefix + "1";
  std::int64_t largest = 0;
  for (const CommentReply& reply : comment.replies) {
    std::int64_t value = 0;
    if (reply.id.size() > prefix.size() && reply.id.compare(0, prefix.size(), prefix) == 0 &&
        parse_whole_integer(std::string_view(reply.id).substr(prefix.size()), value)) {
      largest = std::max(largest, value);
    }
  }
  return prefix + std::to_string(largest + 1);
}

bool append_child_indented(Transaction& tx, Scene& scene, std::uint64_t parent, Node element,
                           std::size_t inner, std::size_t outer) {
  const Node* p = scene.find(parent);
  if (!p) return false;
  if (p->children.empty()) {
    return tx.insert(parent, 0, make_indent(inner)) != 0 &&
           tx.insert(parent, 1, std::move(element)) != 0 &&
           tx.insert(parent, 2, make_indent(outer)) != 0;
  }
  const std::size_t count = p->children.size();
  if (whitespace_text(p->children.back())) {
    return tx.insert(parent, count - 1, make_indent(inner)) != 0 &&
           tx.insert(parent, count, std::move(element)) != 0;
  }
  return tx.insert(parent, count, make_indent(inner)) != 0 &&
         tx.insert(parent, count + 1, std::move(element)) != 0;
}

void remove_with_leading_space(Transaction& tx, Scene& scene, std::uint64_t parent,
                               std::uint64_t child) {
  const Node* p = scene.find(parent);
  if (!p) return;
  for (std::size_t k = 0; k < p->children.size(); ++k) {
    if (p->children[k].nid != child) continue;
    if (k > 0 && whitespace_text(p->children[k - 1])) {
      std::uint64_t space = p->children[k - 1].nid;
      tx.remove(child);
      tx.remove(space);
    } else {
      tx.remove(child);
    }
    return;
  }
}

std::string review_ignored_after_delete(const Node& document_element, const Node& deleted) {
  if (document_element.attr("review-id").empty()) return {};
  if (deleted.attr("source") != "web") return {};
  const std::string remote = deleted.attr("remote");
  if (remote.empty()) return {};
  const std::string current = document_element.attr("review-ignored");
  for (const std::string& piece : split_blanks(current)) {
    if (piece == remote) return {};
  }
  return current.empty() ? remote : current + " " + remote;
}

std::uint64_t open_self_closing(Scene& scene, Transaction& tx, std::uint64_t nid,
                                std::size_t indent) {
  const Node* node = scene.find(nid);
  if (!node) return 0;
  if (!node->self_closing) return nid;
  std::size_t index = 0;
  const Node* parent = locate_in_parent(scene.root(), nid, index);
  if (!parent) return 0;
  const std::uint64_t parent_nid = parent->nid;
  std::vector<Node> kids;
  kids.push_back(make_indent(indent));
  Node replacement = reopened(*node, std::move(kids));
  tx.remove(nid);
  return tx.insert(parent_nid, index, std::move(replacement));
}

std::string comment_artboard_at(const Node& root, double x, double y) {
  if (!has_artboard_metadata(root)) return {};
  auto boards = artboards(root);
  for (const Artboard& b : boards) {
    if (x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height) return b.id;
  }
  std::size_t current = current_artboard_index(root);
  return current < boards.size() ? boards[current].id : std::string();
}

std::string comment_add(Scene& scene, const std::string& artboard, double x, double y,
                        const std::string& author, const std::string& created,
                        const std::string& body) {
  if (!std::isfinite(x) || !std::isfinite(y)) return {};
  const Node* svg = svg_content(scene.root());
  if (!svg) return {};
  const std::uint64_t svg_nid = svg->nid;
  const std::string id = next_comment_id(scene.root());
  std::vector<std::pair<std::string, std::string>> attrs{{"id", id}};
  if (!artboard.empty()) attrs.emplace_back("artboard", artboard);
  attrs.emplace_back("x", pin_coordinate(x));
  attrs.emplace_back("y", pin_coordinate(y));
  attrs.emplace_back("author", author);
  attrs.emplace_back("created", created);
  attrs.emplace_back("resolved", "false");
  Node comment = make_element("fnwa:comment", attrs);
  comment.children = indented(8, make_comment_body(body), 6);

  Transaction tx = scene.begin("Add Comment", false);
  bool ok = true;
  MetadataEntry entry = find_metadata_entry(scene.root(), "document");
  if (entry.element && !entry.element->self_closing) {
    ok = append_child_indented(tx, scene, entry.element->nid, std::move(comment), 6, 4);
  } else if (entry.element) {
    const std::uint64_t meta = entry.metadata->nid;
    const std::uint64_t old = entry.element->nid;
    const std::size_t index = index_in(*entry.metadata, entry.element);
    Node replacement = reopened(*entry.element, indented(6, std::move(comment), 4));
    tx.remove(old);
    ok = tx.insert(meta, index, std::move(replacement)) != 0;
  } else {
    Node doc = make_element("fnwa:document");
    doc.children = indented(6, std::move(comment), 4);
    declare_namespace(tx, scene, svg_nid, "xmlns:fnwa", kFenwaNamespace);
    std::uint64_t meta = ensure_metadata(tx, scene, "artboards");
    const Node* meta_node = meta ? scene.find(meta) : nullptr;
    ok = meta_node != nullptr &&
         tx.insert(meta, meta_node->children.empty() ? 0 : 1, std::move(doc)) != 0;
  }
  if (!ok || tx.set.empty()) {
    scene.rollback(tx);
    return {};
  }
  scene.commit(tx);
  return id;
}

bool comment_set_body(Scene& scene, const std::string& id, const std::string& body) {
  const Node* comment = find_comment(scene.root(), id);
  if (!comment || comment_body_text(*comment) == body) return false;
  std::uint64_t nid = comment->nid;
  Transaction tx = scene.begin("Edit Comment", false);
  if (const Node* old = first_named_child(*comment, "body")) {
    const std::size_t index = index_in(*comment, old);
    tx.remove(old->nid);
    if (tx.insert(nid, index, make_comment_body(body)) == 0) {
      scene.rollback(tx);
      return false;
    }
  } else {
    // An empty-element comment cannot hold a body: it is reopened first.
    nid = open_self_closing(scene, tx, nid, 6);
    if (nid == 0 || tx.insert(nid, 0, make_comment_body(body)) == 0 ||
        tx.insert(nid, 0, make_indent(8)) == 0) {
      scene.rollback(tx);
      return false;
    }
  }
  return commit_if_changed(scene, tx);
}

std::string comment_reply(Scene& scene, const std::string& id, const std::string& author,
                          const std::string& created, const std::string& body) {
  const Node* comment = find_comment(scene.root(), id);
  if (!comment) return {};
  const Comment record = read_comment(*comment);
  const std::string reply_id = next_reply_id(record);
  Node reply =
      make_element("fnwa:reply", {{"id", reply_id}, {"author", author}, {"created", created}});
  reply.children = indented(10, make_comment_body(body), 8);

  Transaction tx = scene.begin("Reply to Comment", false);
  bool ok = true;
  if (comment->self_closing) {
    const Node* doc = find_document_element(scene.root());
    if (!doc) {
      scene.rollback(tx);
      return {};
    }
    const std::uint64_t doc_nid = doc->nid;
    std::size_t index = 0;
    locate_in_parent(*doc, comment->nid, index);
    const std::uint64_t old = comment->nid;
    Node replacement = reopened(*comment, indented(8, std::move(reply), 6));
    tx.remove(old);
    ok = tx.insert(doc_nid, index, std::move(replacement)) != 0;
  } else {
    ok = append_child_indented(tx, scene, comment->nid, std::move(reply), 8, 6);
  }
  if (!ok || tx.set.empty()) {
    scene.rollback(tx);
    return {};
  }
  scene.commit(tx);
  return reply_id;
}

bool comment_set_resolved(Scene& scene, const std::string& id, bool resolved) {
  const Node* comment = find_comment(scene.root(), id);
  if (!comment) return false;
  if ((comment->attr("resolved") == "true") == resolved) return false;
  const std::uint64_t nid = comment->nid;
  Transaction tx = scene.begin(resolved ? "Resolve Comment" : "Unresolve Comment", false);
  tx.set_attr(nid, "resolved", std::string(resolved ? "true" : "false"));
  return commit_if_changed(scene, tx);
}

bool comment_delete(Scene& scene, const std::string& id) {
  MetadataEntry entry = find_metadata_entry(scene.root(), "document");
  const Node* comment = find_comment(scene.root(), id);
  if (!entry.element || !comment) return false;
  const Node& doc = *entry.element;
  const std::string ignore = review_ignored_after_delete(doc, *comment);
  const auto element_children = std::count_if(doc.children.begin(), doc.children.end(),
                                              [](const Node& c) { return c.is_element(); });
  const std::uint64_t doc_nid = doc.nid;
  const std::uint64_t meta_nid = entry.metadata->nid;
  const std::uint64_t comment_nid = comment->nid;

  Transaction tx = scene.begin("Delete Comment", false);
  if (element_children >= 2) {
    if (!ignore.empty()) tx.set_attr(doc_nid, "review-ignored", ignore);
    remove_with_leading_space(tx, scene, doc_nid, comment_nid);
  } else if (doc.attrs.empty()) {
    tx.remove(doc_nid);
  } else {
    Node replacement = reopened(doc, {});
    make_self_closing(replacement);
    if (!ignore.empty()) {
      Attr* existing = nullptr;
      for (Attr& a : replacement.attrs) {
        if (localName(a.name) == "review-ignored") {
          existing = &a;
          break;
        }
      }
      if (existing) {
        existing->value = ignore;
        existing->has_value = true;
        if (existing->quote != '"' && existing->quote != '\'') existing->quote = '"';
        existing->rebuild = true;
      } else {
        replacement.attrs.push_back(make_attr("review-ignored", ignore));
      }
    }
    const std::size_t index = index_in(*entry.metadata, entry.element);
    tx.remove(doc_nid);
    if (tx.insert(meta_nid, index, std::move(replacement)) == 0) {
      scene.rollback(tx);
      return false;
    }
  }
  return commit_if_changed(scene, tx);
}

bool comment_delete_reply(Scene& scene, const std::string& id, std::size_t reply_index) {
  const Node* comment = find_comment(scene.root(), id);
  if (!comment) return false;
  const Comment record = read_comment(*comment);
  if (reply_index >= record.replies.size()) return false;
  const std::uint64_t comment_nid = comment->nid;
  const std::uint64_t reply_nid = record.replies[reply_index].nid;
  const Node* doc = find_document_element(scene.root());
  const Node* reply = scene.find(reply_nid);
  std::string ignore;
  if (doc && reply) ignore = review_ignored_after_delete(*doc, *reply);
  const std::uint64_t doc_nid = doc ? doc->nid : 0;

  Transaction tx = scene.begin("Delete Reply", false);
  if (!ignore.empty()) tx.set_attr(doc_nid, "review-ignored", ignore);
  remove_with_leading_space(tx, scene, comment_nid, reply_nid);
  return commit_if_changed(scene, tx);
}

bool comment_move(Scene& scene, const std::string& id, double x, double y,
                  const std::string& artboard) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const Node* comment = find_comment(scene.root(), id);
  if (!comment) return false;
  const std::uint64_t nid = comment->nid;
  const bool artboard_differs = comment->attr("artboard") != artboard;
  Transaction tx = scene.begin("Move Comment", false);
  tx.set_attr(nid, "x", pin_coordinate(x));
  tx.set_attr(nid, "y", pin_coordinate(y));
  if (artboard_differs) {
    tx.set_attr(nid, "artboard",
                artboard.empty() ? std::nullopt : std::optional<std::string>(artboard));
  }
  return commit_if_changed(scene, tx);
}

std::vector<std::string> review_ignored(const Node& root) {
  const Node* doc = find_document_element(root);
  if (!doc) return {};
  return split_blanks(doc->attr("review-ignored"));
}

void comments_follow_artboards(const Node& root, Transaction& tx,
                               const std::vector<ArtboardCarry>& carries) {
  if (carries.empty()) return;
  // Read first: the edits below must not run while the list is walked.
  const std::vector<Comment> list = comments(root);
  for (const Comment& c : list) {
    for (const ArtboardCarry& carry : carries) {
      const Rect& r = carry.from;
      if (carry.duplicate || r.x0 > r.x1 || r.y0 > r.y1) continue;
      if (!(c.x >= r.x0 && c.x <= r.x1 && c.y >= r.y0 && c.y <= r.y1)) continue;
      if (carry.dx != 0 || carry.dy != 0) {
        tx.set_attr(c.nid, "x", pin_coordinate(c.x + carry.dx));
        tx.set_attr(c.nid, "y", pin_coordinate(c.y + carry.dy));
      }
      break;
    }
  }
}

}  // namespace svgscene
