// Writing an area text's frame box, fitting the frame to the text, fitting a headline, and the
// area type options.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "editor_test_util.h"
#include "scene/writer.h"
#include "text/editing/code_points.h"
#include "text/editing/text_editor.h"
#include "text/editing/text_style_values.h"

namespace svgscene {
namespace {

using testing::nid_of;
using testing::svg_doc;

constexpr auto& fake_measure = testing::code_point_measure;

struct Fit {
  explicit Fit(const std::string& content) : scene(svg_doc(content)) {}
  std::uint64_t id(const char* name) const { return nid_of(scene.root(), name); }
  std::string attr(const char* node, const char* name) const {
    return scene.find(id(node))->attr(name);
  }
  bool has(const char* node, const char* name) const {
    return scene.find(id(node))->find(name) != nullptr;
  }
  TextEditor& open(const char* name, const std::string& text = "") {
    editor.emplace(scene, id(name));
    editor->measure = fake_measure;
    if (!text.empty()) {
      editor->insert_text(text);
      editor->end_session();
    }
    return *editor;
  }
  Scene scene;
  std::optional<TextEditor> editor;
};

constexpr const char* kText =
    "<text id=\"t\" x=\"0\" y=\"0\" font-size=\"10\" data-fnwa-area=\"100,100\"></text>";

TEST(AreaFrameBox, WritesBoxAndFrameRectangleAndLaysOut) {
  Fit f(
      "<rect id=\"r\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>"
      "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" data-fnwa-area-shape=\"#r\">"
      "</text>");
  TextEditor& ed = f.open("t", "ab");
  ed.reflow_area_to(10, 20, 100, 50);
  ASSERT_TRUE(ed.tx.has_value());  // left open for the caller
  ed.end_session();
  EXPECT_EQ(f.attr("t", "x"), "10");
  EXPECT_EQ(f.attr("t", "y"), "20");
  EXPECT_EQ(f.attr("t", "data-fnwa-area"), "100,50");
  EXPECT_EQ(f.attr("r", "x"), "10.5");
  EXPECT_EQ(f.attr("r", "y"), "20.5");
  EXPECT_EQ(f.attr("r", "width"), "99");
  EXPECT_EQ(f.attr("r", "height"), "49");
  EXPECT_NE(serialize(*f.scene.find(f.id("t"))).find(">ab</tspan>"), std::string::npos);

  ed.reflow_area_to(0, 0, 0.4, -3);
  ed.end_session();
  EXPECT_EQ(f.attr("t", "data-fnwa-area"), "1,1");
  EXPECT_EQ(f.attr("r", "width"), "1");
}

TEST(AreaFrameBox, NonRectFrameShapeIsLeftAlone) {
  Fit f(
      "<circle id=\"r\" r=\"3\"/>"
      "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" data-fnwa-area-shape=\"r\">"
      "</text>");
  TextEditor& ed = f.open("t", "ab");
  ed.reflow_area_to(1, 2, 30, 40);
  ed.end_session();
  EXPECT_EQ(f.attr("t", "data-fnwa-area"), "30,40");
  EXPECT_FALSE(f.has("r", "x"));
}

TEST(AreaFrameBox, IntoCallersTransactionOnlyWithoutSession) {
  Fit f(kText);
  TextEditor& ed = f.open("t", "ab");
  Transaction t = f.scene.begin("Resize", false);
  EXPECT_TRUE(ed.reflow_area_to_tx(t, 5, 6, 70, 80));
  EXPECT_FALSE(ed.tx.has_value());
  EXPECT_EQ(f.attr("t", "data-fnwa-area"), "70,80");
  f.scene.rollback(t);
  EXPECT_EQ(f.attr("t", "data-fnwa-area"), "100,100");

  ed.ensureSession();
  Transaction t2 = f.scene.begin("Resize", false);
  EXPECT_FALSE(ed.reflow_area_to_tx(t2, 5, 6, 70, 80));
  f.scene.rollback(t2);
  ed.end_session();
  EXPECT_EQ(f.attr("t", "data-fnwa-area"), "100,100");
}

TEST(AreaFit, FramesThatCannotBeFitted) {
  struct Case {
    const char* name;
    const char* content;
  };
  const Case cases[] = {
      {"flows on",
       "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" "
       "data-fnwa-thread-next=\"u\"></text>"
       "<text id=\"u\" font-size=\"10\" data-fnwa-area=\"100,100\"></text>"},
      {"flowed into",
       "<g><text id=\"u\" font-size=\"10\" data-fnwa-area=\"100,100\" "
       "data-fnwa-thread-next=\"#t\"></text></g>"
       "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\"></text>"},
      {"shaped",
       "<circle id=\"c\" r=\"50\" data-fnwa-area-text=\"t\"/>"
       "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" "
       "data-fnwa-area-shape=\"c\"></text>"},
      {"rows",
       "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" "
       "data-fnwa-rows=\"2\"></text>"},
      {"rowspan",
       "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" "
       "data-fnwa-rowspan=\"0.5\"></text>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fit f(c.content);
    TextEditor& ed = f.open("t", "abc");
    const std::string before = serialize(f.scene.root());
    EXPECT_FALSE(ed.area_can_fit());
    EXPECT_FALSE(ed.fit_area_to_content());
    EXPECT_FALSE(ed.tx.has_value());
    EXPECT_EQ(serialize(f.scene.root()), before);
  }
  Fit ok(
      "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" data-fnwa-rows=\"1\" "
      "data-fnwa-thread-next=\"gone\"></text>");
  EXPECT_TRUE(ok.open("t", "abc").area_can_fit());
}

TEST(AreaFit, FitsHeightToTheLines) {
  Fit f(kText);
  TextEditor& ed = f.open("t", "abc\ndef");
  const AreaAttrs a = ed.readAreaAttrs(f.id("t"));
  const AreaReflow flow =
      reflow_area_text(ed.text, ed.readAreaFrame(f.id("t")), a, fake_measure, nullptr);
  ASSERT_EQ(flow.tspans.size(), 2u);
  const double b = flow.tspans[1].y + a.baseline;
  const double expected = std::round(std::max(b + 0.2 * 10, b - 0.8 * 10 + a.leading) * 100) / 100;
  EXPECT_DOUBLE_EQ(ed.area_fit_height(), expected);
  EXPECT_TRUE(ed.fit_area_to_content());
  EXPECT_EQ(ed.tx->set.label, "Fit Frame to Text");
  ed.end_session();
  EXPECT_EQ(f.attr("t", "data-fnwa-area"), "100," + fmt2(expected));
  EXPECT_EQ(f.attr("t", "x"), "0");
  // Already fitted: nothing written, no session.
  EXPECT_FALSE(ed.fit_area_to_content());
  EXPECT_FALSE(ed.tx.has_value());
}

TEST(AreaFit, InsetsBoundTheFittedHeight) {
  Fit f(
      "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" "
      "data-fnwa-inset=\"10,0,10,0\"></text>");
  TextEditor& ed = f.open("t", "a");
  EXPECT_GE(ed.area_fit_height(), 21);
}

TEST(AreaHeadline, FillsTheWidthOnOneLine) {
  Fit f("<text id=\"t\" font-size=\"10\" data-fnwa-area=\"500,100\"></text>");
  TextEditor& ed = f.open("t", "Hello  ");
  EXPECT_TRUE(ed.can_fit_headline());
  EXPECT_DOUBLE_EQ(ed.headline_fit_size(), 100);  // five characters, 500 wide
  EXPECT_TRUE(ed.fit_headline());
  EXPECT_EQ(ed.tx->set.label, "Fit Headline");
  ed.end_session();
  EXPECT_EQ(f.attr("t", "font-size"), "100");
  EXPECT_FALSE(ed.fit_headline());  // already fitted
  EXPECT_FALSE(ed.tx.has_value());

  Fit wide("<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100000,100\"></text>");
  EXPECT_DOUBLE_EQ(wide.open("t", "a").headline_fit_size(), 1296);
}

TEST(AreaHeadline, TextsThatCannotBeFitted) {
  Fit f("<text id=\"t\" font-size=\"10\" data-fnwa-area=\"500,100\"></text>");
  TextEditor& ed = f.open("t", "ab\ncd");
  EXPECT_FALSE(ed.can_fit_headline());
  Fit blank("<text id=\"t\" font-size=\"10\" data-fnwa-area=\"500,100\"></text>");
  EXPECT_FALSE(blank.open("t", "  \t ").can_fit_headline());
  Fit sized("<text id=\"t\" font-size=\"10\" data-fnwa-area=\"500,100\"></text>");
  TextEditor& s = sized.open("t", "abc");
  ASSERT_TRUE(s.apply_char_style(1, 2, CharStyle{{"fs", "20"}}));
  s.end_session();
  EXPECT_FALSE(s.can_fit_headline());
  EXPECT_EQ(s.headline_fit_size(), -1);
  EXPECT_FALSE(s.fit_headline());
}

TEST(AreaOptions, ReadsDefaultsAndStoredValues) {
  Fit f(
      "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"120,48\"></text>"
      "<text id=\"u\" font-size=\"10\" data-fnwa-area=\"120,48\" data-fnwa-inset=\"4,5\" "
      "data-fnwa-valign=\"odd\" data-fnwa-firstbaseline=\"fixed:12.5\"></text>");
  const TextEditor::AreaOptionValues v = f.open("t").area_options();
  EXPECT_EQ(v.width, 120);
  EXPECT_EQ(v.height, 48);
  EXPECT_EQ(v.inset_top + v.inset_right + v.inset_bottom + v.inset_left, 0);
  EXPECT_EQ(v.valign, "top");
  EXPECT_EQ(v.first_baseline, "legacy");
  EXPECT_EQ(v.first_baseline_min, 0);
  const TextEditor::AreaOptionValues u = f.open("u").area_options();
  EXPECT_EQ(u.inset_left, 4);  // fewer than four numbers: the first on every side
  EXPECT_EQ(u.valign, "odd");
  EXPECT_EQ(u.first_baseline, "fixed");
  EXPECT_EQ(u.first_baseline_min, 12.5);
}

TEST(AreaOptions, WritesChanges) {
  using O = TextEditor::AreaOptions;
  struct Case {
    const char* name;
    const char* attrs;
    O change;
    const char* attr;
    std::optional<std::string> expected;
  };
  O inset8;
  inset8.inset = 8;
  O left4;
  left4.inset_left = 4;
  O all0;
  all0.inset_top = all0.inset_right = all0.inset_bottom = all0.inset_left = 0;
  O top_neg;
  top_neg.inset_top = -3;
  O both;
  both.inset = 9;
  both.inset_right = 2;
  O top;
  top.valign = "top";
  O middle;
  middle.valign = "middle";
  O fixed;
  fixed.first_baseline = "fixed";
  fixed.first_baseline_min = 3.456;
  O fixed0;
  fixed0.first_baseline = "fixed";
  O legacy;
  legacy.first_baseline = "legacy";
  O narrow;
  narrow.width = 0.5;
  const Case cases[] = {
      {"one inset", "", inset8, "data-fnwa-inset", "8"},
      {"one side", "data-fnwa-inset=\"8\"", left4, "data-fnwa-inset", "8,8,8,4"},
      {"all zero", "data-fnwa-inset=\"8\"", all0, "data-fnwa-inset", std::nullopt},
      {"negative", "data-fnwa-inset=\"2\"", top_neg, "data-fnwa-inset", "0,2,2,2"},
      {"sides win", "", both, "data-fnwa-inset", "0,2,0,0"},
      {"top", "data-fnwa-valign=\"bottom\"", top, "data-fnwa-valign", std::nullopt},
      {"middle", "data-fnwa-valign=\"bottom\"", middle, "data-fnwa-valign", std::nullopt},
      {"fixed", "", fixed, "data-fnwa-firstbaseline", "fixed:3.46"},
      {"fixed 0", "", fixed0, "data-fnwa-firstbaseline", "fixed:0"},
      {"legacy", "data-fnwa-firstbaseline=\"cap\"", legacy, "data-fnwa-firstbaseline",
       std::nullopt},
      {"narrow", "", narrow, "data-fnwa-area", "1,100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fit f(std::string("<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" ") + c.attrs +
          "></text>");
    TextEditor& ed = f.open("t", "ab");
    ASSERT_TRUE(ed.set_area_options(c.change));
    EXPECT_EQ(ed.tx->set.label, "Area Type Options");
    ed.end_session();
    const std::optional<std::string> got = f.scene.find(f.id("t"))->attr_opt(c.attr);
    EXPECT_EQ(got, c.expected);
  }
}

TEST(AreaOptions, ReapplyingWhatWasReadChangesNothing) {
  Fit f(
      "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,50\" data-fnwa-inset=\"3,4,5,6\" "
      "data-fnwa-valign=\"bottom\" data-fnwa-firstbaseline=\"fixed:2\"></text>");
  TextEditor& ed = f.open("t", "ab");
  const TextEditor::AreaOptionValues v = ed.area_options();
  TextEditor::AreaOptions same;
  same.width = v.width;
  same.height = v.height;
  same.inset_top = v.inset_top;
  same.inset_right = v.inset_right;
  same.inset_bottom = v.inset_bottom;
  same.inset_left = v.inset_left;
  same.valign = v.valign;
  same.first_baseline = v.first_baseline;
  same.first_baseline_min = v.first_baseline_min;
  const std::string before = serialize(f.scene.root());
  EXPECT_FALSE(ed.set_area_options(same));
  EXPECT_FALSE(ed.tx.has_value());
  EXPECT_EQ(serialize(f.scene.root()), before);

  // Alignment alone still lays the text out again in the same frame.
  TextEditor::AreaOptions centre;
  centre.valign = "center";
  ASSERT_TRUE(ed.set_area_options(centre));
  ed.end_session();
  EXPECT_EQ(f.attr("t", "data-fnwa-area"), "100,50");
  EXPECT_EQ(f.attr("t", "data-fnwa-valign"), "center");
}

}  // namespace
}  // namespace svgscene
