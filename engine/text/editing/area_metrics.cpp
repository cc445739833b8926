// Small metrics shared by area layout and its callers: paragraph styles, frame insets and the
// spacing texts of an area font in px.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/markup_scan.h"
#include "text/editing/area_text.h"

namespace svgscene {

namespace {

double spacing_px(std::string_view text, double font_size) {
  const std::string_view v = trim_blanks(text);
  if (v.empty() || v == "normal") return 0;
  double n = 0;
  const std::size_t used = read_c_double(v, n);
  if (used == 0 || !std::isfinite(n)) return 0;
  const std::string_view unit = v.substr(used);
  if (unit.substr(0, 2) == "em") return n * font_size;
  if (unit.substr(0, 2) == "pt") return n * 4.0 / 3.0;
  return n;
}

// Scales a pair of opposite insets down to fit `room`.
void fit_pair(double& a, double& b, double extent) {
  const double room = std::max(extent - 1, 0.0);
  const double sum = a + b;
  if (!(sum > room)) return;
  const double k = sum > 0 ? room / sum : 0.0;
  a *= k;
  b *= k;
}

}  // namespace

AreaPara resolve_area_para(const AreaAttrs& attrs, std::size_t index) {
  AreaPara p;
  p.align = attrs.align;
  p.indent_left = attrs.indent_left;
  p.indent_right = attrs.indent_right;
  p.indent_first = attrs.indent_first;
  p.space_before = attrs.space_before;
  p.space_after = attrs.space_after;
  p.hyphenate = attrs.hyphenate ? 1 : 0;
  p.leading = attrs.leading;
  p.auto_leading = attrs.auto_leading;
  if (index >= attrs.paras.size()) return p;
  const AreaParaOverride& o = attrs.paras[index];
  if (o.align) p.align = *o.align;
  if (o.indent_left) p.indent_left = *o.indent_left;
  if (o.indent_right) p.indent_right = *o.indent_right;
  if (o.indent_first) p.indent_first = *o.indent_first;
  if (o.space_before) p.space_before = *o.space_before;
  if (o.space_after) p.space_after = *o.space_after;
  if (o.hyphenate) p.hyphenate = *o.hyphenate != 0 ? 1 : 0;
  if (o.auto_leading && *o.auto_leading) {
    p.auto_leading = true;
  } else if (o.leading) {
    p.leading = *o.leading;
    p.auto_leading = false;
  }
  return p;
}

std::array<double, 4> resolve_area_insets(std::string_view text, double width, double height) {
  std::vector<double> pieces;
  std::size_t pos = 0;
  while (true) {
    const std::size_t comma = text.find(',', pos);
    const std::string_view piece =
        text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    double v = 0;
    // Infinite insets count as unreadable: scaling them down would give NaN.
    if (read_c_double(piece, v) == 0 || !std::isfinite(v) || v < 0) v = 0;
    pieces.push_back(v);
    if (comma == std::string_view::npos || pieces.size() == 4) break;
    pos = comma + 1;
  }
  std::array<double, 4> insets{};
  if (pieces.size() < 4) {
    insets.fill(pieces.front());
  } else {
    for (std::size_t i = 0; i < 4; ++i) insets[i] = pieces[i];
  }
  fit_pair(insets[3], insets[1], width);
  fit_pair(insets[0], insets[2], height);
  return insets;
}

double area_letter_spacing_px(const AreaFont& font) {
  return spacing_px(font.letter_spacing, font.size);
}

double area_word_spacing_px(const AreaFont& font) {
  return spacing_px(font.word_spacing, font.size);
}

}  // namespace svgscene
