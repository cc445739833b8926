// The editor on area text: the thread's layout in the editor's text, the stored frames, the
// caret and selection boxes, hit testing and vertical moves, paragraph styles.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor_test_util.h"
#include "scene/base64.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"
#include "text/editing/code_points.h"
#include "text/editing/text_editor.h"

namespace svgscene {
namespace {

using testing::inner_markup;
using testing::nid_of;
using testing::svg_doc;

// One code point is `size` px wide; a blank also takes the font's word spacing.
double fake_measure(const std::string& s, const AreaFont& f) {
  double w = 0;
  for (std::size_t p = 0; p < s.size(); p += code_point_length(s, p, Utf8Rule::cut_at_break)) {
    w += f.size;
    if (s[p] == ' ') w += area_word_spacing_px(f);
  }
  return w;
}

constexpr const char* kFont = "font-size=\"10\"";
constexpr const char* kFrame = "font-size=\"10\" data-fnwa-area=\"100,100\"";

struct Area {
  explicit Area(const std::string& content) : scene(svg_doc(content)) {}
  std::uint64_t id(const char* name) const { return nid_of(scene.root(), name); }
  // An editor on `name` holding `text`, written once and committed.
  TextEditor& open(const char* name, const std::string& text) {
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

TEST(AreaEditing, WriteNeedsTheMeasurer) {
  Area a("<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\"><title>x</title></text>");
  const std::string before = serialize(a.scene.root());
  TextEditor ed(a.scene, a.id("t"));
  ed.insert_text("abc");
  ed.end_session();
  EXPECT_EQ(serialize(a.scene.root()), before);
  EXPECT_FALSE(a.scene.history.can_undo());
}

TEST(AreaEditing, StoredFramesOfAThread) {
  // The second frame links back to the first: both are written once. The frame's old children,
  // a title among them, are gone; the later frame loses its stale character styles.
  Area a(std::string("<text id=\"t\" x=\"0\" y=\"0\" ") + kFont +
         " data-fnwa-area=\"50,10\" data-fnwa-thread-next=\"#u\"><title>old</title> </text>"
         "<text id=\"u\" x=\"200\" y=\"0\" " +
         kFont +
         " data-fnwa-area=\"50,20\" data-fnwa-thread-next=\"t\" "
         "data-fnwa-charstyles=\"QQ==\"/>");
  TextEditor& ed = a.open("t", "");
  ed.insert_text("\xF0\x9F\x98\x80 bb cc dd");
  ed.select_range(1, 2);  // the blank after the emoji
  ASSERT_TRUE(ed.apply_char_style(2, 4, {{"fw", "700"}}));
  ed.end_session();
  EXPECT_EQ(ed.area_chain(), (std::vector<std::uint64_t>{a.id("t"), a.id("u")}));
  EXPECT_EQ(a.scene.find(a.id("t"))->attr("data-fnwa-text"), "\xF0\x9F\x98\x80 bb cc dd");
  EXPECT_EQ(a.scene.find(a.id("u"))->attr("data-fnwa-text"), "cc dd");
  // The emoji counts two UTF-16 units: the run starts at unit 3.
  EXPECT_EQ(a.scene.find(a.id("t"))->attr("data-fnwa-charstyles"),
            base64_encode(R"([{"s":3,"e":5,"st":{"fw":"700"}}])"));
  EXPECT_EQ(a.scene.find(a.id("u"))->find("data-fnwa-charstyles"), nullptr);
  EXPECT_EQ(inner_markup(a.scene, a.id("t")),
            "<tspan x=\"0\" y=\"8\" xml:space=\"preserve\">\xF0\x9F\x98\x80 "
            "<tspan style=\"font-weight:700;\" xml:space=\"preserve\">bb</tspan></tspan>");
  EXPECT_EQ(inner_markup(a.scene, a.id("u")),
            "<tspan x=\"200\" y=\"8\" xml:space=\"preserve\">cc dd</tspan>");

  // Read back, the styles land on the same characters.
  TextEditor again(a.scene, a.id("t"));
  again.measure = fake_measure;
  EXPECT_EQ(again.char_style_at(2), (CharStyle{{"fw", "700"}}));
  EXPECT_TRUE(again.char_style_at(1).empty());

  // The layout places the later frame's lines in the whole text.
  const AreaChainLayout layout = again.chainLayout();
  ASSERT_EQ(layout.tspans.size(), 2u);
  EXPECT_EQ(layout.tspans[1].frame, 1u);
  EXPECT_EQ(layout.tspans[1].line.start, std::string("\xF0\x9F\x98\x80 bb ").size());

  // Removing the last style drops the stored runs from the first frame.
  ASSERT_TRUE(again.apply_char_style(0, 20, {{"fw", ""}}));
  again.end_session();
  EXPECT_EQ(a.scene.find(a.id("t"))->find("data-fnwa-charstyles"), nullptr);
}

TEST(AreaEditing, LineElements) {
  struct Case {
    AreaTspan line;
    const char* markup;
  };
  AreaTspan centred;
  centred.x = 50;
  centred.y = 12.345;
  centred.anchor = "middle";
  AreaTspan justified;
  justified.word_spacing = 2.5;
  justified.justify_width = 80;
  const Case cases[] = {
      {centred,
       "<tspan x=\"50\" y=\"12.35\" xml:space=\"preserve\" text-anchor=\"middle\">a&amp;b"
       "</tspan>"},
      {justified,
       "<tspan x=\"0\" y=\"0\" xml:space=\"preserve\" style=\"word-spacing:2.5px\" "
       "textLength=\"80\" lengthAdjust=\"spacing\">a&amp;b</tspan>"},
  };
  for (const Case& c : cases) EXPECT_EQ(serialize(make_area_tspan(c.line, "a&amp;b")), c.markup);
  EXPECT_EQ(serialize(make_area_tspan(AreaTspan{}, "")),
            "<tspan x=\"0\" y=\"0\" xml:space=\"preserve\"></tspan>");
}

TEST(AreaEditing, StyledLineRuns) {
  Area a(std::string("<text id=\"t\" ") + kFrame + "/>");
  TextEditor& ed = a.open("t", "ab<d");
  ed.char_styles = {{{"fill", "red"}}, {{"fill", "red"}}, {{"fill", "blue"}}, {{"fill", "blue"}}};
  AreaTspan line;
  line.text = "ab<d";
  EXPECT_EQ(serialize(ed.makeStyledAreaTspan(line)),
            "<tspan x=\"0\" y=\"0\" xml:space=\"preserve\"><tspan fill=\"red\" "
            "xml:space=\"preserve\">ab</tspan><tspan fill=\"blue\" xml:space=\"preserve\">&lt;d"
            "</tspan></tspan>");
  ed.char_styles = {{}, {}, {{"fw", "700"}}, {{"fw", "700"}}};
  EXPECT_EQ(serialize(ed.makeStyledAreaTspan(line)),
            "<tspan x=\"0\" y=\"0\" xml:space=\"preserve\">ab<tspan style=\"font-weight:700;\" "
            "xml:space=\"preserve\">&lt;d</tspan></tspan>");
}

TEST(AreaEditing, StyledMeasuring) {
  Area a(std::string("<text id=\"t\" ") + kFrame + "/>");
  TextEditor& ed = a.open("t", "abcd\xE2");
  std::vector<std::string> measured;
  ed.measure = [&](const std::string& s, const AreaFont& f) {
    measured.push_back(s);
    return fake_measure(s, f);
  };
  const AreaFont base;                        // 16 px
  EXPECT_FALSE(ed.areaStyleHooks().advance);  // unstyled: the plain measurer alone
  EXPECT_EQ(ed.areaSpanAdv(0, 5, base), 80);
  EXPECT_EQ(measured.size(), 1u);
  EXPECT_EQ(ed.areaSpanAdv(3, 3, base), 0);
  EXPECT_EQ(ed.areaSpanAdv(9, 12, base), 0);

  ed.char_styles = {{}, {{"fs", "20"}}, {}, {{"bs", "super"}}, {}};
  EXPECT_TRUE(ed.areaStyleHooks().advance && ed.areaStyleHooks().max_size);
  measured.clear();
  // Three runs for a, b, c: two fonts, then back; the truncated lead byte is a character too.
  EXPECT_EQ(ed.areaSpanAdv(0, 3, base), 16 + 20 + 16);
  EXPECT_EQ(measured, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ed.areaSpanSize(0, 5, base), 20);
  EXPECT_EQ(ed.areaSpanSize(3, 4, base), 16);  // a superscript stays below the base size
  EXPECT_EQ(ed.chainSpanSize(1, 0, 5, base), 16);
}

TEST(AreaEditing, ChainWalkAndOverflow) {
  Area a(std::string("<text id=\"t\" x=\"0\" y=\"0\" ") + kFont +
         " data-fnwa-area=\"50,10\" data-fnwa-thread-next=\"u\"/><text id=\"u\" x=\"0\" "
         "y=\"100\" " +
         kFont + " data-fnwa-area=\"50,10\" data-fnwa-thread-next=\"missing\"/>");
  TextEditor& ed = a.open("t", "aa");
  // Everything fits the head: the empty second frame gives no line.
  EXPECT_EQ(ed.chainLayout().tspans.size(), 1u);
  std::uint64_t last = 0;
  EXPECT_FALSE(ed.area_chain_overflow(&last));
  EXPECT_EQ(last, a.id("u"));

  ed.insert_text(" bbbbbbb ccccccc");
  ed.end_session();
  EXPECT_TRUE(ed.area_overflow());
  EXPECT_TRUE(ed.area_chain_overflow(nullptr));

  // Opened on the second frame, the chain starts there.
  TextEditor later(a.scene, a.id("u"));
  EXPECT_EQ(later.area_chain(), (std::vector<std::uint64_t>{a.id("u")}));
  later.measure = fake_measure;
  last = 0;
  EXPECT_TRUE(later.area_chain_overflow(&last));
  EXPECT_EQ(last, a.id("u"));
}

TEST(AreaCaret, NoMeasurer) {
  Area a(std::string("<text id=\"t\" ") + kFrame + "/>");
  TextEditor& ed = a.open("t", "abc");
  ed.measure = {};
  ed.set_caret(2);
  EXPECT_FALSE(ed.area_chain_caret_rect());
  EXPECT_TRUE(ed.chainLayout().frames.empty());
  EXPECT_EQ(ed.area_hit_to_caret(5, 5), 2u);  // the caret as it was
  ed.select_all();
  EXPECT_TRUE(ed.area_chain_selection_rects().empty());
  ed.move_area_line(true, 0);
  EXPECT_EQ(ed.caret, 3u);
  EXPECT_EQ(ed.anchor, 0u);
}

TEST(AreaCaret, CentredJustifiedAndLaterFrames) {
  // Centred: the line's left edge is x - full advance / 2.
  {
    Area a(std::string("<text id=\"t\" x=\"0\" y=\"0\" ") + kFrame + " data-fnwa-align=\"c\"/>");
    TextEditor& ed = a.open("t", "abcd");
    ed.set_caret(1);
    const auto r = ed.area_chain_caret_rect();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frame, a.id("t"));
    EXPECT_DOUBLE_EQ(r->x, 50 - 20 + 10);
    EXPECT_DOUBLE_EQ(r->height, 10);
    EXPECT_DOUBLE_EQ(r->top, ed.chainLayout().tspans[0].line.y - 8);
    // Left of the line: its start; right: its end; over the middle of "b": after it.
    EXPECT_EQ(ed.area_hit_to_caret(0, 8), 0u);
    EXPECT_EQ(ed.area_hit_to_caret(99, 8), 4u);
    EXPECT_EQ(ed.area_hit_to_caret(45, 8), 2u);
    EXPECT_EQ(ed.area_hit_to_caret(44.9, 8), 1u);
  }
  // Justified: advances are measured with the line's word spacing as drawn.
  {
    Area a(std::string("<text id=\"t\" x=\"0\" y=\"0\" ") + kFont +
           " data-fnwa-area=\"95,100\" data-fnwa-align=\"jl\"/>");
    TextEditor& ed = a.open("t", "aa bb cc dd ee");
    std::vector<std::string> spacings;
    ed.measure = [&](const std::string& s, const AreaFont& f) {
      spacings.push_back(f.word_spacing);
      return fake_measure(s, f);
    };
    const AreaChainLayout layout = ed.chainLayout();
    ASSERT_GE(layout.tspans.size(), 2u);
    const AreaTspan& first = layout.tspans[0].line;
    ASSERT_GT(first.word_spacing, 0);
    ed.set_caret(6);  // after "aa bb "
    spacings.clear();
    const auto r = ed.area_caret_rect();
    ASSERT_TRUE(r);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2fpx", first.word_spacing);
    ASSERT_FALSE(spacings.empty());
    EXPECT_EQ(spacings.back(), expected);
    EXPECT_NEAR(r->x, 60 + 2 * first.word_spacing, 0.01);
  }
  // Later frames: caret, selection and hit tests in the second frame.
  Area a(std::string("<text id=\"t\" x=\"0\" y=\"0\" ") + kFont +
         " data-fnwa-area=\"50,10\" data-fnwa-thread-next=\"u\"/><text id=\"u\" x=\"200\" "
         "y=\"0\" " +
         kFont + " data-fnwa-area=\"50,30\"/><text id=\"v\" " + kFrame + "/>");
  TextEditor& ed = a.open("t", "aaa bbb ccc");
  ed.set_caret(5);
  auto r = ed.area_chain_caret_rect();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frame, a.id("u"));
  EXPECT_DOUBLE_EQ(r->x, 210);
  ed.select_range(1, 6);
  const auto rects = ed.area_chain_selection_rects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].frame, a.id("t"));
  EXPECT_DOUBLE_EQ(rects[0].x, 10);
  EXPECT_DOUBLE_EQ(rects[0].width, 20);  // "aa": the line ends before its blank
  EXPECT_EQ(rects[1].frame, a.id("u"));
  EXPECT_DOUBLE_EQ(rects[1].x, 200);
  EXPECT_DOUBLE_EQ(rects[1].width, 20);
  ASSERT_EQ(ed.area_selection_rects().size(), 1u);
  EXPECT_DOUBLE_EQ(ed.area_selection_rects()[0].width, 20);
  ed.set_caret(2);
  EXPECT_TRUE(ed.area_chain_selection_rects().empty());
  EXPECT_EQ(ed.area_hit_to_caret_in(a.id("u"), 215, 8), 6u);
  EXPECT_EQ(ed.area_hit_to_caret_in(a.id("v"), 215, 8), 3u);  // not in the chain: the head

  // A later frame with no line (everything fitted earlier) gives the end of the text.
  Area b(std::string("<text id=\"t\" x=\"0\" y=\"0\" ") + kFrame +
         " data-fnwa-thread-next=\"u\"/><text id=\"u\" x=\"200\" y=\"0\" " + kFrame + "/>");
  TextEditor& short_text = b.open("t", "ab");
  EXPECT_EQ(short_text.area_hit_to_caret_in(b.id("u"), 5, 5), 2u);
}

TEST(AreaCaret, VerticalMoves) {
  Area a(std::string("<text id=\"t\" x=\"0\" y=\"0\" ") + kFont + " data-fnwa-area=\"50,100\"/>");
  TextEditor& ed = a.open("t", "");
  ed.insert_text("aaaa\nb\ncccc");
  ed.set_caret(3);
  ed.move_area_line(true, 0);  // the short line ends the caret at its end
  EXPECT_EQ(ed.caret, 6u);
  EXPECT_TRUE(ed.goal_x_valid);
  EXPECT_FALSE(ed.tx);                           // the typing is committed first
  ed.move_area_line(true, TextEditor::kExtend);  // the column of the first move comes back
  EXPECT_EQ(ed.caret, 10u);
  EXPECT_EQ(ed.anchor, 6u);
  ed.move_area_line(true, 0);
  EXPECT_EQ(ed.caret, ed.grapheme_count());
  EXPECT_FALSE(ed.goal_x_valid);
  ed.set_caret(2);
  ed.move_area_line(false, 0);
  EXPECT_EQ(ed.caret, 0u);
  EXPECT_FALSE(ed.goal_x_valid);
}

TEST(ParaStyles, ApplyToTouchedParagraphs) {
  Area a(std::string("<text id=\"t\" ") + kFrame + "/>");
  TextEditor& ed = a.open("t", "p0\np1\np2");
  const std::uint64_t t = a.id("t");
  auto paras = [&] { return decode_area_paras(a.scene.find(t)->attr("data-fnwa-para")); };

  ASSERT_TRUE(ed.apply_para_style(7, 7, {{"align", "c"}}));  // a caret inside paragraph 2
  ed.end_session();
  ASSERT_EQ(paras().size(), 3u);
  EXPECT_FALSE(paras()[0].align);
  EXPECT_EQ(*paras()[2].align, "c");
  EXPECT_EQ(a.scene.find(t)->children.front().attr("text-anchor"), "");
  EXPECT_EQ(a.scene.find(t)->children.back().attr("text-anchor"), "middle");

  // From paragraph 0 to right after its line feed: paragraphs 0 and 1.
  ASSERT_TRUE(ed.apply_para_style(0, 3, {{"lead", "30"}, {"unknown", "1"}}));
  ed.end_session();
  EXPECT_EQ(*paras()[0].leading, 30);
  EXPECT_EQ(*paras()[1].leading, 30);
  ASSERT_TRUE(ed.apply_para_style(0, 0, {{"lead", "auto"}, {"hy", "2"}}));
  EXPECT_FALSE(paras()[0].leading);
  EXPECT_TRUE(*paras()[0].auto_leading);
  EXPECT_EQ(*paras()[0].hyphenate, 1);
  ASSERT_TRUE(ed.apply_para_style(0, 0, {{"lead", ""}}));
  ed.end_session();
  EXPECT_FALSE(paras()[0].leading);
  EXPECT_FALSE(paras()[0].auto_leading);

  // The values a paragraph already has: true, and no undo step.
  const std::size_t steps = a.scene.history.steps.size();
  const std::string before = serialize(a.scene.root());
  EXPECT_TRUE(ed.apply_para_style(7, 7, {{"align", "c"}}));
  EXPECT_FALSE(ed.tx);
  ed.end_session();
  EXPECT_EQ(a.scene.history.steps.size(), steps);
  EXPECT_EQ(serialize(a.scene.root()), before);
  EXPECT_FALSE(ed.apply_para_style(0, 1, {}));
}

TEST(ParaStyles, ExtendsAndRefuses) {
  Area a(std::string("<text id=\"t\" ") + kFrame + "/><text id=\"p\">x</text>");
  TextEditor& ed = a.open("t", "0\n1\n2\n3\n4\n5");
  ASSERT_TRUE(ed.apply_para_style(0, 2, {{"sb", "4"}}));
  ed.end_session();
  ASSERT_TRUE(ed.apply_para_style(11, 11, {{"sa", "5"}}));
  ed.end_session();
  const auto paras = decode_area_paras(a.scene.find(a.id("t"))->attr("data-fnwa-para"));
  ASSERT_EQ(paras.size(), 6u);
  for (std::size_t i = 2; i < 5; ++i) EXPECT_TRUE(paras[i].empty()) << i;
  EXPECT_EQ(*paras[5].space_after, 5);
  TextEditor point(a.scene, a.id("p"));
  point.measure = fake_measure;
  EXPECT_FALSE(point.apply_para_style(0, 1, {{"align", "c"}}));
}

TEST(StyleReport, RunsAndMixedValues) {
  const Document doc = svg_doc(
      "<text id=\"a\" font-size=\"12\" fill=\"red\"><tspan font-weight=\"700\">x</tspan>"
      "<tspan font-weight=\"400\"> y <desc>skip</desc></tspan>\n</text>"
      "<text id=\"b\" font-size=\"12\" font-family=\"Serif\">plain</text>");
  const auto a = text_element_style_report(*find_element_by_id(doc.root, "a"));
  EXPECT_EQ(a.at("fw"), kMixedMarker);
  EXPECT_EQ(a.at("fill"), "red");
  EXPECT_EQ(a.at("fs"), "12");
  const auto b = text_element_style_report(*find_element_by_id(doc.root, "b"));
  EXPECT_EQ(b.at("ff"), "Serif");
  EXPECT_EQ(b.at("fw"), "normal");
}

TEST(StyleReport, DeepNestingUsesNoRecursion) {
  constexpr int kDepth = 100000;
  std::string markup = "<svg><text id=\"t\">";
  for (int i = 0; i < kDepth; ++i) markup += "<tspan>";
  markup += "x";
  for (int i = 0; i < kDepth; ++i) markup += "</tspan>";
  markup += "</text></svg>";
  const Document doc = parse(markup);
  const auto r = text_element_style_report(*find_element_by_id(doc.root, "t"));
  EXPECT_EQ(r.at("fw"), "normal");
}

}  // namespace
}  // namespace svgscene
