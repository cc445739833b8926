#include "render/view_box.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "render/style_values.h"
#include "scene/node.h"

namespace svgscene {

AspectRatio parse_preserve_aspect_ratio(std::string_view text) {
  AspectRatio r;
  const std::string t = trim_whitespace(text);
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    std::size_t j = i;
    while (j < t.size() && !std::isspace(static_cast<unsigned char>(t[j]))) ++j;
    if (j > i) tokens.push_back(t.substr(i, j - i));
    i = j;
  }
  std::size_t k = 0;
  if (k < tokens.size() && lowercase_copy(tokens[k]) == "defer") ++k;
  if (k < tokens.size()) {
    const std::string& a = tokens[k];
    if (lowercase_copy(a) == "none") {
      r.none = true;
    } else {
      const std::size_t y = a.find('Y');
      if (y != std::string::npos && a.size() >= 4) {
        auto frac = [](std::string_view s) { return s == "Min" ? 0.0 : s == "Max" ? 1.0 : 0.5; };
        r.ax = frac(std::string_view(a).substr(1, y - 1));
        r.ay = frac(std::string_view(a).substr(y + 1));
      }
    }
    ++k;
  }
  if (k < tokens.size() && lowercase_copy(tokens[k]) == "slice") r.slice = true;
  return r;
}

bool read_view_box(std::string_view text, double out[4]) {
  const std::vector<double> nums = scan_style_numbers(text);
  if (nums.size() != 4 || !(nums[2] > 0) || !(nums[3] > 0)) return false;
  std::copy(nums.begin(), nums.end(), out);
  return true;
}

Mat3 view_box_matrix(const double vb[4], double w, double h, const AspectRatio& ar) {
  double sx = w / vb[2], sy = h / vb[3];
  if (!ar.none) sx = sy = ar.slice ? std::max(sx, sy) : std::min(sx, sy);
  const double tx = (w - vb[2] * sx) * ar.ax - vb[0] * sx;
  const double ty = (h - vb[3] * sy) * ar.ay - vb[1] * sy;
  return Mat3{sx, 0, 0, sy, tx, ty};
}

}  // namespace svgscene
