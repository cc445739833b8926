#include "text/editing/text_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor_test_util.h"
#include "scene/base64.h"
#include "scene/scene.h"

namespace svgscene {
namespace {

using testing::inner_markup;
using testing::nid_of;
using testing::svg_doc;
using Fixture = testing::TextFixture;

// A scene holding one <text id="t"> with `attrs` and `content`.

TEST(SessionTables, GraphemesLinesAndUtf16) {
  Fixture f("", "");
  TextEditor ed(f.scene, f.nid);
  ASSERT_TRUE(ed.editable);
  EXPECT_EQ(ed.text, "");
  EXPECT_EQ(ed.graphemes, (std::vector<std::size_t>{0}));
  EXPECT_EQ(ed.line_starts, (std::vector<std::size_t>{0}));

  ed.text = "e\xCC\x81";  // e + combining acute
  ed.recomputeGraphemes();
  EXPECT_EQ(ed.grapheme_count(), 2u);
  ed.set_grapheme_boundaries({0, 3});
  EXPECT_EQ(ed.grapheme_count(), 1u);
  for (const std::vector<std::size_t>& bad :
       std::vector<std::vector<std::size_t>>{{0, 1, 1, 3}, {0, 2}, {1, 3}, {}, {0, 4}}) {
    ed.set_grapheme_boundaries(bad);
    EXPECT_EQ(ed.graphemes, (std::vector<std::size_t>{0, 3}));
  }

  ed.text =
      "a\xF0\x9F\x98\x80"
      "b\xE2"
      "c";
  ed.recomputeGraphemes();
  EXPECT_EQ(ed.grapheme_count(), 5u);  // a, emoji, b, lone byte, c
  EXPECT_EQ(ed.u16OfGrapheme(2), 3u);
  EXPECT_EQ(ed.u16OfGrapheme(4), 5u);
  EXPECT_EQ(ed.u16OfGrapheme(99), 6u);
  EXPECT_EQ(ed.graphemeOfByte(3), 1u);
  EXPECT_EQ(ed.byteOfGrapheme(2), 5u);

  ed.text = "ab\ncd";
  ed.recomputeGraphemes();
  EXPECT_TRUE(ed.multi_line);
  EXPECT_EQ(ed.line_span(1), (std::pair<std::size_t, std::size_t>{3, 2}));
  EXPECT_EQ(ed.line_span(0), (std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ(ed.line_of(2), 0u);
  EXPECT_EQ(ed.line_of(3), 1u);
  EXPECT_EQ(ed.column_of(4), 1u);

  const TextMetrics m = TextMetrics::from_advances(10, 2, 12, {1.5, 2.5});
  EXPECT_EQ(m.caret_x, (std::vector<double>{10, 11.5, 14}));
}

// Merging clusters keeps every style on its own characters: each new grapheme takes the style
// of the old grapheme holding its first byte.
TEST(SessionTables, ClusterBoundariesCarryStyles) {
  Fixture f("", "");
  TextEditor ed(f.scene, f.nid);
  ed.text = "e\xCC\x81xy";  // e, U+0301, x, y
  ed.recomputeGraphemes();
  ed.char_styles = {{{"fw", "700"}}, {{"fw", "700"}}, {}, {{"fi", "italic"}}};
  ed.set_grapheme_boundaries({0, 3, 4, 5});
  ASSERT_EQ(ed.char_styles.size(), 3u);
  EXPECT_EQ(ed.char_styles[0], (CharStyle{{"fw", "700"}}));
  EXPECT_TRUE(ed.char_styles[1].empty());
  EXPECT_EQ(ed.char_styles[2], (CharStyle{{"fi", "italic"}}));
  EXPECT_EQ(
      ed.encodeCharStyles(),
      base64_encode(R"([{"s":0,"e":2,"st":{"fw":"700"}},{"s":3,"e":4,"st":{"fi":"italic"}}])"));

  // Typing after the cluster keeps the styles on the right characters too.
  ed.anchor = ed.caret = 2;
  ed.insert_text("Z");
  EXPECT_EQ(ed.text, "e\xCC\x81xZy");
  ASSERT_EQ(ed.char_styles.size(), 5u);
  EXPECT_TRUE(ed.char_styles[3].empty());
  EXPECT_EQ(ed.char_styles[4], (CharStyle{{"fi", "italic"}}));
  ed.end_session();
}

TEST(SessionLifecycle, DestructorCommitsAnOpenBurst) {
  Fixture f("", "ab");
  {
    TextEditor ed(f.scene, f.nid);
    ed.anchor = ed.caret = 2;
    ed.insert_text("c");
    ed.insert_text("d");
    EXPECT_TRUE(f.scene.in_transaction());
    EXPECT_FALSE(ed.resync_from_model());
  }
  EXPECT_FALSE(f.scene.in_transaction());
  EXPECT_EQ(inner_markup(f.scene, f.nid), "abcd");
  EXPECT_EQ(f.scene.history.steps.size(), 1u);
  f.scene.undo();
  EXPECT_EQ(inner_markup(f.scene, f.nid), "ab");
  { TextEditor idle(f.scene, f.nid); }
  EXPECT_EQ(f.scene.history.steps.size(), 1u);
  EXPECT_EQ(f.scene.history.cursor, 0u);
}

TEST(SessionEditing, InsertAndDelete) {
  Fixture f("", "a&amp;b");
  TextEditor ed(f.scene, f.nid);
  EXPECT_EQ(ed.text, "a&b");
  ed.anchor = ed.caret = 3;
  ed.insert_text("<&");
  EXPECT_EQ(inner_markup(f.scene, f.nid), "a&amp;b&lt;&amp;");
  ASSERT_NE(ed.text_node_nid, 0u);
  EXPECT_EQ(f.scene.find(ed.text_node_nid)->text, "a&amp;b&lt;&amp;");
  ed.delete_backward();
  ed.anchor = 0;
  ed.caret = 1;
  ed.delete_selection();
  ed.anchor = ed.caret = 0;
  ed.delete_forward();
  ed.end_session();
  EXPECT_EQ(inner_markup(f.scene, f.nid), "b&lt;");
  EXPECT_EQ(f.scene.history.steps.size(), 1u);
}

TEST(SessionEditing, StylesFollowEdits) {
  Fixture f("", "<tspan font-weight=\"700\">a</tspan>bc");
  TextEditor ed(f.scene, f.nid);
  ASSERT_TRUE(ed.editable);
  ASSERT_EQ(ed.char_styles.size(), 3u);
  ed.anchor = ed.caret = 0;
  ed.insert_text("X");  // at the start: the style of the first kept character
  EXPECT_EQ(ed.char_style_at(0), (CharStyle{{"fw", "700"}}));
  ed.anchor = ed.caret = ed.grapheme_count();
  ed.insert_text("Y");  // at the end: the style of the last character
  EXPECT_TRUE(ed.char_style_at(4).empty());
  ed.anchor = 0;
  ed.caret = 2;
  ed.delete_selection();  // every styled character gone: the vector empties
  EXPECT_TRUE(ed.char_styles.empty());
  ed.end_session();
  EXPECT_EQ(inner_markup(f.scene, f.nid), "bcY");
}

TEST(OpenSession, Layouts) {
  struct Case {
    const char* attrs;
    const char* content;
    bool editable;
    const char* text;
  } cases[] = {
      {"", "plain &lt;", true, "plain <"},
      {"", "a<!--c-->b", false, ""},
      {"", "a<!--c-->", false, ""},
      {"", "<tspan x=\"0\" y=\"0\">a</tspan><!--c--><tspan x=\"0\" y=\"9\">b</tspan>", true,
       "a\nb"},
      {"", "<tspan x=\"0\">a</tspan>", false, ""},
      {"", "<tspan dx=\"2\">a</tspan>", false, ""},
      {"", "<g/>", false, ""},
      {"data-fnwa-area=\"100,50\"", "<tspan>Hello</tspan><tspan>world</tspan>", true,
       "Hello world"},
      {"data-fnwa-area=\"100,50\" data-fnwa-text=\"a&#10;b &amp; c\"", "<tspan>x</tspan>", true,
       "a\nb & c"},
      {"", "\n <textPath href=\"#p\">on <tspan x=\"3\">path</tspan></textPath>", true, "on path"},
      {"", "<textPath href=\"#p\">a</textPath><textPath href=\"#p\">b</textPath>", false, ""},
  };
  for (const Case& c : cases) {
    Fixture f(c.attrs, c.content);
    TextEditor ed(f.scene, f.nid);
    EXPECT_EQ(ed.editable, c.editable) << c.content;
    if (c.editable) {
      EXPECT_EQ(ed.text, c.text) << c.content;
    }
  }
  Scene scene(svg_doc("<rect id=\"r\"/>"));
  TextEditor not_text(scene, nid_of(scene.root(), "r"));
  EXPECT_FALSE(not_text.editable);
  EXPECT_EQ(not_text.graphemes, (std::vector<std::size_t>{0}));
  TextEditor missing(scene, 999999);
  EXPECT_FALSE(missing.editable);
}

TEST(OpenSession, MultiLineWithStyledSpan) {
  Fixture f("",
            "\n <tspan x=\"0\" y=\"0\">a</tspan>\n <tspan x=\"0\" y=\"12\"><tspan "
            "font-weight=\"bold\">b</tspan>c</tspan>");
  TextEditor ed(f.scene, f.nid);
  ASSERT_TRUE(ed.editable);
  EXPECT_EQ(ed.text, "a\nbc");
  EXPECT_TRUE(ed.multi_line);
  EXPECT_EQ(ed.line_starts, (std::vector<std::size_t>{0, 2}));
  ASSERT_EQ(ed.char_styles.size(), 4u);
  EXPECT_EQ(ed.char_styles[2], (CharStyle{{"fw", "bold"}}));
  EXPECT_TRUE(ed.char_styles[3].empty());
}

TEST(OpenSession, PathContentFlattenedWithoutStyles) {
  Fixture f("",
            "<textPath href=\"#p\"><tspan fill=\"red\">a</tspan><tspan x=\"1\">b<tspan>c"
            "</tspan></tspan></textPath>");
  TextEditor ed(f.scene, f.nid);
  EXPECT_TRUE(ed.on_path);
  EXPECT_EQ(ed.text, "abc");
  EXPECT_TRUE(ed.char_styles.empty());
}

TEST(OpenSession, DeepPathContentDoesNotOverflow) {
  std::string deep;
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) deep += "<tspan>";
  deep += "z";
  for (int i = 0; i < kDepth; ++i) deep += "</tspan>";
  Fixture f("", "<textPath href=\"#p\"><g/>" + deep + "</textPath>");
  TextEditor ed(f.scene, f.nid);
  EXPECT_EQ(ed.text, "z");
}

TEST(OpenSession, AreaStylesFromStoredRunsAndSpans) {
  // Stored runs: a grapheme covered twice takes the first run; the emoji moves offsets by 2.
  const std::string stored =
      base64_encode(R"([{"s":2,"e":3,"st":{"fw":"700"}},{"s":0,"e":3,"st":{"fi":"italic"}}])");
  Fixture f("data-fnwa-area=\"9,9\" data-fnwa-text=\"\xF0\x9F\x98\x80xy\" data-fnwa-charstyles=\"" +
                stored + "\"",
            "");
  TextEditor ed(f.scene, f.nid);
  ASSERT_EQ(ed.char_styles.size(), 3u);
  EXPECT_EQ(ed.char_styles[0], (CharStyle{{"fi", "italic"}}));
  EXPECT_EQ(ed.char_styles[1], (CharStyle{{"fw", "700"}}));
  EXPECT_TRUE(ed.char_styles[2].empty());

  // An empty stored range: the spans are read instead, joined lines skipped over.
  const std::string empty_run = base64_encode(R"([{"s":1,"e":1,"st":{"fw":"700"}}])");
  Fixture g(
      "data-fnwa-area=\"9,9\" data-fnwa-text=\"ab cd\" data-fnwa-charstyles=\"" + empty_run + "\"",
      "<tspan x=\"0\" y=\"0\">ab</tspan><tspan x=\"0\" y=\"9\">c<tspan fill=\"red\">d</tspan>"
      "</tspan>");
  TextEditor eg(g.scene, g.nid);
  ASSERT_EQ(eg.char_styles.size(), 5u);
  EXPECT_EQ(eg.char_styles[4], (CharStyle{{"fill", "red"}}));
  EXPECT_TRUE(eg.char_styles[3].empty());

  // Spans that do not line up with the text: no styles.
  Fixture h("data-fnwa-area=\"9,9\" data-fnwa-text=\"ab\"",
            "<tspan x=\"0\" y=\"0\">a<tspan fill=\"red\">X</tspan></tspan>");
  TextEditor eh(h.scene, h.nid);
  EXPECT_TRUE(eh.char_styles.empty());
}

TEST(PointLeading, FromSizeAndOverride) {
  struct Case {
    const char* attrs;
    double leading;
  } cases[] = {{"", 19.2},
               {"font-size=\"12px\"", 14.4},
               {"font-size=\"14\"", 16.8},
               {"data-fnwa-leading=\"20\"", 20},
               {"data-fnwa-leading=\"auto\" font-size=\"10\"", 12},
               {"data-fnwa-leading=\"0\"", 19.2},
               {"data-fnwa-leading=\"x\"", 19.2}};
  for (const Case& c : cases) {
    Fixture f(c.attrs, "");
    EXPECT_DOUBLE_EQ(TextEditor(f.scene, f.nid).pointLeading(), c.leading) << c.attrs;
  }
}

}  // namespace
}  // namespace svgscene
