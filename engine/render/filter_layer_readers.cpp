#include "render/filter_layer_readers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/style_values.h"

namespace svgscene {

LengthValue lengthAttr(const Node& element, std::string_view name) {
  LengthValue v;
  const Attr* a = element.find(name);
  if (!a || !a->has_value) return v;
  v.present = true;
  const std::string t = trim_whitespace(a->value);
  v.percentage = ends_with(t, "%");
  v.number = parse_number(t, 0);
  return v;
}

std::uint32_t colorAttr(const Node& element, std::string_view name, std::uint32_t fallback) {
  const Attr* a = element.find(name);
  if (!a || !a->has_value) return fallback;
  const std::string t = trim_whitespace(a->value);
  std::uint32_t c = fallback;
  if (!t.empty() && parse_css_color(t, c)) return c;
  return fallback;
}

SkslEffect effectSettings(const Node& filter) {
  SkslEffect e;
  const std::string kind = lowercase_copy(trim_whitespace(filter.attr("data-fnwa-sksl")));
  if (kind.empty()) return e;
  if (kind == "duotone") {
    e.kind = 1;
  } else if (kind == "grain") {
    e.kind = 2;
  } else if (kind == "halftone") {
    e.kind = 3;
  } else {
    e.invalid = true;
    return e;
  }
  e.shadow = colorAttr(filter, "data-fnwa-sksl-shadow", e.shadow);
  e.highlight = colorAttr(filter, "data-fnwa-sksl-highlight", e.highlight);
  e.ink = colorAttr(filter, "data-fnwa-sksl-ink", e.ink);
  const double amount = parse_number(filter.attr("data-fnwa-sksl-amount"), 0.35);
  e.amount = std::isnan(amount) ? 0.35 : std::clamp(amount, 0.0, 1.0);
  e.seed = parse_number(filter.attr("data-fnwa-sksl-seed"), 0);
  const double cell = parse_number(filter.attr("data-fnwa-sksl-cell"), 6);
  e.cell = std::isnan(cell) ? 6 : std::max(1.0, cell);
  e.angle = parse_number(filter.attr("data-fnwa-sksl-angle"), 45);
  return e;
}

}  // namespace svgscene
