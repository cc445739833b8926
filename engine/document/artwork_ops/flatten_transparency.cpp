#include "artwork_ops/flatten_transparency.h"

#include <algorithm>
#include <map>
#include <optional>

#include "artwork_ops/style_props.h"
#include "document/document_element.h"
#include "scene/style_decl.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

constexpr double kOpaque = 0.999999999;
constexpr double kInvisible = 1e-9;

bool is_left_alone(const Node& e, std::string_view local) {
  static constexpr std::string_view kSkipped[] = {
      "defs",    "mask",     "marker",         "symbol",         "filter",
      "pattern", "clipPath", "linearGradient", "radialGradient", "meshgradient",
      "title",   "desc",     "metadata",       "style",          "script"};
  if (e.tag == "sodipodi:namedview") return true;
  return std::find(std::begin(kSkipped), std::end(kSkipped), local) != std::end(kSkipped);
}

bool is_painted_shape(std::string_view local) {
  return local == "path" || local == "rect" || local == "circle" || local == "ellipse" ||
         local == "line" || local == "polyline" || local == "polygon" || local == "text" ||
         local == "tspan" || local == "textPath";
}

bool is_opaque_content(std::string_view local) {
  return local == "use" || local == "image" || local == "video" || local == "foreignObject";
}

double opacity_value(const std::string& text) {
  double v = 1;
  return read_leading_number(text, v) ? v : 1;
}

// The four inherited paint properties as met so far going down the tree.
struct Inherited {
  std::string fill;
  std::string fill_opacity;
  std::string stroke;
  std::string stroke_opacity;

  // Fills what is still empty from the element's own declarations; whether any was.
  bool take_from(const Node& e) {
    bool took = false;
    const auto take = [&](std::string& slot, std::string_view name) {
      if (!slot.empty()) return;
      slot = read_style_or_attr_trimmed(e, name).value;
      took = took || !slot.empty();
    };
    take(fill, "fill");
    take(fill_opacity, "fill-opacity");
    take(stroke, "stroke");
    take(stroke_opacity, "stroke-opacity");
    return took;
  }
  // The element's own declarations, the rest from this.
  Inherited below(const Node& e) const {
    Inherited out;
    out.take_from(e);
    const auto keep = [](std::string& slot, const std::string& up) {
      if (slot.empty()) slot = up;
    };
    keep(out.fill, fill);
    keep(out.fill_opacity, fill_opacity);
    keep(out.stroke, stroke);
    keep(out.stroke_opacity, stroke_opacity);
    return out;
  }
};

bool declares_paint(const Node& e) {
  Inherited probe;
  return probe.take_from(e);
}

struct Walk {
  const RGB* background;
  std::vector<FlattenEdit> edits;
  std::int32_t paints = 0;
};

// One paint of a shape; false when the object cannot be flattened.
bool flatten_paint(Walk& w, const Node& e, const std::string& paint, const std::string& opacity,
                   double accumulated, const char* paint_name, const char* opacity_name) {
  if (paint.empty() || trim_lower(paint) == "none") return true;
  const double own = std::clamp(opacity_value(opacity), 0.0, 1.0);
  const double x = own * accumulated;
  if (x >= kOpaque) return true;
  if (x <= kInvisible) {
    // Hidden by the opacities that this command sets to "1": it would show uncomposited.
    return own <= kInvisible;
  }
  const std::optional<RGB> color = parse_paint(paint);
  if (!color) return false;
  const RGB& bg = *w.background;
  const RGB mixed{x * color->r + (1 - x) * bg.r, x * color->g + (1 - x) * bg.g,
                  x * color->b + (1 - x) * bg.b};
  w.edits.push_back(
      {e.nid, paint_name, rgb_to_hex(mixed), read_style_or_attr(e, paint_name).from_style});
  w.edits.push_back({e.nid, opacity_name, "1", read_style_or_attr(e, opacity_name).from_style});
  ++w.paints;
  return true;
}

bool flatten_walk(Walk& w, const Node& top, const Inherited& above) {
  // Frames name their inherited paints by index: a new entry only where an element declares one,
  // so a deep chain of plain groups copies no texts.
  std::vector<Inherited> inherited{above};
  struct Frame {
    const Node* node;
    double accumulated;
    std::size_t inherited;  // what the node's parent passes on
  };
  std::vector<Frame> stack{{&top, 1.0, 0}};
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    const Node& e = *f.node;
    if (!e.is_element()) continue;
    const std::string_view local = localName(e.tag);
    if (is_left_alone(e, local)) continue;
    // An element without attributes (most groups of a deep chain) declares nothing.
    const bool declares = !e.attrs.empty();
    double a = f.accumulated;
    if (declares) {
      const StyleOrAttr declared = read_style_or_attr_trimmed(e, "opacity");
      const double p = std::clamp(opacity_value(declared.value), 0.0, 1.0);
      if (!declared.value.empty() && p < kOpaque) {
        w.edits.push_back({e.nid, "opacity", "1", declared.from_style});
      }
      a *= p;
    }
    if (is_opaque_content(local)) {
      if (a < kOpaque) return false;
      continue;
    }
    std::size_t here = f.inherited;
    if (declares && declares_paint(e)) {
      inherited.push_back(inherited[f.inherited].below(e));
      here = inherited.size() - 1;
    }
    if (is_painted_shape(local)) {
      const Inherited& paints = inherited[here];
      const std::string fill = paints.fill.empty() ? "#000000" : paints.fill;
      const std::string fill_opacity = paints.fill_opacity.empty() ? "1" : paints.fill_opacity;
      const std::string stroke = paints.stroke.empty() ? "none" : paints.stroke;
      const std::string stroke_opacity =
          paints.stroke_opacity.empty() ? "1" : paints.stroke_opacity;
      if (!flatten_paint(w, e, fill, fill_opacity, a, "fill", "fill-opacity")) return false;
      if (!flatten_paint(w, e, stroke, stroke_opacity, a, "stroke", "stroke-opacity")) {
        return false;
      }
    }
    for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) {
      if (it->is_element()) stack.push_back({&*it, a, here});
    }
  }
  return true;
}

}  // namespace

double own_opacity(const Node& element) {
  return std::clamp(opacity_value(read_style_or_attr_trimmed(element, "opacity").value), 0.0, 1.0);
}

bool collect_flatten_edits(const Scene& scene, std::uint64_t nid, const RGB& background,
                           std::vector<FlattenEdit>& edits, std::int32_t& paints) {
  const Node* o = scene.find(nid);
  if (!o || !o->is_element()) return false;
  // The ancestors: none may be transparent, and they pass their paints down.
  std::vector<const Node*> chain;
  for (const Node* up = scene.parent_of(nid); up; up = scene.parent_of(up->nid)) {
    if (up->is_element()) {
      if (own_opacity(*up) < kOpaque) return false;
      chain.push_back(up);
    }
    if (up->nid == 0 || up == &scene.root()) break;
  }
  Inherited above;
  for (const Node* up : chain) above.take_from(*up);  // nearest first
  Walk w{&background, {}, 0};
  if (!flatten_walk(w, *o, above) || w.paints == 0) return false;
  edits.insert(edits.end(), w.edits.begin(), w.edits.end());
  paints = w.paints;
  return true;
}

bool can_flatten_element(const Scene& scene, std::uint64_t nid) {
  std::vector<FlattenEdit> edits;
  std::int32_t paints = 0;
  return collect_flatten_edits(scene, nid, RGB{255, 255, 255}, edits, paints);
}

bool can_flatten_transparency(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  for (std::uint64_t nid : nids) {
    if (can_flatten_element(scene, nid)) return true;
  }
  return false;
}

FlattenResult flatten_transparency(Scene& scene, const std::vector<std::uint64_t>& nids,
                                   std::string_view background) {
  FlattenResult result;
  if (nids.empty()) return result;
  const RGB bg = parse_paint(background).value_or(RGB{255, 255, 255});
  std::vector<FlattenEdit> edits;
  std::int32_t flattened = 0;
  std::int32_t paints = 0;
  for (std::uint64_t nid : sort_by_document_order(scene, nids)) {
    std::int32_t n = 0;
    if (collect_flatten_edits(scene, nid, bg, edits, n)) {
      ++flattened;
      paints += n;
    }
  }
  if (edits.empty()) return result;

  Transaction tx = scene.begin(result.label);
  std::map<std::uint64_t, std::string> pending_styles;
  for (const FlattenEdit& e : edits) {
    if (!e.in_style) {
      tx.set_attr(e.nid, e.name, e.value);
      continue;
    }
    auto it = pending_styles.find(e.nid);
    if (it == pending_styles.end()) {
      const Node* n = scene.find(e.nid);
      if (!n) continue;
      it = pending_styles.emplace(e.nid, n->attr("style")).first;
    }
    it->second = style_with_property(it->second, e.name, e.value);
  }
  for (const auto& [nid, style] : pending_styles) tx.set_attr(nid, "style", style);
  if (!commit_if_changed(scene, tx)) return result;
  result.committed = true;
  result.flattened = flattened;
  result.paints = paints;
  return result;
}

}  // namespace svgscene
