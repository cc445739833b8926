// The model's review comments: the list as JSON, the labelled edits, and the silent merge of
// what the review service reports.
#include <cmath>
#include <string>

#include "document/review_comments.h"
#include "document/review_sync.h"
#include "facade/model.h"
#include "facade/node_helpers.h"

namespace fenwa {

namespace {

std::string string_at(const nlohmann::json& op, const char* key) {
  auto it = op.find(key);
  return it != op.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The review service's JSON operation as the merge reads it; missing or mistyped keys take
// their defaults.
svgscene::CommentSyncOp comment_sync_op_from_json(const nlohmann::json& op) {
  svgscene::CommentSyncOp out;
  if (!op.is_object()) return out;
  const std::string kind = string_at(op, "kind");
  out.kind = kind == "addComment" ? svgscene::CommentSyncOp::AddComment
             : kind == "addReply" ? svgscene::CommentSyncOp::AddReply
                                  : svgscene::CommentSyncOp::Update;
  out.comment_id = string_at(op, "commentId");
  out.comment_remote = string_at(op, "commentRemote");
  out.reply_id = string_at(op, "replyId");
  out.reply_remote = string_at(op, "replyRemote");
  auto attrs = op.find("attrs");
  if (attrs != op.end() && attrs->is_array()) {
    for (const nlohmann::json& pair : *attrs) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) continue;
      std::optional<std::string> value;
      if (pair[1].is_string()) value = pair[1].get<std::string>();
      out.attrs.emplace_back(pair[0].get<std::string>(), std::move(value));
    }
  }
  auto body = op.find("body");
  if (body != op.end() && body->is_string()) {
    out.has_body = true;
    out.body = body->get<std::string>();
  }
  return out;
}

nlohmann::json FNWASkiaModel::masterComments() const {
  nlohmann::json out = nlohmann::json::array();
  if (!master_) return out;
  try {
    for (const svgscene::Comment& c : svgscene::comments(master_->root())) {
      nlohmann::json replies = nlohmann::json::array();
      for (const svgscene::CommentReply& r : c.replies) {
        replies.push_back({{"id", fnwa_utf8_or_empty(r.id)},
                           {"author", fnwa_utf8_or_empty(r.author)},
                           {"created", fnwa_utf8_or_empty(r.created)},
                           {"body", fnwa_utf8_or_empty(r.body)},
                           {"remote", fnwa_utf8_or_empty(r.remote)},
                           {"source", fnwa_utf8_or_empty(r.source)}});
      }
      out.push_back({{"id", fnwa_utf8_or_empty(c.id)},
                     {"artboard", fnwa_utf8_or_empty(c.artboard)},
                     {"x", std::isfinite(c.x) ? c.x : 0.0},
                     {"y", std::isfinite(c.y) ? c.y : 0.0},
                     {"author", fnwa_utf8_or_empty(c.author)},
                     {"created", fnwa_utf8_or_empty(c.created)},
                     {"resolved", c.resolved},
                     {"body", fnwa_utf8_or_empty(c.body)},
                     {"replies", std::move(replies)},
                     {"remote", fnwa_utf8_or_empty(c.remote)},
                     {"source", fnwa_utf8_or_empty(c.source)},
                     {"remoteResolved", fnwa_utf8_or_empty(c.remote_resolved)}});
    }
    return out;
  } catch (...) {
    return nlohmann::json::array();
  }
}

std::string FNWASkiaModel::masterCommentArtboardAtX(double x, double y) const {
  if (!master_) return {};
  try {
    return svgscene::comment_artboard_at(master_->root(), x, y);
  } catch (...) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::masterAddCommentOnArtboard(std::string_view artboard,
                                                                     double x, double y,
                                                                     std::string_view author,
                                                                     std::string_view created,
                                                                     std::string_view body) {
  if (!master_ || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  try {
    closePreview();
    std::string id =
        svgscene::comment_add(*master_, std::string(artboard), x, y, std::string(author),
                              std::string(created), std::string(body));
    if (id.empty()) return std::nullopt;
    return id;
  } catch (...) {
    return std::nullopt;
  }
}

bool FNWASkiaModel::masterSetCommentBody(std::string_view id, std::string_view body) {
  if (!master_) return false;
  try {
    closePreview();
    return svgscene::comment_set_body(*master_, std::string(id), std::string(body));
  } catch (...) {
    return false;
  }
}

std::optional<std::string> FNWASkiaModel::masterReplyToComment(std::string_view id,
                                                               std::string_view author,
                                                               std::string_view created,
                                                               std::string_view body) {
  if (!master_) return std::nullopt;
  try {
    closePreview();
    std::string reply = svgscene::comment_reply(*master_, std::string(id), std::string(author),
                                                std::string(created), std::string(body));
    if (reply.empty()) return std::nullopt;
    return reply;
  } catch (...) {
    return std::nullopt;
  }
}

bool FNWASkiaModel::masterSetCommentResolved(std::string_view id, bool resolved) {
  if (!master_) return false;
  try {
    closePreview();
    return svgscene::comment_set_resolved(*master_, std::string(id), resolved);
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterDeleteComment(std::string_view id) {
  if (!master_) return false;
  try {
    closePreview();
    return svgscene::comment_delete(*master_, std::string(id));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterDeleteReply(std::int64_t index, std::string_view commentId) {
  if (!master_ || index < 0) return false;
  try {
    closePreview();
    return svgscene::comment_delete_reply(*master_, std::string(commentId),
                                          static_cast<std::size_t>(index));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterMoveComment(std::string_view id, double x, double y,
                                      std::string_view artboard) {
  if (!master_ || !std::isfinite(x) || !std::isfinite(y)) return false;
  try {
    closePreview();
    return svgscene::comment_move(*master_, std::string(id), x, y, std::string(artboard));
  } catch (...) {
    return false;
  }
}

std::int64_t FNWASkiaModel::masterSyncComments(const nlohmann::json& ops) {
  if (!master_ || !ops.is_array() || ops.empty()) return 0;
  try {
    closePreview();
    std::vector<svgscene::CommentSyncOp> list;
    list.reserve(ops.size());
    for (const nlohmann::json& op : ops) list.push_back(comment_sync_op_from_json(op));
    return svgscene::comments_sync(*master_, list);
  } catch (...) {
    return 0;
  }
}

std::vector<std::string> FNWASkiaModel::masterReviewIgnored() const {
  if (!master_) return {};
  try {
    return svgscene::review_ignored(master_->root());
  } catch (...) {
    return {};
  }
}

}  // namespace fenwa
