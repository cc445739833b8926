#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_test_util.h"
#include "scene/base64.h"
#include "scene/scene.h"
#include "text/editing/text_editor.h"

namespace svgscene {
namespace {

using testing::inner_markup;
using testing::nid_of;
using testing::svg_doc;
using Fixture = testing::TextFixture;

TEST(WriteContent, MultiLinePointText) {
  Fixture f(
      "x=\"10\" y=\"20\" font-size=\"10\" data-fnwa-charstyles=\"QQ==\" "
      "data-fnwa-pdf-glyphs=\"1\"",
      "");
  TextEditor ed(f.scene, f.nid);
  ed.insert_text("ab\ncd\n");
  ed.end_session();
  EXPECT_EQ(inner_markup(f.scene, f.nid),
            "<tspan x=\"10\" y=\"20\" xml:space=\"preserve\">ab</tspan>"
            "<tspan x=\"10\" y=\"32\" xml:space=\"preserve\">cd</tspan>"
            "<tspan x=\"10\" y=\"44\" xml:space=\"preserve\"></tspan>");
  EXPECT_EQ(f.attr("data-fnwa-text"), "ab\ncd\n");
  EXPECT_FALSE(f.has("data-fnwa-charstyles"));
  EXPECT_FALSE(f.has("data-fnwa-pdf-glyphs"));
  EXPECT_EQ(ed.text_node_nid, 0u);

  // Reopened, the same text and lines come back.
  TextEditor again(f.scene, f.nid);
  EXPECT_TRUE(again.editable);
  EXPECT_EQ(again.text, "ab\ncd\n");
}

TEST(WriteContent, LineYRoundsAfterTheSum) {
  Fixture f("y=\"5\" font-size=\"16\"", "");
  TextEditor ed(f.scene, f.nid);
  ed.insert_text("a\nb\nc");
  ed.end_session();
  const std::string m = inner_markup(f.scene, f.nid);
  EXPECT_NE(m.find("y=\"5\""), std::string::npos);
  EXPECT_NE(m.find("y=\"24.2\""), std::string::npos);
  EXPECT_NE(m.find("y=\"43.4\""), std::string::npos);
}

TEST(WriteContent, StyledRunsAndBackToPlain) {
  Fixture f("", "abc");
  TextEditor ed(f.scene, f.nid);
  // Neighbours whose maps differ only by an empty value share a run.
  ed.char_styles = {{}, {{"fw", "700"}}, {{"fw", "700"}, {"td", ""}}};
  ed.anchor = ed.caret = 3;
  ed.insert_text("d");
  EXPECT_EQ(inner_markup(f.scene, f.nid),
            "a<tspan style=\"font-weight:700;\" xml:space=\"preserve\">bcd</tspan>");
  EXPECT_EQ(ed.text_node_nid, 0u);
  EXPECT_TRUE(ed.apply_char_style(0, 4, {{"fw", ""}, {"td", ""}}));
  EXPECT_TRUE(ed.char_styles.empty());
  ed.end_session();
  EXPECT_EQ(inner_markup(f.scene, f.nid), "abcd");
  EXPECT_FALSE(f.has("data-fnwa-text"));
}

TEST(WriteContent, MiddleGraphemeBold) {
  Fixture f("", "abc");
  TextEditor ed(f.scene, f.nid);
  ASSERT_TRUE(ed.apply_char_style(1, 2, {{"fw", "bold"}}));
  ed.end_session();
  EXPECT_EQ(inner_markup(f.scene, f.nid),
            "a<tspan style=\"font-weight:bold;\" xml:space=\"preserve\">b</tspan>c");
  TextEditor again(f.scene, f.nid);
  ASSERT_EQ(again.char_styles.size(), 3u);
  EXPECT_EQ(again.char_styles[1], (CharStyle{{"fw", "bold"}}));
}

// A span linked to a swatch carries "se:fill-swatch": the prefix is declared with it, in the
// same undo step.
TEST(WriteContent, SwatchLinkDeclaresItsPrefix) {
  Fixture f("", "abc");
  TextEditor ed(f.scene, f.nid);
  ASSERT_TRUE(ed.apply_char_style(0, 1, {{"fill", "#f00"}, {"fsw", "sw1"}}));
  ed.end_session();
  const std::string doc = serialize(f.scene.doc);
  EXPECT_NE(doc.find("xmlns:se=\"http://svg-edit.googlecode.com\""), std::string::npos) << doc;
  EXPECT_NE(doc.find("se:fill-swatch=\"sw1\""), std::string::npos) << doc;
  TextEditor again(f.scene, f.nid);
  EXPECT_EQ(again.char_style_at(0).at("fsw"), "sw1");
  f.scene.undo();
  EXPECT_EQ(serialize(f.scene.doc).find("xmlns:se"), std::string::npos);
}

TEST(WriteContent, TextOnPath) {
  Fixture f("data-fnwa-text=\"keep\"", "<textPath id=\"p\" href=\"#c\">ab</textPath>");
  TextEditor ed(f.scene, f.nid);
  ASSERT_TRUE(ed.on_path);
  ed.anchor = ed.caret = 2;
  ed.insert_text("&");
  const std::uint64_t path = nid_of(f.scene.root(), "p");
  EXPECT_EQ(inner_markup(f.scene, path), "ab&amp;");
  EXPECT_EQ(f.scene.find(ed.text_node_nid)->text, "ab&amp;");
  ed.apply_char_style(0, 1, {{"fill", "red"}});
  ed.end_session();
  EXPECT_EQ(inner_markup(f.scene, path),
            "<tspan fill=\"red\" xml:space=\"preserve\">a</tspan>b&amp;");
  EXPECT_EQ(f.attr("data-fnwa-text"), "keep");
  EXPECT_FALSE(f.has("data-fnwa-charstyles"));
}

TEST(CharStyleCommands, Report) {
  Fixture f("font-size=\"12\"", "abc");
  TextEditor ed(f.scene, f.nid);
  ed.char_styles = {{{"fs", "20"}}, {{"fs", "12"}}, {}};
  auto r = ed.char_style_report(0, 2);
  EXPECT_EQ(r["fs"], " mixed");
  EXPECT_EQ(r["fw"], "normal");
  EXPECT_EQ(r.size(), 11u);
  EXPECT_EQ(ed.char_style_report(1, 3)["fs"], "12");  // own 12 and inherited 12 agree
  EXPECT_EQ(ed.char_style_report(0, 0)["fs"], "20");  // empty selection: the next grapheme
  EXPECT_EQ(ed.char_style_report(3, 3)["fs"], "12");  // at the end: the last one

  Fixture empty("", "");
  TextEditor ee(empty.scene, empty.nid);
  EXPECT_EQ(ee.char_style_report(0, 0)["fs"], "16");
}

TEST(CharStyleCommands, ApplyReportsWhetherItWrote) {
  Fixture f("", "abc");
  TextEditor ed(f.scene, f.nid);
  EXPECT_FALSE(ed.apply_char_style(2, 2, {{"fw", "700"}}));
  EXPECT_FALSE(ed.apply_char_style(5, 9, {{"fw", "700"}}));
  EXPECT_FALSE(ed.tx.has_value());
  EXPECT_TRUE(ed.apply_char_style(2, 9, {{"fw", "700"}}));
  ed.end_session();
  EXPECT_EQ(f.scene.history.steps.size(), 1u);

  Scene scene(svg_doc("<rect id=\"r\"/>"));
  TextEditor not_text(scene, nid_of(scene.root(), "r"));
  EXPECT_FALSE(not_text.apply_char_style(0, 1, {{"fw", "700"}}));
}

TEST(CharStyleCommands, PreviewAndEnd) {
  Fixture f("", "<tspan fill=\"#000\">ab</tspan>");
  TextEditor ed(f.scene, f.nid);
  const std::vector<CharStyle> before = ed.char_styles;

  Transaction t1 = f.scene.begin("char-style-preview", true);
  ASSERT_TRUE(ed.preview_char_style(0, 2, {{"fill", "red"}}, t1));
  f.scene.rollback(t1);
  Transaction t2 = f.scene.begin("char-style-preview", true);
  ASSERT_TRUE(ed.preview_char_style(0, 1, {{"fill", "blue"}}, t2));
  EXPECT_FALSE(ed.tx.has_value());
  EXPECT_EQ(ed.char_style_at(0).at("fill"), "blue");
  EXPECT_EQ(ed.char_style_at(1).at("fill"), "#000");  // red is gone: previews start afresh
  EXPECT_NE(inner_markup(f.scene, f.nid).find("blue"), std::string::npos);
  f.scene.rollback(t2);
  ed.end_char_style_preview();
  EXPECT_EQ(ed.char_styles, before);
  EXPECT_FALSE(ed.preview_active);

  // Apply during a preview applies on top of the styles from before it.
  Transaction t3 = f.scene.begin("char-style-preview", true);
  ASSERT_TRUE(ed.preview_char_style(0, 2, {{"fill", "red"}}, t3));
  f.scene.rollback(t3);
  ASSERT_TRUE(ed.apply_char_style(0, 1, {{"fw", "700"}}));
  EXPECT_EQ(ed.char_style_at(1), (CharStyle{{"fill", "#000"}}));
  EXPECT_EQ(ed.char_style_at(0), (CharStyle{{"fill", "#000"}, {"fw", "700"}}));

  // While a typing burst is open, no preview.
  Transaction t4 = f.scene.begin("char-style-preview", true);
  const std::string markup = inner_markup(f.scene, f.nid);
  EXPECT_FALSE(ed.preview_char_style(0, 2, {{"fill", "red"}}, t4));
  EXPECT_EQ(inner_markup(f.scene, f.nid), markup);
  f.scene.rollback(t4);
  ed.end_session();
}

TEST(ParagraphReport, ResolvedAndMixed) {
  std::string paras = base64_encode(R"([null,{"align":"c","ifi":12}])");
  Fixture f(
      "data-fnwa-area=\"100,50\" data-fnwa-align=\"r\" data-fnwa-indent-left=\"4\" "
      "data-fnwa-para=\"" +
          paras + "\"",
      "");
  TextEditor ed(f.scene, f.nid);
  ed.text = "one\ntwo\nthree";
  ed.recomputeGraphemes();
  auto caret = ed.para_style_report(5, 5);
  EXPECT_EQ(caret["align"], "c");
  EXPECT_EQ(caret["ifi"], "12");
  EXPECT_EQ(caret["il"], "4");
  EXPECT_EQ(caret["lead"], "auto");
  EXPECT_EQ(caret.size(), 8u);
  auto range = ed.para_style_report(0, 10);
  EXPECT_EQ(range["ifi"], " mixed");
  EXPECT_EQ(range["align"], " mixed");
  EXPECT_EQ(range["il"], "4");
  EXPECT_EQ(ed.paragraph_of(4), 1u);   // right after a line feed
  EXPECT_EQ(ed.paragraph_of(99), 2u);  // past the end: the last paragraph

  Fixture point("", "a");
  TextEditor pe(point.scene, point.nid);
  EXPECT_TRUE(pe.para_style_report(0, 1).empty());
}

}  // namespace
}  // namespace svgscene
