// Point-text caret and selection, typing and deleting as one "Text" step per burst, the
// operations that write inside a caller's transaction, re-reading after outside changes, and
// change case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_test_util.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"
#include "text/editing/text_case.h"
#include "text/editing/text_editor.h"

namespace svgscene {
namespace {

using testing::inner_markup;
using testing::nid_of;
using testing::svg_doc;
using Fixture = testing::TextFixture;
using Dir = TextEditor::Dir;

TEST(PointCaret, PlacingAndCharacterMoves) {
  Fixture f("", "abcdefghij");
  TextEditor ed(f.scene, f.nid);
  ed.set_caret(99);
  EXPECT_EQ(ed.caret, 10u);
  EXPECT_EQ(ed.anchor, 10u);
  ed.select_range(5, 2);
  EXPECT_EQ(ed.anchor, 5u);
  EXPECT_EQ(ed.caret, 2u);
  ed.move_caret(Dir::Left, 0);
  EXPECT_EQ(ed.anchor, 2u);
  EXPECT_EQ(ed.caret, 2u);
  ed.select_range(5, 2);
  ed.move_caret(Dir::Right, 0);
  EXPECT_EQ(ed.anchor, 5u);
  EXPECT_EQ(ed.caret, 5u);
  ed.move_caret(Dir::Right, TextEditor::kExtend);
  EXPECT_EQ(ed.anchor, 5u);
  EXPECT_EQ(ed.caret, 6u);
  ed.select_all();
  EXPECT_EQ(ed.anchor, 0u);
  EXPECT_EQ(ed.caret, 10u);
}

TEST(PointCaret, WordAndLineMoves) {
  Fixture f("", "word, next");
  TextEditor ed(f.scene, f.nid);
  ed.set_caret(10);
  const std::size_t left[] = {6, 4, 0};  // before "next", before ",", before "word"
  for (std::size_t expected : left) {
    ed.move_caret(Dir::Left, TextEditor::kByWord);
    EXPECT_EQ(ed.caret, expected);
  }
  Fixture g("", "ab  cd");
  TextEditor right(g.scene, g.nid);
  right.move_caret(Dir::Right, TextEditor::kByWord);
  EXPECT_EQ(right.caret, 4u);
  right.set_caret(2);  // from a blank: only the blanks are skipped
  right.move_caret(Dir::Right, TextEditor::kByWord);
  EXPECT_EQ(right.caret, 4u);

  // Non-ASCII letters are word characters.
  EXPECT_EQ(char_class_at("\xC3\xA9", 0), 0);
  EXPECT_EQ(char_class_at("\xC3", 0), 0);  // a lone lead byte counts as above 127
  EXPECT_EQ(char_class_at("a", 5), 1);
  EXPECT_EQ(char_class_at("\t", 0), 1);
  EXPECT_EQ(char_class_at("-", 0), 2);

  Fixture m("", "");
  TextEditor lines(m.scene, m.nid);
  lines.insert_text("ab\ncd\n");
  lines.set_caret(1);
  lines.move_caret(Dir::LineEnd, 0);
  EXPECT_EQ(lines.caret, 2u);  // before the "\n"
  lines.set_caret(4);
  lines.move_caret(Dir::LineStart, 0);
  EXPECT_EQ(lines.caret, 3u);
}

TEST(PointCaret, HitRule) {
  Fixture f("", "ab");
  TextEditor ed(f.scene, f.nid);
  TextMetrics m;
  m.caret_x = {0, 10, 20};
  const std::pair<double, std::size_t> cases[] = {{5, 0}, {5.01, 1}, {-3, 0}, {99, 2}, {15.5, 2}};
  for (const auto& [x, expected] : cases) EXPECT_EQ(ed.hit_to_caret(x, 0, m), expected) << x;
  EXPECT_EQ(ed.hit_to_caret(50, 0, TextMetrics{}), 0u);
}

// Three lines: "aaaaaa", "b", "cccccc", 10 px per character, 12 px high.
MultiLineMetrics three_lines() {
  MultiLineMetrics m;
  m.lines.push_back(TextMetrics::from_advances(0, 0, 12, std::vector<double>(6, 10)));
  m.lines.push_back(TextMetrics::from_advances(0, 12, 12, {10}));
  m.lines.push_back(TextMetrics::from_advances(0, 24, 12, std::vector<double>(6, 10)));
  return m;
}

TEST(PointCaret, MultiLineMovesHitsAndBoxes) {
  Fixture f("", "");
  TextEditor ed(f.scene, f.nid);
  ed.insert_text("aaaaaa\nb\ncccccc");
  const MultiLineMetrics m = three_lines();
  ed.set_caret(5);
  ed.move_line(true, 0, m);
  EXPECT_EQ(ed.caret, 8u);  // the end of the short line
  EXPECT_FALSE(ed.tx);
  ed.move_line(true, 0, m);
  EXPECT_EQ(ed.caret, 14u);  // back at the column where the run started
  ed.move_line(true, 0, m);
  EXPECT_EQ(ed.caret, 15u);
  ed.set_caret(3);
  ed.move_line(false, 0, m);
  EXPECT_EQ(ed.caret, 0u);

  EXPECT_EQ(ed.pickLine(13, m), 1u);
  EXPECT_EQ(ed.pickLine(100, m), 2u);
  EXPECT_EQ(ed.pickLine(-5, m), 0u);
  EXPECT_EQ(ed.hit_to_caret(99, 13, m), 8u);  // beyond the end: before the "\n"
  EXPECT_EQ(ed.hit_to_caret(21, 30, m), 11u);

  ed.set_caret(9);
  const CaretRect c = ed.caret_rect(m);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 24);
  ed.select_range(2, 9);  // from inside line 0 to the start of line 2
  const std::vector<SelectionRect> rects = ed.selection_rects(m);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].x, 20);
  EXPECT_EQ(rects[0].w, 40);
  EXPECT_EQ(rects[1].w, 10);
  EXPECT_EQ(rects[2].w, 0);
  EXPECT_EQ(rects[2].y, 24);

  TextMetrics one;
  one.caret_x = {0, 10, 20, 30};
  one.top = 3;
  one.height = 9;
  ed.select_range(4, 1);
  EXPECT_FALSE(ed.selection_rect(one));  // the selection ends past the line's carets
  ed.select_range(2, 1);
  const auto r = ed.selection_rect(one);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, 10);
  EXPECT_EQ(r->w, 10);
  EXPECT_EQ(ed.caret_rect(one).x, 10);
}

TEST(Typing, OneUndoStepPerBurst) {
  Fixture f("", "ab");
  TextEditor ed(f.scene, f.nid);
  ed.set_caret(2);
  ed.insert_text("c");
  ed.insert_text("d");
  ed.move_caret(Dir::Left, 0);  // seals the burst
  ed.delete_backward();
  ed.end_session();
  ASSERT_EQ(f.scene.history.steps.size(), 2u);
  EXPECT_EQ(f.scene.history.steps[0].label, "Text");
  EXPECT_EQ(ed.text, "abd");
  f.scene.undo();
  EXPECT_TRUE(ed.resync_from_model());
  EXPECT_EQ(ed.text, "abcd");
  EXPECT_FALSE(ed.resync_from_model());
  f.scene.undo();
  ed.set_caret(4);
  EXPECT_TRUE(ed.resync_from_model());
  EXPECT_EQ(ed.caret, 2u);  // clamped to the shorter text

  // Nothing to delete: no session, no step.
  ed.set_caret(0);
  ed.delete_backward();
  ed.set_caret(2);
  ed.delete_forward();
  ed.insert_text("");
  EXPECT_FALSE(ed.tx);
  EXPECT_EQ(f.scene.history.cursor, 0u);
}

TEST(Typing, UnitsAndStyles) {
  Fixture f("", "ab");
  TextEditor ed(f.scene, f.nid);
  ed.char_styles = {{{"fw", "700"}}, {}};
  ed.set_caret(1);
  ed.insert_text("\xC3\xA9");
  EXPECT_EQ(ed.grapheme_count(), 3u);
  EXPECT_EQ(ed.caret, 2u);
  EXPECT_EQ(ed.anchor, 2u);
  EXPECT_EQ(ed.char_style_at(1), (CharStyle{{"fw", "700"}}));

  ed.set_caret(0);
  ed.insert_text("X");  // at the start: the style of the first old grapheme
  EXPECT_EQ(ed.char_style_at(0), (CharStyle{{"fw", "700"}}));

  ed.insert_text("z\xE2");  // a trailing lead byte is one unit of its own
  EXPECT_EQ(ed.caret, 3u);
  EXPECT_EQ(ed.char_styles.size(), ed.grapheme_count());

  ed.select_all();
  ed.insert_text("new");  // the whole styled text replaced: no styles left
  EXPECT_TRUE(ed.char_styles.empty());
  EXPECT_EQ(ed.text, "new");

  Fixture g("", "0123456789");
  TextEditor over(g.scene, g.nid);
  over.select_range(2, 5);
  over.insert_text("\xF0\x9F\x98\x80x");
  EXPECT_EQ(over.caret, 4u);
  EXPECT_EQ(over.text, "01\xF0\x9F\x98\x80x56789");
  over.select_range(4, 1);
  over.delete_backward();  // only the selection
  EXPECT_EQ(over.text, "056789");
  over.set_caret(6);
  over.delete_forward();
  EXPECT_EQ(over.text, "056789");
  over.set_caret(0);
  over.delete_forward();
  EXPECT_EQ(over.text, "56789");
}

TEST(Typing, ClustersAreDeletedWhole) {
  Fixture f("", "");
  TextEditor ed(f.scene, f.nid);
  ed.insert_text("ae\xCC\x81z");
  ed.set_grapheme_boundaries({0, 1, 4, 5});
  ed.set_caret(2);
  ed.delete_backward();
  EXPECT_EQ(ed.text, "az");
  EXPECT_EQ(ed.caret, 1u);
}

TEST(Typing, CallerTransactions) {
  Fixture single("", "abc");
  TextEditor one(single.scene, single.nid);
  Transaction t = single.scene.begin("Outer", false);
  EXPECT_FALSE(one.relayout_lines(t));  // a single-line point text

  Fixture f("x=\"0\" y=\"10\"", "");
  TextEditor ed(f.scene, f.nid);
  ed.insert_text("ab\ncd");
  ASSERT_TRUE(ed.apply_char_style(0, 2, {{"fw", "700"}, {"fi", "italic"}}));
  {
    Transaction refused = f.scene.begin("Outer", false);
    EXPECT_FALSE(ed.relayout_lines(refused));  // a session is open
    EXPECT_FALSE(ed.clear_char_style_keys({"fw"}, refused));
    f.scene.rollback(refused);
  }
  ed.end_session();
  Transaction outer = f.scene.begin("Outer", false);
  EXPECT_FALSE(ed.clear_char_style_keys({"td"}, outer));  // no grapheme carries it
  EXPECT_TRUE(outer.set.changes.empty());
  EXPECT_TRUE(ed.clear_char_style_keys({"fw"}, outer));
  EXPECT_EQ(ed.char_style_at(0), (CharStyle{{"fi", "italic"}}));
  EXPECT_TRUE(ed.clear_char_style_keys({"fi"}, outer));
  EXPECT_TRUE(ed.char_styles.empty());
  EXPECT_TRUE(ed.relayout_lines(outer));
  EXPECT_FALSE(ed.tx);
  f.scene.commit(outer);
  EXPECT_EQ(f.scene.history.steps.back().label, "Outer");
  EXPECT_EQ(inner_markup(f.scene, f.nid).find("font-weight"), std::string::npos);

  // Area text without a measurer is refused.
  Fixture area("data-fnwa-area=\"100,100\"", "");
  TextEditor a(area.scene, area.nid);
  Transaction at = area.scene.begin("Outer", false);
  EXPECT_FALSE(a.relayout_lines(at));
  a.measure = [](const std::string& s, const AreaFont&) { return 10.0 * s.size(); };
  EXPECT_TRUE(a.relayout_lines(at));
  area.scene.commit(at);
}

// A positioned tspan inside a textPath: the text is read back plain, characters of every depth
// in document order (the deep case is an opening test of its own).
TEST(Typing, TextPathWithPositionedRunReadsPlain) {
  constexpr int kDepth = 3;
  std::string markup =
      "<svg><path id=\"p\" d=\"M0 0L100 0\"/><text id=\"t\"><textPath href=\"#p\">a";
  markup += "<tspan x=\"1\">b";
  for (int i = 0; i < kDepth; ++i) markup += "<tspan>";
  markup += "c";
  for (int i = 0; i < kDepth; ++i) markup += "</tspan>";
  markup += "d</tspan>e</textPath></text></svg>";
  Scene scene(parse(markup));
  TextEditor ed(scene, nid_of(scene.root(), "t"));
  EXPECT_TRUE(ed.on_path);
  EXPECT_EQ(ed.text, "abcde");
  EXPECT_TRUE(ed.char_styles.empty());
}

TEST(ChangeCase, Conversions) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"upper", "abc \xC3\xA9z", "ABC \xC3\xA9Z"},
      {"lower", "ABC \xC3\x89Z", "abc \xC3\x89z"},
      {"title", "hELLO (world) 9lives", "Hello (world) 9lives"},
      {"sentence", "  hELLO. wORLD! pi is 3.14 e.g.x? yes",
       "  Hello. World! Pi is 3.14 e.g.x? Yes"},
      {"sentence", "\"quoted\" text", "\"quoted\" text"},
      {"sentence", "etc. and", "Etc. And"},
      {"other", "aB. c", "Ab. C"},
      {"sentence", " \t", " \t"},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_text_case(c.in, c.name), c.out) << c.in;
}

TEST(ChangeCase, InTheEditor) {
  Fixture f("", "hello world");
  TextEditor ed(f.scene, f.nid);
  EXPECT_FALSE(ed.change_case("Upper"));
  ASSERT_TRUE(ed.change_case("upper"));
  EXPECT_EQ(ed.text, "HELLO WORLD");
  EXPECT_EQ(ed.anchor, 0u);
  EXPECT_EQ(ed.caret, 11u);
  ed.end_session();
  EXPECT_EQ(f.scene.history.steps.back().label, "Change Case");
  EXPECT_EQ(inner_markup(f.scene, f.nid), "HELLO WORLD");
  const std::size_t steps = f.scene.history.steps.size();
  EXPECT_FALSE(ed.change_case("upper"));  // already so
  EXPECT_FALSE(ed.tx);
  EXPECT_EQ(f.scene.history.steps.size(), steps);
  ed.select_range(6, 11);
  ASSERT_TRUE(ed.change_case("lower"));
  EXPECT_EQ(ed.text, "HELLO world");

  Fixture empty("", "");
  TextEditor none(empty.scene, empty.nid);
  EXPECT_FALSE(none.change_case("upper"));
}

TEST(ChangeCase, OnTextObjects) {
  Scene scene(svg_doc(
      "<g id=\"g\"><text id=\"in\">inside</text></g>"
      "<text id=\"lines\" data-fnwa-text=\"ab&amp;\ncd\"><tspan x=\"0\" y=\"0\">ab&amp;</tspan>"
      "<tspan x=\"0\" y=\"12\">c<tspan fill=\"red\">d</tspan></tspan></text>"
      "<text id=\"pretty\">\n <tspan x=\"0\" y=\"0\">a<tspan "
      "fill=\"red\">b</tspan></tspan>\n</text>"
      "<text id=\"runs\">plain <tspan font-weight=\"700\">bold</tspan> end</text>"
      "<path id=\"p\" d=\"M0 0L9 0\"/>"
      "<text id=\"path\"><textPath href=\"#p\" startOffset=\"2\">on <tspan>path</tspan>"
      "</textPath></text>"
      "<text id=\"done\">DONE</text>"));
  const auto id = [&](const char* name) { return nid_of(scene.root(), name); };

  // A group is not a text: nothing changes, and the empty step leaves the history alone.
  EXPECT_FALSE(set_text_case(scene, {id("g")}, "upper"));
  EXPECT_FALSE(set_text_case(scene, {id("done")}, "upper"));
  EXPECT_FALSE(set_text_case(scene, {id("lines")}, "shout"));
  EXPECT_FALSE(scene.history.can_undo());

  Transaction tx = scene.begin("Change Case", false);
  std::vector<std::uint64_t> changed;
  EXPECT_TRUE(set_text_case(scene, {id("lines"), id("runs"), id("path"), id("done"), id("pretty")},
                            "upper", tx, &changed));
  scene.commit(tx);
  EXPECT_EQ(changed,
            (std::vector<std::uint64_t>{id("lines"), id("runs"), id("path"), id("pretty")}));
  // Blanks between lines are not characters beside runs: the line's nested run is flattened.
  EXPECT_EQ(inner_markup(scene, id("pretty")), "\n <tspan x=\"0\" y=\"0\">AB</tspan>\n");
  const Node* lines = scene.find(id("lines"));
  EXPECT_EQ(lines->attr("data-fnwa-text"), "AB&amp;\nCD");
  // The nested run of a line is flattened into its one character-data child.
  EXPECT_EQ(inner_markup(scene, id("lines")),
            "<tspan x=\"0\" y=\"0\">AB&amp;</tspan><tspan x=\"0\" y=\"12\">CD</tspan>");
  EXPECT_EQ(inner_markup(scene, id("runs")), "PLAIN <tspan font-weight=\"700\">BOLD</tspan> END");
  EXPECT_EQ(inner_markup(scene, id("path")),
            "<textPath href=\"#p\" startOffset=\"2\">ON <tspan>PATH</tspan></textPath>");

  // Title case sees the whole text across runs: "plain bold end" -> "Plain Bold End".
  EXPECT_TRUE(set_text_case(scene, {id("runs")}, "title"));
  EXPECT_EQ(inner_markup(scene, id("runs")), "Plain <tspan font-weight=\"700\">Bold</tspan> End");

  // Only the tspan lines needed a change: the text still counts as changed.
  Scene only(svg_doc("<text id=\"t\" data-fnwa-text=\"AB\"><tspan>ab</tspan></text>"));
  std::vector<std::uint64_t> out;
  Transaction t2 = only.begin("Change Case", false);
  EXPECT_TRUE(set_text_case(only, {nid_of(only.root(), "t")}, "upper", t2, &out));
  only.commit(t2);
  EXPECT_EQ(out.size(), 1u);

  Scene blank(svg_doc("<text id=\"t\">x<tspan>y</tspan></text>"));
  Transaction t3 = blank.begin("x", false);
  replace_node_text(blank, t3, nid_of(blank.root(), "t"), "");
  blank.commit(t3);
  EXPECT_TRUE(blank.find(nid_of(blank.root(), "t"))->children.empty());
}

}  // namespace
}  // namespace svgscene
