// Caret and selection of point text: placing, moving by character, word and line, hit testing
// against the canvas's measured lines, and the boxes the canvas draws. Every move seals the
// open session, so the typing between two moves is one undo step.
#include <algorithm>

#include "text/editing/code_points.h"
#include "text/editing/text_editor.h"

namespace svgscene {

int char_class_at(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return 1;
  // A whole sequence is decoded; a lone or broken lead byte keeps its own value (above 127).
  const std::size_t len = code_point_length(text, offset);
  auto cp = static_cast<std::uint32_t>(static_cast<unsigned char>(text[offset]));
  if (len > 1) {
    cp &= 0x7Fu >> len;
    for (std::size_t k = 1; k < len; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[offset + k]) & 0x3Fu);
    }
  }
  if (cp > 127) return 0;
  const char c = static_cast<char>(cp);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
    return 0;
  }
  if (c == ' ' || (c >= 9 && c <= 13)) return 1;
  return 2;
}

namespace {

// The hit rule inside one line: the caret segment under x, then its nearer end (a pointer
// exactly on the middle stays before it).
std::size_t hit_column(double x, const std::vector<double>& carets) {
  const std::size_t n = carets.size();
  if (n < 2) return 0;
  std::size_t k = 0;
  if (x <= carets[0]) {
    k = 0;
  } else if (x >= carets[n - 1]) {
    k = n - 2;
  } else {
    while (k + 2 < n && !(carets[k] <= x && x < carets[k + 1])) ++k;
  }
  const double mid = carets[k] + (carets[k + 1] - carets[k]) * 0.5;
  return x > mid ? k + 1 : k;
}

double caret_entry(const std::vector<double>& carets, std::size_t column) {
  if (carets.empty()) return 0;
  return carets[std::min(column, carets.size() - 1)];
}

}  // namespace

void TextEditor::set_caret(std::size_t index) {
  end_session();
  goal_x_valid = false;
  anchor = caret = std::min(index, grapheme_count());
}

void TextEditor::select_range(std::size_t a, std::size_t b) {
  end_session();
  goal_x_valid = false;
  anchor = std::min(a, grapheme_count());
  caret = std::min(b, grapheme_count());
}

void TextEditor::select_all() {
  end_session();
  goal_x_valid = false;
  anchor = 0;
  caret = grapheme_count();
}

void TextEditor::move_caret(Dir dir, int flags) {
  end_session();
  goal_x_valid = false;
  const bool extend = (flags & kExtend) != 0;
  const bool by_word = (flags & kByWord) != 0;
  const std::size_t count = grapheme_count();
  const auto class_of = [&](std::size_t g) { return char_class_at(text, byteOfGrapheme(g)); };
  std::size_t c = std::min(caret, count);
  switch (dir) {
    case Dir::Left:
      if (!extend && anchor != caret) {
        anchor = caret = std::min(anchor, caret);
        return;
      }
      if (!by_word) {
        c = c > 0 ? c - 1 : 0;
      } else {
        while (c > 0 && class_of(c - 1) == 1) --c;
        if (c > 0) {
          const int cls = class_of(c - 1);
          while (c > 0 && class_of(c - 1) == cls) --c;
        }
      }
      break;
    case Dir::Right:
      if (!extend && anchor != caret) {
        anchor = caret = std::max(anchor, caret);
        return;
      }
      if (!by_word) {
        c = std::min(c + 1, count);
      } else {
        if (c < count) {
          const int cls = class_of(c);
          while (c < count && class_of(c) == cls) ++c;
        }
        while (c < count && class_of(c) == 1) ++c;
      }
      break;
    case Dir::LineStart:
      c = line_starts.empty() ? 0 : line_starts[line_of(c)];
      break;
    case Dir::LineEnd: {
      const auto [start, length] = line_span(line_of(c));
      c = start + length;
      break;
    }
  }
  caret = c;
  if (!extend) anchor = c;
}

void TextEditor::move_line(bool down, int flags, const MultiLineMetrics& metrics) {
  end_session();
  const std::size_t e = line_of(caret);
  const std::size_t start = line_starts.empty() ? 0 : line_starts[e];
  const std::size_t column = caret > start ? caret - start : 0;
  if (!goal_x_valid) {
    goal_x = e < metrics.lines.size() ? caret_entry(metrics.lines[e].caret_x, column) : 0;
    goal_x_valid = true;
  }
  const std::size_t lines = std::max<std::size_t>(line_starts.size(), 1);
  if (down && e + 1 >= lines) {
    caret = grapheme_count();
  } else if (!down && e == 0) {
    caret = 0;
  } else {
    const std::size_t target = down ? e + 1 : e - 1;
    std::size_t col = 0;
    if (target < metrics.lines.size()) col = hit_column(goal_x, metrics.lines[target].caret_x);
    const auto [target_start, length] = line_span(target);
    caret = target_start + std::min(col, length);
  }
  if ((flags & kExtend) == 0) anchor = caret;
}

std::size_t TextEditor::hit_to_caret(double x, double, const TextMetrics& metrics) const {
  return hit_column(x, metrics.caret_x);
}

std::size_t TextEditor::pickLine(double y, const MultiLineMetrics& metrics) const {
  const std::size_t n =
      std::min(metrics.lines.size(), std::max<std::size_t>(line_starts.size(), 1));
  if (n == 0) return 0;
  std::size_t best = 0;
  double best_distance = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TextMetrics& m = metrics.lines[i];
    if (m.top <= y && y < m.top + m.height) return i;
    const double d = y < m.top ? m.top - y : y - (m.top + m.height);
    if (i == 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

std::size_t TextEditor::hit_to_caret(double x, double y, const MultiLineMetrics& metrics) const {
  if (metrics.lines.empty() || line_starts.empty()) return 0;
  const std::size_t line = pickLine(y, metrics);
  const std::size_t column = hit_column(x, metrics.lines[line].caret_x);
  const auto [start, length] = line_span(std::min(line, line_starts.size() - 1));
  return start + std::min(column, length);
}

CaretRect TextEditor::caret_rect(const TextMetrics& metrics) const {
  return {caret_entry(metrics.caret_x, caret), metrics.top, metrics.height};
}

CaretRect TextEditor::caret_rect(const MultiLineMetrics& metrics) const {
  if (metrics.lines.empty()) return {};
  const std::size_t line = std::min(line_of(caret), metrics.lines.size() - 1);
  const std::size_t start = line < line_starts.size() ? line_starts[line] : 0;
  const TextMetrics& m = metrics.lines[line];
  return {caret_entry(m.caret_x, caret > start ? caret - start : 0), m.top, m.height};
}

std::optional<SelectionRect> TextEditor::selection_rect(const TextMetrics& metrics) const {
  const std::size_t lo = std::min(anchor, caret);
  const std::size_t hi = std::max(anchor, caret);
  if (lo == hi || hi >= metrics.caret_x.size()) return std::nullopt;
  const double x = metrics.caret_x[lo];
  return SelectionRect{x, metrics.top, metrics.caret_x[hi] - x, metrics.height};
}

std::vector<SelectionRect> TextEditor::selection_rects(const MultiLineMetrics& metrics) const {
  std::vector<SelectionRect> out;
  const std::size_t lo = std::min(anchor, caret);
  const std::size_t hi = std::max(anchor, caret);
  if (lo == hi || metrics.lines.empty()) return out;
  const std::size_t first = line_of(lo);
  const std::size_t last = std::min(line_of(hi), metrics.lines.size() - 1);
  for (std::size_t i = first; i <= last; ++i) {
    const auto [start, length] = line_span(i);
    const std::size_t a = std::max(start, lo);
    const std::size_t b = std::min(start + length, hi);
    const TextMetrics& m = metrics.lines[i];
    if (b < a || m.caret_x.empty()) continue;
    const double x = caret_entry(m.caret_x, a - start);
    out.push_back({x, m.top, caret_entry(m.caret_x, b - start) - x, m.height});
  }
  return out;
}

}  // namespace svgscene
