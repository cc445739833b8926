#include "document/review_comments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/document_element.h"
#include "document/document_settings.h"
#include "document_test_util.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using testing::last_label;
using testing::text_of;
using testing::undo_steps;

const char* const kBare = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";

std::string ns() { return std::string(" xmlns:fnwa=\"") + kFenwaNamespace + "\""; }

TEST(Comments, FirstCommentBuildsMetadataAndDocumentElement) {
  Scene scene(parse(kBare));
  EXPECT_EQ(comment_add(scene, "", 12.3456, -0.001, "Ann & Bo", "2024", "a < b & c > d"), "c1");
  EXPECT_EQ(last_label(scene), "Add Comment");
  EXPECT_EQ(text_of(scene),
            "<svg xmlns=\"http://www.w3.org/2000/svg\"" + ns() +
                "><metadata>\n    <fnwa:document>\n      <fnwa:comment id=\"c1\" x=\"12.35\" "
                "y=\"0\" author=\"Ann &amp; Bo\" created=\"2024\" resolved=\"false\">\n        "
                "<fnwa:body>a &lt; b &amp; c &gt; d</fnwa:body>\n      </fnwa:comment>\n    "
                "</fnwa:document>\n  </metadata><rect/></svg>");
  auto list = comments(scene.root());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].body, "a < b & c > d");
  EXPECT_EQ(list[0].author, "Ann & Bo");
  EXPECT_FALSE(list[0].resolved);

  EXPECT_EQ(comment_add(scene, "ab1", 1, 2, "B", "t", "second"), "c2");
  const std::string out = text_of(scene);
  EXPECT_NE(out.find("</fnwa:comment>\n      <fnwa:comment id=\"c2\" artboard=\"ab1\""),
            std::string::npos);
  EXPECT_NE(out.find("</fnwa:comment>\n    </fnwa:document>"), std::string::npos);
  scene.undo();
  scene.undo();
  EXPECT_EQ(text_of(scene), kBare);
}

TEST(Comments, NonFiniteCoordinatesAreRefused) {
  Scene scene(parse(kBare));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(comment_add(scene, "", nan, 0, "", "", ""), "");
  EXPECT_EQ(comment_add(scene, "", 0, inf, "", "", ""), "");
  EXPECT_EQ(text_of(scene), kBare);
  ASSERT_EQ(comment_add(scene, "", 0, 0, "", "", ""), "c1");
  EXPECT_FALSE(comment_move(scene, "c1", nan, 1, ""));
  Scene no_svg(parse("<x/>"));
  EXPECT_EQ(comment_add(no_svg, "", 0, 0, "", "", "x"), "");
}

TEST(Comments, DocumentElementBesideArtboardsAndReopened) {
  Scene scene(parse("<svg><metadata>\n    <fnwa:artboards/>\n  </metadata></svg>"));
  ASSERT_EQ(comment_add(scene, "", 0, 0, "", "", ""), "c1");
  const Node* meta = find_metadata_entry(scene.root(), "artboards").metadata;
  ASSERT_EQ(meta->children.size(), 4u);
  EXPECT_TRUE(is_element_named(meta->children[1], "document"));
  EXPECT_TRUE(is_element_named(meta->children[2], "artboards"));

  Scene settings(parse("<svg" + ns() +
                       "><metadata><fnwa:document page-color=\"#000000\" "
                       "bleed=\"1 1 1 1\"/></metadata></svg>"));
  ASSERT_EQ(comment_add(settings, "", 0, 0, "", "", "hi"), "c1");
  const std::string out = text_of(settings);
  EXPECT_NE(out.find("<fnwa:document page-color=\"#000000\" bleed=\"1 1 1 1\">\n      "
                     "<fnwa:comment"),
            std::string::npos);
  EXPECT_NE(out.find("</fnwa:comment>\n    </fnwa:document>"), std::string::npos);
  EXPECT_EQ(out.find("xmlns:fnwa", out.find("xmlns:fnwa") + 1), std::string::npos);
}

TEST(Comments, Ids) {
  Scene scene(
      parse("<svg><metadata><fnwa:document><fnwa:comment id=\"c2\"/>"
            "<fnwa:comment id=\"c10\"/><fnwa:comment id=\"cx\"/><fnwa:comment id=\"c 7\"/>"
            "</fnwa:document></metadata></svg>"));
  EXPECT_EQ(next_comment_id(scene.root()), "c11");
  Document note = parse(
      "<svg><metadata><fnwa:document><fnwa:comment id=\"note\"/>"
      "</fnwa:document></metadata></svg>");
  EXPECT_EQ(next_comment_id(note.root), "c1");
  Document huge = parse(
      "<svg><metadata><fnwa:document><fnwa:comment id=\"c9223372036854775807\"/>"
      "<fnwa:comment id=\"c3\"/></fnwa:document></metadata></svg>");
  EXPECT_EQ(next_comment_id(huge.root), "c4");

  // Replies, also into an empty-element comment.
  EXPECT_EQ(comment_reply(scene, "c2", "A", "t", "first"), "c2-r1");
  EXPECT_EQ(comment_reply(scene, "c2", "A", "t", "second"), "c2-r2");
  ASSERT_TRUE(comment_delete_reply(scene, "c2", 0));
  EXPECT_EQ(comment_reply(scene, "c2", "A", "t", "third"), "c2-r3");
  EXPECT_EQ(last_label(scene), "Reply to Comment");
  auto list = comments(scene.root());
  ASSERT_EQ(list[0].replies.size(), 2u);
  EXPECT_EQ(list[0].replies[1].body, "third");
  EXPECT_FALSE(comment_delete_reply(scene, "c2", 2));
  EXPECT_EQ(comment_reply(scene, "nope", "A", "t", "x"), "");
  Document again = parse(text_of(scene));
  EXPECT_EQ(comments(again.root)[0].replies.size(), 2u);
}

TEST(Comments, BodyDecoding) {
  Document doc = parse(
      "<svg><metadata><fnwa:document><fnwa:comment id=\"c1\"><fnwa:body>&#x1F600;|&#x110000;|"
      "&nbsp;|&amp;xxxxxxxxxxxx;|&#0;|&#xD83D;|<![CDATA[a&amp;b]]></fnwa:body></fnwa:comment>"
      "</fnwa:document></metadata></svg>");
  EXPECT_EQ(comments(doc.root)[0].body, "\xF0\x9F\x98\x80||&nbsp;|&xxxxxxxxxxxx;|||a&amp;b");
}

TEST(Comments, EditResolveMoveAndNoOpEdits) {
  Scene scene(parse(kBare));
  ASSERT_EQ(comment_add(scene, "ab1", 5, 5, "A", "t", "body"), "c1");
  const std::size_t steps = undo_steps(scene);
  EXPECT_FALSE(comment_set_body(scene, "c1", "body"));
  EXPECT_FALSE(comment_set_resolved(scene, "c1", false));
  EXPECT_FALSE(comment_move(scene, "c1", 5, 5, "ab1"));
  EXPECT_FALSE(comment_set_body(scene, "", "x"));
  EXPECT_EQ(undo_steps(scene), steps);

  EXPECT_TRUE(comment_set_body(scene, "c1", "new\r\nline"));
  EXPECT_EQ(comments(scene.root())[0].body, "new\nline");
  EXPECT_TRUE(comment_set_resolved(scene, "c1", true));
  EXPECT_EQ(last_label(scene), "Resolve Comment");
  EXPECT_TRUE(comment_set_resolved(scene, "c1", false));
  EXPECT_EQ(last_label(scene), "Unresolve Comment");
  EXPECT_TRUE(comment_move(scene, "c1", 7.005, 8, ""));
  auto c = comments(scene.root())[0];
  EXPECT_EQ(c.artboard, "");
  EXPECT_DOUBLE_EQ(c.y, 8);
  EXPECT_EQ(last_label(scene), "Move Comment");
}

TEST(Comments, BodyIntoEmptyElementComment) {
  Scene scene(
      parse("<svg><metadata><fnwa:document><fnwa:comment id=\"c1\"/></fnwa:document>"
            "</metadata></svg>"));
  ASSERT_TRUE(comment_set_body(scene, "c1", "hello"));
  Document again = parse(text_of(scene));
  EXPECT_EQ(comments(again.root)[0].body, "hello");
}

TEST(Comments, DeleteCollapsesOrRemovesDocumentElement) {
  Scene bare(parse(kBare));
  ASSERT_EQ(comment_add(bare, "", 0, 0, "", "", ""), "c1");
  ASSERT_TRUE(comment_delete(bare, "c1"));
  EXPECT_EQ(find_document_element(bare.root()), nullptr);
  EXPECT_EQ(last_label(bare), "Delete Comment");

  Scene colored(parse(kBare));
  ASSERT_TRUE(set_document_page_color(colored, "#123456"));
  ASSERT_EQ(comment_add(colored, "", 0, 0, "", "", ""), "c1");
  ASSERT_EQ(comment_add(colored, "", 0, 0, "", "", ""), "c2");
  ASSERT_TRUE(comment_delete(colored, "c1"));
  EXPECT_EQ(text_of(colored).find("c1"), std::string::npos);
  ASSERT_TRUE(comment_delete(colored, "c2"));
  const Node* doc = find_document_element(colored.root());
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->self_closing);
  EXPECT_EQ(document_page_color(colored.root()), "#123456");
  EXPECT_FALSE(comment_delete(colored, "c2"));
}

TEST(Comments, DeletingWebCommentsRecordsIgnoredIds) {
  Scene scene(
      parse("<svg><metadata>\n    <fnwa:document review-id=\"R\" review-ignored=\"R0\">"
            "\n      <fnwa:comment id=\"c1\" source=\"web\" remote=\"R1\"/>"
            "\n      <fnwa:comment id=\"c2\" source=\"web\" remote=\"R1\"/>"
            "\n      <fnwa:comment id=\"c3\" remote=\"R3\"/>\n    </fnwa:document>"
            "\n  </metadata></svg>"));
  ASSERT_TRUE(comment_delete(scene, "c1"));
  EXPECT_EQ(review_ignored(scene.root()), (std::vector<std::string>{"R0", "R1"}));
  ASSERT_TRUE(comment_delete(scene, "c2"));
  EXPECT_EQ(document_setting(scene.root(), "review-ignored"), "R0 R1");
  ASSERT_TRUE(comment_delete(scene, "c3"));  // not from the web: nothing recorded
  EXPECT_EQ(document_setting(scene.root(), "review-ignored"), "R0 R1");
  EXPECT_EQ(text_of(scene),
            "<svg><metadata>\n    <fnwa:document review-id=\"R\" review-ignored=\"R0 R1\"/>"
            "\n  </metadata></svg>");

  Scene unpublished(
      parse("<svg><metadata><fnwa:document><fnwa:comment id=\"c1\" source=\"web\" "
            "remote=\"R1\"/><fnwa:comment id=\"c2\"/></fnwa:document></metadata>"
            "</svg>"));
  ASSERT_TRUE(comment_delete(unpublished, "c1"));
  EXPECT_TRUE(review_ignored(unpublished.root()).empty());
}

TEST(Comments, ArtboardLookup) {
  Document none = parse("<svg width=\"100\" height=\"100\"/>");
  EXPECT_EQ(comment_artboard_at(none.root, 5, 5), "");
  Document doc = parse(
      "<svg><metadata><fnwa:artboards current=\"b\">"
      "<fnwa:artboard id=\"a\" x=\"0\" y=\"0\" width=\"100\" height=\"100\"/>"
      "<fnwa:artboard id=\"b\" x=\"200\" y=\"0\" width=\"100\" height=\"100\"/>"
      "</fnwa:artboards></metadata></svg>");
  EXPECT_EQ(comment_artboard_at(doc.root, 100, 100), "a");  // edges included
  EXPECT_EQ(comment_artboard_at(doc.root, 150, 50), "b");   // current
  EXPECT_EQ(comment_artboard_at(doc.root, std::nan(""), 50), "b");
}

TEST(Comments, FollowArtboards) {
  Scene scene(parse(kBare));
  ASSERT_EQ(comment_add(scene, "", 50, 50, "", "", ""), "c1");
  ASSERT_EQ(comment_add(scene, "", 500, 50, "", "", ""), "c2");
  Transaction tx = scene.begin("Move", false);
  std::vector<ArtboardCarry> carries{{Rect{0, 0, 100, 100}, 0, 0, true},
                                     {Rect{0, 0, 100, 100}, 10, 0.004, false},
                                     {Rect{0, 0, 100, 100}, 99, 0, false}};
  comments_follow_artboards(scene.root(), tx, carries);
  scene.commit(tx);
  auto list = comments(scene.root());
  EXPECT_DOUBLE_EQ(list[0].x, 60);  // the first carry that is no duplicate
  EXPECT_DOUBLE_EQ(list[0].y, 50);
  EXPECT_DOUBLE_EQ(list[1].x, 500);
}

}  // namespace
}  // namespace svgscene
