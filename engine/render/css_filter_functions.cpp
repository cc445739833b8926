#include "render/css_filter_functions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/style_values.h"

namespace svgscene {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct Function {
  std::string name;  // lower case
  std::string args;
};

// "name(args) name(args)": false when the text is not such a list.
bool split_functions(std::string_view text, std::vector<Function>& out) {
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) return !out.empty();
    const std::size_t open = text.find('(', i);
    if (open == std::string_view::npos) return false;
    const std::size_t close = text.find(')', open);
    if (close == std::string_view::npos) return false;
    Function f{lowercase_copy(trim_whitespace(text.substr(i, open - i))),
               trim_whitespace(text.substr(open + 1, close - open - 1))};
    if (f.name.empty() || f.name == "url") return false;
    out.push_back(std::move(f));
    i = close + 1;
  }
}

// A number or percentage ("0.5", "50%"); `fallback` when empty.
std::optional<double> amount(const std::string& args, double fallback) {
  if (args.empty()) return fallback;
  double v = 0;
  const std::size_t used = read_style_number(args, v);
  if (used == 0) return std::nullopt;
  const std::string rest = trim_whitespace(std::string_view(args).substr(used));
  if (rest == "%") return v / 100;
  if (!rest.empty() || v < 0) return std::nullopt;
  return v;
}

// An angle in degrees ("90deg", "0.25turn", "1rad", "100grad", "0").
std::optional<double> angle(const std::string& args) {
  if (args.empty()) return 0.0;
  double v = 0;
  const std::size_t used = read_style_number(args, v);
  if (used == 0) return std::nullopt;
  const std::string unit = lowercase_copy(trim_whitespace(std::string_view(args).substr(used)));
  if (unit == "deg" || (unit.empty() && v == 0)) return v;
  if (unit == "rad") return v * 180 / M_PI;
  if (unit == "grad") return v * 0.9;
  if (unit == "turn") return v * 360;
  return std::nullopt;
}

// A length in px ("4px", "0", "1em" taken at 16 px); none for percentages and bad text.
std::optional<double> length(std::string_view text) {
  const std::string t = trim_whitespace(text);
  if (t.empty() || t.back() == '%') return std::nullopt;
  double v = 0;
  if (read_style_number(t, v) == 0) return std::nullopt;
  return parse_length(t, 16, 0);
}

std::array<std::uint8_t, 256> linear_table(double slope, double intercept) {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const double v = std::clamp(slope * (i / 255.0) + intercept, 0.0, 1.0);
    t[std::size_t(i)] = static_cast<std::uint8_t>(std::lround(v * 255));
  }
  return t;
}

FilterPrimitive srgb_primitive(FilterPrimitiveKind kind, const Rect& region) {
  FilterPrimitive p;
  p.kind = kind;
  p.subregion = region;
  p.space = p.input_space = FilterColorSpace::sRGB;
  p.inputs = {FilterInput{}};
  return p;
}

FilterPrimitive transfer(const Rect& region, double slope, double intercept, bool alpha) {
  FilterPrimitive p = srgb_primitive(FilterPrimitiveKind::component_transfer, region);
  for (int c = 0; c < 4; ++c) {
    const bool changed = (c == 3) == alpha;
    p.tables[std::size_t(c)] = changed ? linear_table(slope, intercept) : linear_table(1, 0);
  }
  p.transfer_identity = false;
  return p;
}

FilterPrimitive matrix(const Rect& region, const ColorMatrix& m) {
  FilterPrimitive p = srgb_primitive(FilterPrimitiveKind::color_matrix, region);
  p.matrix = m;
  return p;
}

// grayscale and sepia: the identity blended towards a fixed matrix by the amount (at most 1).
ColorMatrix towards(const std::array<double, 9>& full, double amount) {
  const double k = std::min(amount, 1.0);
  ColorMatrix m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m[std::size_t(r * 5 + c)] = (r == c ? 1 - k : 0) + k * full[std::size_t(r * 3 + c)];
  m[18] = 1;
  return m;
}

// drop-shadow(color? dx dy blur?) in any order of the colour and the lengths.
bool drop_shadow(const std::string& args, const Rect& region, std::uint32_t current_color,
                 FilterPrimitive& out) {
  std::vector<double> lengths;
  std::uint32_t color = current_color;
  std::size_t i = 0;
  while (i < args.size()) {
    while (i < args.size() && is_blank(args[i])) ++i;
    if (i == args.size()) break;
    std::size_t j = i;
    int depth = 0;
    while (j < args.size() && (depth > 0 || !is_blank(args[j]))) {
      if (args[j] == '(') ++depth;
      if (args[j] == ')') --depth;
      ++j;
    }
    const std::string token = args.substr(i, j - i);
    if (std::optional<double> l = length(token)) {
      lengths.push_back(*l);
    } else if (!parse_css_color(token, color)) {
      return false;
    }
    i = j;
  }
  if (lengths.size() < 2 || lengths.size() > 3) return false;
  const double blur = lengths.size() == 3 ? lengths[2] : 0;
  if (blur < 0) return false;
  out = srgb_primitive(FilterPrimitiveKind::drop_shadow, region);
  out.dx = lengths[0];
  out.dy = lengths[1];
  out.std_x = out.std_y = blur / 2;  // a blur radius is twice the deviation, as for shadows
  out.color = color;
  return true;
}

}  // namespace

std::optional<FilterChain> css_filter_chain(std::string_view text, const Rect& box,
                                            std::uint32_t current_color) {
  std::vector<Function> functions;
  if (!split_functions(text, functions)) return std::nullopt;
  // The region: the box with room for what blurs and shadows spread.
  double grow_x = 0, grow_y = 0;
  FilterChain chain;
  chain.box = box;
  for (const Function& f : functions) {
    std::optional<FilterPrimitive> p;
    const Rect& r = box;  // subregions are set below, once the region is known
    if (f.name == "blur") {
      const std::optional<double> d = f.args.empty() ? 0.0 : length(f.args);
      if (!d || *d < 0) return std::nullopt;
      p = srgb_primitive(FilterPrimitiveKind::gaussian_blur, r);
      p->std_x = p->std_y = *d;
      grow_x += 3 * *d;
      grow_y += 3 * *d;
    } else if (f.name == "drop-shadow") {
      FilterPrimitive shadow;
      if (!drop_shadow(f.args, r, current_color, shadow)) return std::nullopt;
      grow_x += std::abs(shadow.dx) + 3 * shadow.std_x;
      grow_y += std::abs(shadow.dy) + 3 * shadow.std_y;
      p = shadow;
    } else if (f.name == "hue-rotate") {
      const std::optional<double> a = angle(f.args);
      if (!a) return std::nullopt;
      p = matrix(r, hue_rotate_matrix(*a));
    } else {
      const std::optional<double> a = amount(f.args, 1);
      if (!a) return std::nullopt;
      if (f.name == "grayscale") {
        p = matrix(
            r,
            towards({0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722}, *a));
      } else if (f.name == "sepia") {
        p = matrix(r, towards({0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131}, *a));
      } else if (f.name == "saturate") {
        p = matrix(r, saturate_matrix(*a));
      } else if (f.name == "invert") {
        const double k = std::min(*a, 1.0);
        p = transfer(r, 1 - 2 * k, k, false);
      } else if (f.name == "opacity") {
        p = transfer(r, std::min(*a, 1.0), 0, true);
      } else if (f.name == "brightness") {
        p = transfer(r, *a, 0, false);
      } else if (f.name == "contrast") {
        p = transfer(r, *a, 0.5 - 0.5 * *a, false);
      } else {
        return std::nullopt;
      }
    }
    chain.primitives.push_back(std::move(*p));
  }
  const bool empty = box.x1 < box.x0 || box.y1 < box.y0;
  if (empty) return std::nullopt;
  chain.region = Rect{box.x0 - grow_x, box.y0 - grow_y, box.x1 + grow_x, box.y1 + grow_y};
  for (FilterPrimitive& p : chain.primitives) p.subregion = chain.region;
  return chain;
}

}  // namespace svgscene
