#include "document/review_sync.h"

#include <gtest/gtest.h>

#include "document/document_element.h"
#include "document/review_comments.h"
#include "document_test_util.h"

namespace svgscene {
namespace {

using testing::text_of;
using testing::undo_steps;

using Pairs = std::vector<std::pair<std::string, std::optional<std::string>>>;

const char* const kOpen =
    "<svg><metadata>\n    <fnwa:document review-id=\"R\" review-ignored=\"gone\">"
    "\n      <fnwa:comment id=\"c1\" remote=\"r1\" x=\"1\" y=\"2\">"
    "\n        <fnwa:body>one</fnwa:body>"
    "\n        <fnwa:reply id=\"c1-r1\" remote=\"rr1\"/>"
    "\n      </fnwa:comment>\n    </fnwa:document>\n  </metadata></svg>";

CommentSyncOp add_comment(const std::string& remote, std::string body = "hi") {
  CommentSyncOp op;
  op.kind = CommentSyncOp::AddComment;
  op.attrs = {{"remote", remote},
              {"source", std::string("web")},
              {"author", std::string("W")},
              {"created", std::string("t")},
              {"x", std::string("10.456")},
              {"y", std::string("20")},
              {"resolved", std::string("false")}};
  op.body = std::move(body);
  return op;
}

TEST(CommentSync, AddCommentOnceInOrderAndSilently) {
  Scene scene(parse(kOpen));
  std::vector<CommentSyncOp> ops{add_comment("r2")};
  EXPECT_EQ(comments_sync(scene, ops), 1);
  EXPECT_EQ(undo_steps(scene), 0u);
  const std::string out = text_of(scene);
  EXPECT_NE(out.find("<fnwa:comment id=\"c2\" remote=\"r2\" source=\"web\" author=\"W\" "
                     "created=\"t\" x=\"10.46\" y=\"20\" resolved=\"false\">\n        "
                     "<fnwa:body>hi</fnwa:body>\n      </fnwa:comment>\n    </fnwa:document>"),
            std::string::npos);
  EXPECT_EQ(comments_sync(scene, ops), 0);
  EXPECT_EQ(text_of(scene), out);

  // Without a remote id, with an ignored one, or with a known reply id: skipped.
  CommentSyncOp no_remote = add_comment("");
  EXPECT_EQ(comments_sync(scene, {no_remote, add_comment("gone"), add_comment("rr1")}), 0);
}

TEST(CommentSync, ARemoteIdIsNeverHeldTwice) {
  Scene scene(parse(kOpen));
  // An update may not give the reply the comment's remote id; its own stays writable.
  CommentSyncOp update;
  update.comment_id = "c1";
  update.reply_id = "c1-r1";
  update.attrs = {{"remote", std::string("r1")}, {"source", std::string("web")}};
  EXPECT_EQ(comments_sync(scene, {update}), 1);
  EXPECT_NE(text_of(scene).find("<fnwa:reply id=\"c1-r1\" remote=\"rr1\" source=\"web\"/>"),
            std::string::npos);
  update.attrs = {{"remote", std::string("rr1")}, {"p:remote", std::string("r1")}};
  EXPECT_EQ(comments_sync(scene, {update}), 0);

  // A new comment takes the first remote pair only: no duplicate attribute, no unseen id.
  CommentSyncOp add = add_comment("r5");
  add.attrs.push_back({"remote", std::string("r1")});
  add.attrs.push_back({"se:remote", std::string("r1")});
  EXPECT_EQ(comments_sync(scene, {add}), 1);
  const std::string out = text_of(scene);
  EXPECT_NE(out.find("<fnwa:comment id=\"c2\" remote=\"r5\" source"), std::string::npos);
  EXPECT_EQ(out.find("remote=\"r1\"", out.find("id=\"c2\"")), std::string::npos) << out;
}

TEST(CommentSync, UndoSkipsTheSync) {
  Scene scene(parse(kOpen));
  ASSERT_TRUE(comment_set_resolved(scene, "c1", true));
  ASSERT_EQ(comments_sync(scene, {add_comment("r9")}), 1);
  scene.undo();
  auto list = comments(scene.root());
  ASSERT_EQ(list.size(), 2u);      // the synced comment stays
  EXPECT_FALSE(list[0].resolved);  // the user's own edit was undone
}

TEST(CommentSync, AddIntoEmptyElementDocumentAndComment) {
  Scene scene(parse("<svg><metadata><fnwa:document review-id=\"R\"/></metadata></svg>"));
  ASSERT_EQ(comments_sync(scene, {add_comment("r1")}), 1);
  EXPECT_NE(text_of(scene).find("<fnwa:document review-id=\"R\">\n      <fnwa:comment id=\"c1\""),
            std::string::npos);
  EXPECT_NE(text_of(scene).find("</fnwa:comment>\n    </fnwa:document>"), std::string::npos);

  Scene empty_comment(
      parse("<svg><metadata><fnwa:document><fnwa:comment id=\"c1\"/>"
            "</fnwa:document></metadata></svg>"));
  CommentSyncOp reply;
  reply.kind = CommentSyncOp::AddReply;
  reply.comment_id = "c1";
  reply.attrs = {
      {"remote", std::string("x1")}, {"id", std::string("evil")}, {"author", std::string("B")}};
  reply.body = "re";
  ASSERT_EQ(comments_sync(empty_comment, {reply, reply}), 1);
  auto list = comments(parse(text_of(empty_comment)).root);
  ASSERT_EQ(list[0].replies.size(), 1u);
  EXPECT_EQ(list[0].replies[0].id, "c1-r1");
  EXPECT_EQ(list[0].replies[0].body, "re");
  EXPECT_EQ(list[0].replies[0].author, "B");
}

TEST(CommentSync, Updates) {
  Scene scene(parse(kOpen));
  CommentSyncOp resolve;
  resolve.comment_remote = "r1";
  resolve.attrs = {{"resolved", std::string("true")}, {"remote-resolved", std::string("true")}};
  EXPECT_EQ(comments_sync(scene, {resolve}), 1);
  EXPECT_EQ(comments_sync(scene, {resolve}), 0);  // nothing new
  auto c = comments(scene.root())[0];
  EXPECT_TRUE(c.resolved);
  EXPECT_EQ(c.remote_resolved, "true");

  CommentSyncOp coords;
  coords.comment_id = "c1";
  coords.attrs = {{"x", std::nullopt},
                  {"y", std::string("")},
                  {"id", std::string("z")},
                  {"author", std::string(" 3 ")}};
  EXPECT_EQ(comments_sync(scene, {coords}), 1);
  const Node* el = find_comment(scene.root(), "c1");
  EXPECT_FALSE(el->attr_opt("x").has_value());
  EXPECT_EQ(el->attr("y"), "0");
  EXPECT_EQ(el->attr("author"), " 3 ");
  CommentSyncOp unit;
  unit.comment_id = "c1";
  unit.attrs = {{"x", std::string("12px")}, {"y", std::string(" 1.005")}};
  EXPECT_EQ(comments_sync(scene, {unit}), 1);
  EXPECT_EQ(find_comment(scene.root(), "c1")->attr("x"), "12px");
  EXPECT_EQ(find_comment(scene.root(), "c1")->attr("y"), "1");  // 100.49999... rounds down

  // A body for a reply written as an empty-element tag.
  CommentSyncOp body;
  body.comment_id = "c1";
  body.reply_remote = "rr1";
  body.has_body = true;
  body.body = "reply body";
  EXPECT_EQ(comments_sync(scene, {body}), 1);
  EXPECT_NE(text_of(scene).find("<fnwa:reply id=\"c1-r1\" remote=\"rr1\">\n          <fnwa:body>"
                                "reply body</fnwa:body>"),
            std::string::npos);
  EXPECT_EQ(comments(parse(text_of(scene)).root)[0].replies[0].body, "reply body");
  CommentSyncOp missing = body;
  missing.reply_remote = "none";
  EXPECT_EQ(comments_sync(scene, {missing}), 0);
}

TEST(CommentSync, BadAttributeNamesAreSkippedAndReported) {
  Scene scene(parse(kOpen));
  CommentSyncOp op = add_comment("r5");
  op.attrs.push_back({"onload=\"x\" a", std::string("1")});
  op.attrs.push_back({"", std::string("1")});
  op.attrs.push_back({"p:id", std::string("c1")});  // would shadow the local id
  op.attrs.push_back({"fine:name", std::string("ok")});
  CommentSyncOp update;
  update.comment_id = "c1";
  update.attrs = {{"bad name", std::string("1")}, {"good", std::string("2")}};
  std::vector<std::string> skipped;
  EXPECT_EQ(comments_sync(scene, {op, update}, &skipped), 2);
  EXPECT_EQ(skipped, (std::vector<std::string>{"onload=\"x\" a", "", "bad name"}));
  const std::string out = text_of(scene);
  EXPECT_EQ(out.find("onload"), std::string::npos);
  EXPECT_EQ(out.find("p:id"), std::string::npos);
  EXPECT_NE(out.find("fine:name=\"ok\""), std::string::npos);
  EXPECT_EQ(find_comment(scene.root(), "c1")->attr("good"), "2");
  EXPECT_EQ(comments(parse(out).root).size(), 2u);
}

TEST(CommentSync, NoDocumentElementTakesNothing) {
  Scene scene(parse("<svg><rect/></svg>"));
  EXPECT_EQ(comments_sync(scene, {add_comment("r1")}), 0);
  EXPECT_EQ(comments_sync(scene, {}), 0);
  EXPECT_EQ(text_of(scene), "<svg><rect/></svg>");
  CommentSyncOp odd = add_comment("r1");
  odd.kind = 7;
  Scene open(parse(kOpen));
  EXPECT_EQ(comments_sync(open, {odd}), 0);
}

TEST(CommentSync, NormalizeValue) {
  EXPECT_EQ(normalize_sync_value("x", "10.456"), "10.46");
  EXPECT_EQ(normalize_sync_value("y", ""), "0");
  EXPECT_EQ(normalize_sync_value("x", "nan"), "nan");
  EXPECT_EQ(normalize_sync_value("x", "0x10"), "0x10");
  EXPECT_EQ(normalize_sync_value("x", "1e400"), "1e400");
  EXPECT_EQ(normalize_sync_value("z", "10.456"), "10.456");
}

}  // namespace
}  // namespace svgscene
