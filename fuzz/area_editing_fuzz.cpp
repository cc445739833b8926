// Arbitrary SVG with an editor on every text element (a fake measurer, so area text lays out):
// a fixed script of caret moves, inserts (invalid UTF-8 among them), deletes, paragraph styles
// and case changes, then the document is written. Never a crash or a hang; the grapheme table
// always describes the text; the written document reads back with the same text elements.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_helpers.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"
#include "text/editing/text_case.h"
#include "text/editing/text_editor.h"

namespace {

using namespace svgscene;

double fake_measure(const std::string& s, const AreaFont& f) {
  return static_cast<double>(s.size()) * (f.size > 0 && f.size < 1000 ? f.size : 16) * 0.5;
}

std::vector<std::uint64_t> text_nids(const Node& root) {
  std::vector<std::uint64_t> out;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->kind == ElementKind::text) out.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

void check_tables(const TextEditor& ed) {
  const auto& g = ed.graphemes;
  if (g.empty() || g.front() != 0 || g.back() != ed.text.size()) __builtin_trap();
  for (std::size_t i = 1; i < g.size(); ++i) {
    if (g[i] <= g[i - 1]) __builtin_trap();
  }
  const std::size_t n = ed.grapheme_count();
  if (ed.anchor > n || ed.caret > n) __builtin_trap();
  if (!ed.char_styles.empty() && ed.char_styles.size() != n) __builtin_trap();
  if (ed.line_starts.empty() || ed.line_starts.front() != 0) __builtin_trap();
}

// One 10 px caret per grapheme on each line, lines 12 px apart.
MultiLineMetrics metrics_of(const TextEditor& ed) {
  MultiLineMetrics m;
  for (std::size_t i = 0; i < ed.line_starts.size(); ++i) {
    const auto [start, length] = ed.line_span(i);
    m.lines.push_back(TextMetrics::from_advances(0, 12.0 * static_cast<double>(i), 12,
                                                 std::vector<double>(length, 10)));
  }
  return m;
}

void run_script(Scene& scene, std::uint64_t nid, std::uint8_t flags) {
  TextEditor ed(scene, nid);
  ed.measure = fake_measure;
  check_tables(ed);
  if (!ed.editable) return;
  using Dir = TextEditor::Dir;
  const MultiLineMetrics lines = metrics_of(ed);
  ed.set_caret(ed.grapheme_count() / 2);
  ed.insert_text("ab c");
  check_tables(ed);
  ed.insert_text(std::string("\xC3\xFF\xE2\x82", 4));
  check_tables(ed);
  ed.move_caret(Dir::Left, TextEditor::kByWord);
  ed.move_caret(Dir::Right, TextEditor::kExtend | TextEditor::kByWord);
  ed.move_caret(Dir::LineEnd, 0);
  ed.move_line(true, 0, metrics_of(ed));
  ed.move_line(false, TextEditor::kExtend, lines);
  check_tables(ed);
  (void)ed.hit_to_caret(15, 13, metrics_of(ed));
  (void)ed.caret_rect(metrics_of(ed));
  (void)ed.selection_rects(metrics_of(ed));
  if (ed.is_area) {
    ed.move_area_line(true, 0);
    ed.move_area_line(false, TextEditor::kExtend);
    check_tables(ed);
    (void)ed.area_chain_caret_rect();
    (void)ed.area_chain_selection_rects();
    ed.set_caret(ed.area_hit_to_caret(20, 20));
    std::uint64_t last = 0;
    (void)ed.area_chain_overflow(&last);
  }
  ed.insert_text((flags & 1) ? "\n" : "\xF0\x9F\x98\x80");
  ed.delete_backward();
  ed.move_caret(Dir::LineStart, 0);
  ed.delete_forward();
  check_tables(ed);
  ed.select_range(1, ed.grapheme_count());
  ed.apply_char_style(0, 2, {{"fw", "700"}});
  ed.apply_para_style(0, ed.grapheme_count(), {{"align", "c"}, {"lead", "auto"}, {"il", "x"}});
  check_tables(ed);
  ed.change_case((flags & 2) ? "title" : "sentence");
  ed.end_session();
  ed.select_range(ed.grapheme_count(), 0);
  ed.change_case("upper");
  ed.delete_selection();
  check_tables(ed);
  ed.end_session();
  if (ed.resync_from_model()) check_tables(ed);
  Transaction tx = scene.begin("Outer", false);
  ed.clear_char_style_keys({"fw"}, tx);
  ed.relayout_lines(tx);
  scene.commit(tx);
  check_tables(ed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::uint8_t flags = data[0];
  Document doc = parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const bool lossless = doc.stats.lossy_tags == 0;
  Scene scene(std::move(doc));
  const bool round_trips = lossless && !fenwa::fuzz::has_unclosed_element(scene.root());
  std::vector<std::uint64_t> texts = text_nids(scene.root());
  if (texts.size() > 8) texts.resize(8);
  for (std::uint64_t nid : texts) run_script(scene, nid, flags);
  set_text_case(scene, texts, (flags & 4) ? "lower" : "title");
  const std::string written = serialize(scene.root());
  const Document again = parse(written);
  if (round_trips && text_nids(again.root).size() != text_nids(scene.root()).size()) {
    __builtin_trap();
  }
  return 0;
}
