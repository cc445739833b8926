#include "document/appearance/length_normalize.h"

#include <cctype>
#include <cmath>

#include "scene/writer.h"

namespace svgscene {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;

constexpr LengthAttr kBoxAttrs[] = {{"x", LengthAxis::horizontal},
                                    {"y", LengthAxis::vertical},
                                    {"width", LengthAxis::horizontal},
                                    {"height", LengthAxis::vertical}};
constexpr LengthAttr kRectAttrs[] = {
    {"x", LengthAxis::horizontal},     {"y", LengthAxis::vertical},
    {"width", LengthAxis::horizontal}, {"height", LengthAxis::vertical},
    {"rx", LengthAxis::horizontal},    {"ry", LengthAxis::vertical}};
constexpr LengthAttr kCircleAttrs[] = {
    {"cx", LengthAxis::horizontal}, {"cy", LengthAxis::vertical}, {"r", LengthAxis::diagonal}};
constexpr LengthAttr kEllipseAttrs[] = {{"cx", LengthAxis::horizontal},
                                        {"cy", LengthAxis::vertical},
                                        {"rx", LengthAxis::horizontal},
                                        {"ry", LengthAxis::vertical}};
constexpr LengthAttr kLineAttrs[] = {{"x1", LengthAxis::horizontal},
                                     {"x2", LengthAxis::horizontal},
                                     {"y1", LengthAxis::vertical},
                                     {"y2", LengthAxis::vertical}};
constexpr LengthAttr kTextAttrs[] = {{"x", LengthAxis::horizontal},
                                     {"y", LengthAxis::vertical},
                                     {"dx", LengthAxis::horizontal},
                                     {"dy", LengthAxis::vertical}};

struct UnitFactor {
  const char* unit;
  double factor;
};

constexpr UnitFactor kUserUnits[] = {
    {"px", 1.0},
    {"pt", 1.3333333333333333},
    {"pc", 16.0},
    {"in", 96.0},
    {"cm", 37.79527559055118},
    {"mm", 3.7795275590551185},
    {"q", 0.9448818897637796},
};

constexpr UnitFactor kPoints[] = {
    {"pt", 1.0},
    {"pc", 12.0},
    {"in", 72.0},
    {"cm", 28.346456692913385},
    {"mm", 2.834645669291339},
    {"q", 0.7086614173228347},
};

bool is_c_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::optional<double> factor_of(const UnitFactor* table, std::size_t n, std::string_view unit) {
  for (std::size_t i = 0; i < n; ++i)
    if (unit == table[i].unit) return table[i].factor;
  return std::nullopt;
}

// Six decimals, halves away from zero. A value too large to scale keeps all its digits (it has
// no fraction to round), so the rounding never turns a finite length into an infinite one.
double round6(double v) {
  const double scaled = v * 1e6;
  if (!std::isfinite(scaled)) return v;
  return std::round(scaled) / 1e6;
}

// Subtrees whose lengths are relative to something else than the viewport (a bounding box, a
// referencing element), which the pass must not resolve.
bool skips_subtree(const Node& n) {
  switch (n.kind) {
    case ElementKind::linearGradient:
    case ElementKind::radialGradient:
    case ElementKind::pattern:
    case ElementKind::clipPath:
    case ElementKind::filter:
    case ElementKind::meshgradient:
    case ElementKind::meshrow:
    case ElementKind::meshpatch:
    case ElementKind::fe:
      return true;
    default:
      break;
  }
  const std::string_view local = localName(n.tag);
  return local == "mask" || local == "marker";
}

struct ViewBox {
  double width = 0, height = 0;
};

std::optional<ViewBox> usable_view_box(const Node& n) {
  std::string text = n.attr("viewBox");
  if (text.empty()) text = n.attr("viewbox");
  double v[4];
  std::string_view rest = text;
  for (int i = 0; i < 4; ++i) {
    while (!rest.empty() && (is_c_space(rest.front()) || rest.front() == ','))
      rest.remove_prefix(1);
    const std::size_t used = read_c_double(rest, v[i]);
    if (used == 0 || !std::isfinite(v[i])) return std::nullopt;
    rest.remove_prefix(used);
  }
  if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
  return ViewBox{v[2], v[3]};
}

}  // namespace

std::span<const LengthAttr> length_attrs_of(const Node& node) {
  if (!node.is_element()) return {};
  switch (node.kind) {
    case ElementKind::svg:
    case ElementKind::image:
    case ElementKind::use:
      return kBoxAttrs;
    case ElementKind::rect:
      return kRectAttrs;
    case ElementKind::circle:
      return kCircleAttrs;
    case ElementKind::ellipse:
      return kEllipseAttrs;
    case ElementKind::line:
      return kLineAttrs;
    case ElementKind::text:
    case ElementKind::tspan:
      return kTextAttrs;
    default:
      break;
  }
  if (localName(node.tag) == "foreignObject") return kBoxAttrs;
  return {};
}

std::optional<SplitLength> split_length_unit(std::string_view value) {
  while (!value.empty() && is_c_space(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_c_space(value.back())) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  SplitLength out;
  const std::size_t used = read_c_double(value, out.number);
  if (used == 0 || !std::isfinite(out.number)) return std::nullopt;
  std::string_view unit = value.substr(used);
  while (!unit.empty() && is_c_space(unit.front())) unit.remove_prefix(1);
  out.unit.reserve(unit.size());
  for (char c : unit) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c != '%' && !std::isalpha(u)) return std::nullopt;
    out.unit.push_back(static_cast<char>(std::tolower(u)));
  }
  return out;
}

std::optional<double> length_to_user_units(std::string_view unit, LengthAxis axis,
                                           const LengthViewport& viewport, double number) {
  double v;
  if (unit.empty()) {
    v = number;
  } else if (unit == "%") {
    if (!viewport.valid) return std::nullopt;
    double measure = viewport.width;
    if (axis == LengthAxis::vertical) measure = viewport.height;
    if (axis == LengthAxis::diagonal)
      measure =
          std::sqrt(viewport.width * viewport.width + viewport.height * viewport.height) / kSqrt2;
    v = number * 0.01 * measure;
  } else if (auto f = factor_of(kUserUnits, std::size(kUserUnits), unit)) {
    v = number * *f;
  } else {
    return std::nullopt;
  }
  // 1e308in overflows: such a length stays as written rather than becoming a wrong number.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> viewport_length(const Node& node, std::string_view name, LengthAxis axis,
                                      const LengthViewport& parent) {
  const Attr* a = node.find(name);
  if (!a || !a->has_value) return std::nullopt;
  auto split = split_length_unit(a->value);
  if (!split) return std::nullopt;
  return length_to_user_units(split->unit, axis, parent, split->number);
}

void collect_length_edits(const Node& start, LengthViewport viewport,
                          std::vector<LengthEdit>& edits) {
  struct Item {
    const Node* node;
    LengthViewport viewport;  // the parent's
  };
  std::vector<Item> stack{{&start, viewport}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const Node& n = *item.node;
    LengthViewport inner = item.viewport;
    if (n.is_element()) {
      if (skips_subtree(n)) continue;
      for (const LengthAttr& la : length_attrs_of(n)) {
        const Attr* a = n.find(la.name);
        if (!a || !a->has_value) continue;
        auto split = split_length_unit(a->value);
        if (!split || split->unit.empty()) continue;
        auto user = length_to_user_units(split->unit, la.axis, item.viewport, split->number);
        if (!user) continue;
        edits.push_back({n.nid, la.name, format_js_number(round6(*user))});
      }
      if (n.kind == ElementKind::svg || localName(n.tag) == "symbol") {
        inner = LengthViewport{};
        if (auto vb = usable_view_box(n)) {
          inner = LengthViewport{vb->width, vb->height, true};
        } else {
          auto w = viewport_length(n, "width", LengthAxis::horizontal, item.viewport);
          auto h = viewport_length(n, "height", LengthAxis::vertical, item.viewport);
          if (w && h && *w > 0 && *h > 0) inner = LengthViewport{*w, *h, true};
        }
      }
    }
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
      stack.push_back({&*it, inner});
  }
}

int tx_normalize_lengths(Transaction& tx, const Scene& scene) {
  std::vector<LengthEdit> edits;
  const Node& root = scene.root();
  collect_length_edits(root, LengthViewport{}, edits);

  const Node* outer = nullptr;
  for (const Node& c : root.children)
    if (c.is_element() && c.kind == ElementKind::svg) {
      outer = &c;
      break;
    }
  if (outer) {
    if (auto vb = usable_view_box(*outer)) {
      const std::pair<const char*, double> sides[] = {{"width", vb->width}, {"height", vb->height}};
      for (const auto& [name, box] : sides) {
        const Attr* a = outer->find(name);
        if (!a || !a->has_value) continue;
        auto split = split_length_unit(a->value);
        if (!split) continue;
        auto f = factor_of(kPoints, std::size(kPoints), split->unit);
        if (!f) continue;
        double t = split->number * *f;
        if (!(t > 0) || !std::isfinite(t)) continue;
        if (std::fabs(t - box) <= 0.02) t = box;
        // A plain copy: clang 14 cannot capture a structured binding.
        const char* side = name;
        std::erase_if(edits,
                      [&](const LengthEdit& e) { return e.nid == outer->nid && e.name == side; });
        edits.push_back({outer->nid, name, format_js_number(round6(t))});
      }
    }
  }

  for (const LengthEdit& e : edits) tx.set_attr(e.nid, e.name, e.value);
  return static_cast<int>(edits.size());
}

}  // namespace svgscene
