#include "document/document_settings.h"

#include <gtest/gtest.h>

#include "document/document_element.h"
#include "document_test_util.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using testing::last_label;
using testing::text_of;
using testing::undo_steps;

const char* const kBare = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";

TEST(HexColors, Forms) {
  struct Case {
    const char* in;
    const char* color;
    const char* alpha;
  } cases[] = {
      {"#ABC", "#aabbcc", "#aabbcc"},
      {" # A b C ", "#aabbcc", "#aabbcc"},
      {"112233", "#112233", "#112233"},
      {"none", "", ""},
      {"red", "", ""},
      {"#12345", "", ""},
      {"#11223380", "", "#11223380"},
      {"11223380", "", "#11223380"},
      {"#112233FF", "", "#112233"},
      {"#11223300", "", ""},
      {"#1122330g", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_hex_color(c.in), c.color) << c.in;
    EXPECT_EQ(normalize_hex_color_alpha(c.in), c.alpha) << c.in;
  }
}

TEST(DocumentSettings, PageColourCreatesElementInNewMetadata) {
  Scene scene(parse(kBare));
  ASSERT_TRUE(set_document_page_color(scene, "#ABC"));
  EXPECT_EQ(text_of(scene),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:fnwa=\"" +
                std::string(kFenwaNamespace) +
                "\"><metadata>\n    <fnwa:document page-color=\"#aabbcc\"/>\n  </metadata>"
                "<rect/></svg>");
  EXPECT_EQ(undo_steps(scene), 1u);
  EXPECT_EQ(last_label(scene), "Page Color");
  EXPECT_EQ(document_page_color(scene.root()), "#aabbcc");
  scene.undo();
  EXPECT_EQ(text_of(scene), kBare);
}

TEST(DocumentSettings, WhitePageStoresNothing) {
  Scene scene(parse(kBare));
  for (const char* white : {"#fff", " #FFFFFF ", "#ffffff"}) {
    EXPECT_FALSE(set_document_page_color(scene, white));
  }
  EXPECT_EQ(undo_steps(scene), 0u);
  ASSERT_TRUE(set_document_page_color(scene, "#000"));
  ASSERT_TRUE(set_document_settings(scene, {{"bleed", "1 2 3 4"}}, "Document Setup"));
  EXPECT_TRUE(set_document_page_color(scene, "#fff"));
  EXPECT_EQ(document_setting(scene.root(), "page-color"), "");
  EXPECT_EQ(document_setting(scene.root(), "bleed"), "1 2 3 4");
  // The word red is no accepted form: it removes nothing further but counts as white here.
  EXPECT_FALSE(set_document_page_color(scene, "red"));
}

TEST(DocumentSettings, ElementGoesWithItsLastAttributeUnlessItHoldsComments) {
  Scene scene(
      parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>\n    "
            "<fnwa:document page-color=\"#101010\"/>\n  </metadata></svg>"));
  EXPECT_TRUE(set_document_page_color(scene, "white"));  // not a hex form: empty, removes
  EXPECT_EQ(find_document_element(scene.root()), nullptr);

  Scene with_comment(
      parse("<svg><metadata><x:document page-color=\"#101010\"><x:comment/>"
            "</x:document></metadata></svg>"));
  EXPECT_EQ(document_page_color(with_comment.root()), "#101010");  // any prefix
  EXPECT_TRUE(set_document_settings(with_comment, {{"page-color", ""}}, "Page Color"));
  ASSERT_NE(find_document_element(with_comment.root()), nullptr);
  EXPECT_TRUE(find_document_element(with_comment.root())->attrs.empty());
}

TEST(DocumentSettings, MergeOrderAndRepeatedKeys) {
  Scene scene(parse(kBare));
  ASSERT_TRUE(set_document_settings(scene, {{"b", "1"}, {"a", "2"}, {"b", "3"}, {"c", ""}},
                                    "Document Setup"));
  const Node* doc = find_document_element(scene.root());
  ASSERT_EQ(doc->attrs.size(), 2u);
  EXPECT_EQ(doc->attrs[0].name, "b");
  EXPECT_EQ(doc->attrs[0].value, "3");
  EXPECT_EQ(doc->attrs[1].name, "a");
  EXPECT_FALSE(set_document_settings(scene, {{"a", "2"}}, "Document Setup"));
  EXPECT_FALSE(set_document_settings(scene, {}, "Document Setup"));
  EXPECT_EQ(undo_steps(scene), 1u);
}

TEST(DocumentSettings, KeysThatAreNoAttributeNamesAreSkipped) {
  Scene scene(parse(kBare));
  EXPECT_FALSE(set_document_settings(scene, {{"a b", "1"}, {"x\"=y", "2"}}, "Document Setup"));
  EXPECT_TRUE(set_document_settings(scene, {{"ok", "1"}, {"<bad>", "2"}}, "Document Setup"));
  EXPECT_EQ(find_document_element(scene.root())->attrs.size(), 1u);
  Document again = parse(text_of(scene));
  EXPECT_EQ(document_setting(again.root, "ok"), "1");
}

TEST(DocumentSettings, InsertedBeforeTheArtboardsOfExistingMetadata) {
  Scene scene(parse("<svg><metadata>\n    <fnwa:artboards/>\n  </metadata></svg>"));
  ASSERT_TRUE(set_document_workspace_color(scene, "#11223380"));
  EXPECT_EQ(text_of(scene),
            "<svg xmlns:fnwa=\"" + std::string(kFenwaNamespace) +
                "\"><metadata>\n    <fnwa:document workspace-color=\"#11223380\"/><fnwa:artboards/>"
                "\n  </metadata></svg>");
  EXPECT_EQ(last_label(scene), "Workspace Color");
  EXPECT_TRUE(set_document_workspace_color(scene, "#112233ff"));
  EXPECT_EQ(document_workspace_color(scene.root()), "#112233");
  EXPECT_TRUE(set_document_workspace_color(scene, "#11223300"));
  EXPECT_EQ(document_setting(scene.root(), "workspace-color"), "");
}

TEST(DocumentSettings, Background) {
  struct Case {
    const char* stored;
    const char* read;
  } cases[] = {{"White", "#ffffff"}, {"black", "#000000"}, {"none", ""},
               {"Transparent", ""},  {"#ABC", "#aabbcc"},  {"blue", ""}};
  for (const Case& c : cases) {
    Document doc = parse(std::string("<svg><metadata><fnwa:document background=\"") + c.stored +
                         "\"/></metadata></svg>");
    EXPECT_EQ(document_background_color(doc.root), c.read) << c.stored;
  }
}

TEST(DocumentSettings, ReviewPublishAndUnpublish) {
  Scene scene(parse(kBare));
  ASSERT_TRUE(set_document_review(scene, {"R1", "3", "comment", "https://x/r"}));
  EXPECT_EQ(last_label(scene), "Share for Review");
  ASSERT_TRUE(set_document_settings(scene, {{"review-ignored", "a b"}}, "Sync"));
  // Same id again: the ignore list stays.
  EXPECT_TRUE(set_document_review(scene, {"R1", "4", "comment", "https://x/r"}));
  EXPECT_EQ(document_setting(scene.root(), "review-ignored"), "a b");
  EXPECT_EQ(document_review(scene.root()).revision, "4");
  EXPECT_TRUE(set_document_review(scene, {"", "9", "x", "y"}));
  EXPECT_EQ(last_label(scene), "Unpublish Review");
  EXPECT_EQ(find_document_element(scene.root()), nullptr);  // nothing left
  DocumentReview none = document_review(scene.root());
  EXPECT_TRUE(none.id.empty() && none.revision.empty() && none.url.empty());
}

TEST(PageRect, ReadAndWrite) {
  EXPECT_EQ(root_page_rect(parse("<svg viewBox=\"0,0,800,600\"/>").root).x1, 800);
  Rect fallback = root_page_rect(parse("<svg width=\"0\" height=\"10\"/>").root);
  EXPECT_EQ(fallback.x1, 612);
  EXPECT_EQ(fallback.y1, 792);
  Rect sized =
      root_page_rect(parse("<svg width=\"100px\" height=\"50\" viewBox=\"0 0 -1 5\"/>").root);
  EXPECT_EQ(sized.x1, 100);
  EXPECT_EQ(sized.y1, 50);
  Rect none = root_page_rect(parse("<x/>").root);
  EXPECT_EQ(none.y1, 792);

  Document doc = parse("<svg width='1' id=\"s\"/>");
  EXPECT_TRUE(set_page_rect_on_document(doc.root, Rect{10, 20, 110, 70}));
  EXPECT_EQ(serialize(doc), "<svg width='100' id=\"s\" height=\"50\" viewBox=\"10 20 100 50\"/>");
  EXPECT_FALSE(set_page_rect_on_document(doc.root, Rect{10, 20, 110, 70}));
  EXPECT_FALSE(set_page_rect_on_document(doc.root, Rect{}));
}

}  // namespace
}  // namespace svgscene
