#include "text/editing/text_editor.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "text/editing/code_points.h"

namespace svgscene {

TextMetrics TextMetrics::from_advances(double x0, double top, double height,
                                       const std::vector<double>& advances) {
  TextMetrics m;
  m.top = top;
  m.height = height;
  m.caret_x.reserve(advances.size() + 1);
  double x = x0;
  m.caret_x.push_back(x);
  for (double a : advances) {
    x += a;
    m.caret_x.push_back(x);
  }
  return m;
}

TextEditor::TextEditor(Scene& s, std::uint64_t node_id) : scene(s), nid(node_id) {
  reloadFromModel();
}

TextEditor::~TextEditor() {
  // The session commits through its scene, so the scene must still be there.
  assert(!tx || tx->scene_alive());
  if (tx && tx->scene_alive()) scene.commit(*tx);
  tx.reset();
}

void TextEditor::ensureSession() {
  if (!tx) tx.emplace(scene.begin("Text", false));
}

void TextEditor::end_session() {
  if (!tx) return;
  scene.commit(*tx);
  tx.reset();
}

// --- Grapheme and line tables -----------------------------------------------------------------

void TextEditor::recomputeGraphemes() {
  graphemes.assign(1, 0);
  for (std::size_t p = 0; p < text.size();) {
    p += code_point_length(text, p);
    graphemes.push_back(p);
  }
  anchor = std::min(anchor, grapheme_count());
  caret = std::min(caret, grapheme_count());
  // Bytes of an edit can join a neighbour's sequence: the styles keep one entry per grapheme.
  if (!char_styles.empty() && char_styles.size() != grapheme_count()) {
    char_styles.resize(grapheme_count());
    normalize_char_styles();
  }
  recomputeLines();
}

void TextEditor::recomputeLines() {
  line_starts.assign(1, 0);
  for (std::size_t i = 0; i + 1 < graphemes.size(); ++i) {
    if (graphemes[i + 1] - graphemes[i] == 1 && text[graphemes[i]] == '\n') {
      line_starts.push_back(i + 1);
    }
  }
  multi_line = line_starts.size() > 1;
}

namespace {

// The styles of graphemes `from` (old table) carried onto the table `to`: each new grapheme takes
// the style of the old grapheme that holds its first byte.
std::vector<CharStyle> remap_styles(const std::vector<CharStyle>& styles,
                                    const std::vector<std::size_t>& from,
                                    const std::vector<std::size_t>& to) {
  std::vector<CharStyle> out;
  if (styles.empty() || to.size() < 2) return out;
  out.reserve(to.size() - 1);
  std::size_t old = 0;
  for (std::size_t i = 0; i + 1 < to.size(); ++i) {
    while (old + 1 < from.size() && from[old + 1] <= to[i]) ++old;
    out.push_back(old < styles.size() ? styles[old] : CharStyle());
  }
  return out;
}

}  // namespace

void TextEditor::set_grapheme_boundaries(const std::vector<std::size_t>& boundaries) {
  if (boundaries.empty() || boundaries.front() != 0 || boundaries.back() != text.size()) return;
  for (std::size_t i = 1; i < boundaries.size(); ++i) {
    if (boundaries[i] <= boundaries[i - 1] || boundaries[i] > text.size()) return;
  }
  if (!char_styles.empty()) {
    char_styles = remap_styles(char_styles, graphemes, boundaries);
    normalize_char_styles();
  }
  if (!char_styles_backup.empty()) {
    char_styles_backup = remap_styles(char_styles_backup, graphemes, boundaries);
  }
  graphemes = boundaries;
  anchor = std::min(anchor, grapheme_count());
  caret = std::min(caret, grapheme_count());
  recomputeLines();
}

std::size_t TextEditor::byteOfGrapheme(std::size_t g) const {
  return g < graphemes.size() ? graphemes[g] : text.size();
}

std::size_t TextEditor::graphemeOfByte(std::size_t byte) const {
  if (graphemes.empty()) return 0;
  const auto it = std::upper_bound(graphemes.begin(), graphemes.end(), byte);
  const std::size_t index = it == graphemes.begin() ? 0 : (it - graphemes.begin()) - 1;
  return std::min(index, grapheme_count());
}

std::size_t TextEditor::u16OfGrapheme(std::size_t g) const {
  const std::size_t limit = byteOfGrapheme(g);
  std::size_t units = 0;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t len = code_point_length(text, p);
    if (p + len > limit) break;
    units += code_point_u16_units(text, p, len);
    p += len;
  }
  return units;
}

std::pair<std::size_t, std::size_t> TextEditor::line_span(std::size_t line) const {
  if (line_starts.empty()) return {0, 0};
  line = std::min(line, line_starts.size() - 1);
  const std::size_t start = line_starts[line];
  const std::size_t end =
      line + 1 < line_starts.size() ? line_starts[line + 1] - 1 : grapheme_count();
  return {start, end >= start ? end - start : 0};
}

std::size_t TextEditor::line_of(std::size_t g) const {
  g = std::min(g, grapheme_count());
  std::size_t line = 0;
  for (std::size_t i = 0; i < line_starts.size() && line_starts[i] <= g; ++i) line = i;
  return line;
}

std::size_t TextEditor::column_of(std::size_t g) const {
  if (line_starts.empty()) return g;
  g = std::min(g, grapheme_count());
  const std::size_t start = line_starts[line_of(g)];
  return g >= start ? g - start : 0;
}

// --- Character styles -------------------------------------------------------------------------

namespace {

// The UTF-16 offset of every grapheme boundary in one walk of the text (u16OfGrapheme for each
// grapheme at once).
std::vector<std::size_t> u16_of_boundaries(std::string_view text,
                                           const std::vector<std::size_t>& bounds) {
  std::vector<std::size_t> out;
  out.reserve(bounds.size());
  std::size_t p = 0;
  std::size_t units = 0;
  for (std::size_t limit : bounds) {
    while (p < text.size()) {
      const std::size_t len = code_point_length(text, p);
      if (p + len > limit) break;
      units += code_point_u16_units(text, p, len);
      p += len;
    }
    out.push_back(units);
  }
  return out;
}

bool all_empty(const std::vector<CharStyle>& styles) {
  return std::all_of(styles.begin(), styles.end(), [](const CharStyle& s) { return s.empty(); });
}

}  // namespace

void TextEditor::normalize_char_styles() {
  if (all_empty(char_styles)) char_styles.clear();
}

void TextEditor::loadCharStyles() {
  char_styles.clear();
  const Node* element = scene.find(nid);
  if (!element) return;
  if (const Attr* stored = element->find("data-fnwa-charstyles");
      stored && !stored->value.empty()) {
    const std::vector<CharStyleRun> runs = parse_char_style_runs(stored->value);
    if (!runs.empty()) {
      const std::size_t n = grapheme_count();
      const std::vector<std::size_t> u16 = u16_of_boundaries(text, graphemes);
      char_styles.assign(n, CharStyle());
      // Runs in stored order, each filling only graphemes no earlier run took: the first run
      // covering a grapheme wins. `next` skips the taken ones, so the work stays linear in the
      // text and the runs however they overlap.
      std::vector<std::size_t> next(n + 1);
      for (std::size_t i = 0; i <= n; ++i) next[i] = i;
      auto free_from = [&](std::size_t i) {
        std::size_t root = i;
        while (next[root] != root) root = next[root];
        while (next[i] != root) i = std::exchange(next[i], root);
        return root;
      };
      const auto first = u16.begin();
      const auto last = u16.begin() + static_cast<std::ptrdiff_t>(n);
      for (const CharStyleRun& run : runs) {
        const auto lo = static_cast<std::size_t>(std::lower_bound(first, last, run.s) - first);
        const auto hi = static_cast<std::size_t>(std::lower_bound(first, last, run.e) - first);
        for (std::size_t i = free_from(lo); i < hi; i = free_from(i)) {
          char_styles[i] = run.st;
          next[i] = i + 1;
        }
      }
      normalize_char_styles();
    }
  }
  if (char_styles.empty()) recoverAreaCharStylesFromRuns();
}

bool TextEditor::has_char_styles() const { return !all_empty(char_styles); }

CharStyle TextEditor::char_style_at(std::size_t g) const {
  return g < char_styles.size() ? char_styles[g] : CharStyle();
}

void TextEditor::spliceCharStyles(std::size_t pos, std::size_t removed, std::size_t inserted) {
  if (char_styles.empty()) return;
  CharStyle carried;
  if (pos >= 1 && pos - 1 < char_styles.size()) {
    carried = char_styles[pos - 1];
  } else if (pos + removed < char_styles.size()) {
    carried = char_styles[pos + removed];
  }
  const std::size_t bound = std::min(char_styles.size(), pos + removed);
  if (pos < bound) char_styles.erase(char_styles.begin() + pos, char_styles.begin() + bound);
  const std::size_t at = std::min(pos, char_styles.size());
  char_styles.insert(char_styles.begin() + at, inserted, carried);
  normalize_char_styles();
}

std::string TextEditor::encodeCharStyles() const {
  const std::size_t n = grapheme_count();
  if (char_styles.empty() || n == 0) return {};
  const std::vector<std::size_t> u16 = u16_of_boundaries(text, graphemes);
  auto u16_at = [&](std::size_t g) { return g < u16.size() ? u16[g] : u16.back(); };
  std::vector<CharStyleRun> runs;
  std::size_t i = 0;
  while (i < char_styles.size()) {
    const std::string key = char_style_key(char_styles[i]);
    if (key.empty()) {
      if (++i >= n) break;
      continue;
    }
    std::size_t j = i + 1;
    while (j < n && j < char_styles.size() && char_style_key(char_styles[j]) == key) ++j;
    runs.push_back({u16_at(i), u16_at(j), char_styles[i]});
    if (j >= n) break;
    i = j;
  }
  return encode_char_style_runs(runs);
}

// --- Editing ----------------------------------------------------------------------------------

void TextEditor::to_code_point_units() {
  std::vector<std::size_t> points(1, 0);
  for (std::size_t p = 0; p < text.size();) {
    p += code_point_length(text, p);
    points.push_back(p);
  }
  if (points == graphemes) return;
  const auto index_of = [&](std::size_t g) {
    const std::size_t byte = byteOfGrapheme(g);
    return static_cast<std::size_t>(std::lower_bound(points.begin(), points.end(), byte) -
                                    points.begin());
  };
  anchor = index_of(anchor);
  caret = index_of(caret);
  if (!char_styles.empty()) char_styles = remap_styles(char_styles, graphemes, points);
  graphemes = std::move(points);
  recomputeLines();
}

void TextEditor::erase_graphemes(std::size_t lo, std::size_t hi) {
  const std::size_t b0 = byteOfGrapheme(lo);
  const std::size_t b1 = std::max(b0, byteOfGrapheme(hi));
  text.erase(b0, b1 - b0);
  spliceCharStyles(lo, hi - lo, 0);
  recomputeGraphemes();
}

void TextEditor::insert_text(const std::string& utf8) {
  if (!editable || utf8.empty()) return;
  ensureSession();
  goal_x_valid = false;
  to_code_point_units();
  if (anchor != caret) {
    const std::size_t lo = std::min(anchor, caret);
    const std::size_t hi = std::max(anchor, caret);
    erase_graphemes(lo, hi);
    anchor = caret = lo;
  }
  const std::size_t at = anchor;
  text.insert(byteOfGrapheme(at), utf8);
  const std::size_t n = count_code_points(utf8);
  spliceCharStyles(at, 0, n);
  recomputeGraphemes();
  anchor = caret = std::min(at + n, grapheme_count());
  writeContent();
}

void TextEditor::delete_selection() {
  if (!editable || anchor == caret) return;
  ensureSession();
  goal_x_valid = false;
  to_code_point_units();
  const std::size_t lo = std::min(anchor, caret);
  erase_graphemes(lo, std::max(anchor, caret));
  anchor = caret = lo;
  writeContent();
}

void TextEditor::delete_backward() {
  if (!editable) return;
  if (anchor != caret) return delete_selection();
  if (caret == 0) return;
  ensureSession();
  goal_x_valid = false;
  // A canvas cluster goes as a whole: erase it before the tables become code points.
  const std::size_t b1 = byteOfGrapheme(caret);
  const std::size_t b0 = byteOfGrapheme(caret - 1);
  to_code_point_units();
  const std::size_t hi = graphemeOfByte(b1);
  const std::size_t lo = graphemeOfByte(b0);
  erase_graphemes(lo, hi);
  anchor = caret = lo;
  writeContent();
}

void TextEditor::delete_forward() {
  if (!editable) return;
  if (anchor != caret) return delete_selection();
  if (graphemes.empty() || caret >= grapheme_count()) return;
  ensureSession();
  goal_x_valid = false;
  const std::size_t b0 = byteOfGrapheme(caret);
  const std::size_t b1 = byteOfGrapheme(caret + 1);
  to_code_point_units();
  const std::size_t lo = graphemeOfByte(b0);
  erase_graphemes(lo, b1 >= text.size() ? grapheme_count() : graphemeOfByte(b1));
  anchor = caret = lo;
  writeContent();
}

void TextEditor::write_in(Transaction& t) {
  tx.emplace(std::move(t));
  writeContent();
  t = std::move(*tx);
  tx.reset();
}

bool TextEditor::relayout_lines(Transaction& t) {
  if (!editable || tx) return false;
  if (!((is_area && measure) || (!is_area && multi_line))) return false;
  write_in(t);
  return true;
}

bool TextEditor::clear_char_style_keys(const std::vector<std::string>& keys, Transaction& t) {
  if (!editable || tx || keys.empty()) return false;
  if (char_styles.empty() || (is_area && !measure) || preview_active) return false;
  bool removed = false;
  for (CharStyle& style : char_styles) {
    for (const std::string& key : keys) removed = style.erase(key) > 0 || removed;
  }
  if (!removed) return false;
  normalize_char_styles();
  write_in(t);
  goal_x_valid = false;
  return true;
}

bool TextEditor::resync_from_model() {
  if (tx) return false;
  const std::string before = text;
  const std::size_t kept_anchor = anchor;
  const std::size_t kept_caret = caret;
  reloadFromModel();
  const std::size_t count = grapheme_count();
  if (kept_anchor == kept_caret) {
    anchor = caret = std::min(kept_caret, count);
  } else {
    anchor = std::min(kept_anchor, count);
    caret = std::min(kept_caret, count);
  }
  return text != before;
}

}  // namespace svgscene
