#include "document/review_sync.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "document/document_element.h"
#include "document/review_comments.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/transaction.h"
#include "scene/xml_text.h"

namespace svgscene {

namespace {

// A pair's name decides whether it is written: the id is the engine's own, and a name that is
// not a qualified XML name would corrupt the markup (noted in `skipped`).
bool writable_name(const std::string& name, std::vector<std::string>* skipped) {
  if (!is_xml_qname(name)) {
    if (skipped) skipped->push_back(name);
    return false;
  }
  // Attributes are matched by local name, so "p:id" would overwrite the id as well.
  return localName(name) != "id";
}

// The pairs a new element takes: value-setting pairs with writable names, the first of each
// local name only (a second "remote" would make a duplicate attribute and a remote id the
// duplicate checks never saw).
std::vector<std::pair<std::string, std::string>> new_element_pairs(
    const CommentSyncOp& op, std::vector<std::string>* skipped) {
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<std::string_view> seen;
  for (const auto& [name, value] : op.attrs) {
    if (!value) continue;
    if (!writable_name(name, skipped)) continue;
    const std::string_view local = localName(name);
    if (std::find(seen.begin(), seen.end(), local) != seen.end()) continue;
    seen.push_back(local);
    out.emplace_back(name, *value);
  }
  return out;
}

std::string remote_of(const CommentSyncOp& op) {
  for (const auto& [name, value] : op.attrs) {
    if (value && is_xml_qname(name) && localName(name) == "remote") return *value;
  }
  return {};
}

const Node* first_body(const Node& element) {
  for (const Node& child : element.children) {
    if (is_element_named(child, "body")) return &child;
  }
  return nullptr;
}

void apply_update(Scene& scene, Transaction& tx, const Node& doc, const CommentSyncOp& op,
                  std::vector<std::string>* skipped, std::int64_t& count) {
  const Node* comment =
      find_comment_by_id_or_remote(scene.root(), op.comment_id, op.comment_remote);
  if (!comment) return;
  const Node* target = comment;
  std::size_t body_indent = 8;
  if (!op.reply_id.empty() || !op.reply_remote.empty()) {
    target = nullptr;
    body_indent = 10;
    for (const Node& child : comment->children) {
      if (!is_element_named(child, "reply")) continue;
      if (!op.reply_id.empty() ? child.attr("id") == op.reply_id
                               : child.attr("remote") == op.reply_remote) {
        target = &child;
        break;
      }
    }
    if (!target) return;
  }
  std::uint64_t nid = target->nid;
  const std::size_t before = tx.set.changes.size();
  for (const auto& [name, value] : op.attrs) {
    if (!writable_name(name, skipped)) continue;
    // A remote id that another comment or reply holds would make the two indistinguishable.
    if (value && localName(name) == "remote") {
      const Node* now = scene.find(nid);
      if (!now || (now->attr("remote") != *value && remote_known(doc, *value))) continue;
    }
    tx.set_attr(
        nid, name,
        value ? std::optional<std::string>(normalize_sync_value(name, *value)) : std::nullopt);
  }
  const Node* current = scene.find(nid);
  if (op.has_body && current && comment_body_text(*current) != op.body) {
    if (const Node* body = first_body(*current)) {
      const auto index = static_cast<std::size_t>(body - current->children.data());
      tx.remove(body->nid);
      tx.insert(nid, index, make_comment_body(op.body));
    } else {
      nid = open_self_closing(scene, tx, nid, 6);
      if (nid != 0 && tx.insert(nid, 0, make_comment_body(op.body)) != 0) {
        tx.insert(nid, 0, make_indent(body_indent));
      }
    }
  }
  if (tx.set.changes.size() != before) ++count;
}

void apply_add_reply(Scene& scene, Transaction& tx, const Node& doc, const CommentSyncOp& op,
                     std::vector<std::string>* skipped, std::int64_t& count) {
  const std::string remote = remote_of(op);
  if (remote.empty() || remote_known(doc, remote) || remote_ignored(doc, remote)) return;
  const Node* comment =
      find_comment_by_id_or_remote(scene.root(), op.comment_id, op.comment_remote);
  if (!comment) return;
  Node reply = make_element("fnwa:reply", {{"id", next_reply_id(read_comment(*comment))}});
  for (const auto& [name, value] : new_element_pairs(op, skipped)) {
    reply.attrs.push_back(make_attr(name, value));
  }
  reply.children.push_back(make_indent(10));
  reply.children.push_back(make_comment_body(op.body));
  reply.children.push_back(make_indent(8));
  std::uint64_t parent = open_self_closing(scene, tx, comment->nid, 6);
  if (parent != 0 && append_child_indented(tx, scene, parent, std::move(reply), 8, 6)) ++count;
}

void apply_add_comment(Scene& scene, Transaction& tx, const Node& doc, const CommentSyncOp& op,
                       std::vector<std::string>* skipped, std::int64_t& count) {
  const std::string remote = remote_of(op);
  if (remote.empty() || remote_known(doc, remote) || remote_ignored(doc, remote)) return;
  Node comment = make_element("fnwa:comment", {{"id", next_comment_id(scene.root())}});
  for (const auto& [name, value] : new_element_pairs(op, skipped)) {
    comment.attrs.push_back(make_attr(name, normalize_sync_value(name, value)));
  }
  comment.children.push_back(make_indent(8));
  comment.children.push_back(make_comment_body(op.body));
  comment.children.push_back(make_indent(6));
  std::uint64_t parent = open_self_closing(scene, tx, doc.nid, 4);
  if (parent != 0 && append_child_indented(tx, scene, parent, std::move(comment), 6, 4)) ++count;
}

}  // namespace

const Node* find_comment_by_id_or_remote(const Node& root, const std::string& id,
                                         const std::string& remote) {
  if (id.empty() && remote.empty()) return nullptr;
  for (const Node* element : comment_elements(root)) {
    if (!id.empty() ? element->attr("id") == id : element->attr("remote") == remote) {
      return element;
    }
  }
  return nullptr;
}

bool remote_known(const Node& document_element, const std::string& remote) {
  if (remote.empty()) return false;
  for (const Node& comment : document_element.children) {
    if (!is_element_named(comment, "comment")) continue;
    if (comment.attr("remote") == remote) return true;
    for (const Node& reply : comment.children) {
      if (is_element_named(reply, "reply") && reply.attr("remote") == remote) return true;
    }
  }
  return false;
}

bool remote_ignored(const Node& document_element, const std::string& remote) {
  if (remote.empty()) return false;
  for (const std::string& piece : split_blanks(document_element.attr("review-ignored"))) {
    if (piece == remote) return true;
  }
  return false;
}

std::string normalize_sync_value(const std::string& name, const std::string& value) {
  if (name != "x" && name != "y") return value;
  // Decimal only: the number reader would also take hexadecimal forms.
  if (value.find_first_of("xX") != std::string::npos) return value;
  // Complete conversion: leading blanks allowed, nothing after the number; empty reads as 0.
  std::string_view rest = value;
  std::size_t lead = 0;
  while (lead < rest.size() && (rest[lead] == ' ' || (rest[lead] >= '\t' && rest[lead] <= '\r'))) {
    ++lead;
  }
  double number = 0;
  if (lead < rest.size()) {
    std::size_t used = read_c_double(rest, number);
    if (used == 0 || used != rest.size()) return value;
  }
  if (!std::isfinite(number)) return value;
  return pin_coordinate(number);
}

std::int64_t comments_sync(Scene& scene, const std::vector<CommentSyncOp>& ops,
                           std::vector<std::string>* skipped_names) {
  if (ops.empty() || !svg_content(scene.root())) return 0;
  Transaction tx = scene.begin("Sync Review Comments", false);
  std::int64_t count = 0;
  for (const CommentSyncOp& op : ops) {
    // Found anew each time: an earlier operation may have replaced it.
    const Node* doc = find_document_element(scene.root());
    if (!doc) break;
    switch (op.kind) {
      case CommentSyncOp::Update:
        apply_update(scene, tx, *doc, op, skipped_names, count);
        break;
      case CommentSyncOp::AddReply:
        apply_add_reply(scene, tx, *doc, op, skipped_names, count);
        break;
      case CommentSyncOp::AddComment:
        apply_add_comment(scene, tx, *doc, op, skipped_names, count);
        break;
      default:
        break;
    }
  }
  if (tx.set.empty()) {
    scene.rollback(tx);
    return 0;
  }
  scene.commit_silent(tx);
  return count;
}

}  // namespace svgscene
