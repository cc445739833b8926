// Bounds building blocks: stroke state, non-rendering and container tags, `use` bounds,
// non-scaling strokes, geometry boxes and save-layer bounds.
#include "render/render_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/paint_bounds.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "render/view_box.h"
#include "scene/boxes.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene {
namespace {

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

Rect unite(Rect a, const Rect& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  return Rect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
              std::max(a.y1, b.y1)};
}

// strtod on a copy (the text is short): the value and whether a number was read.
bool leading_number(const std::string& text, double& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin) return false;
  out = v;
  return true;
}

}  // namespace

bool isNonRenderingTag(std::string_view tag) {
  return is_non_rendering_name(tag) || tag == "flowroot";
}

bool is_text_like(std::string_view tag) {
  return tag == "text" || tag == "tspan" || tag == "textpath" || tag == "tref";
}

StrokeState strokeStateFor(const StrokeState& parent, const Node& node) {
  StrokeState s = parent;
  StyleDeclarations decls;
  if (const Attr* st = node.find("style"); st != nullptr && st->has_value &&
                                           (st->value.find("stroke") != std::string::npos ||
                                            st->value.find("marker") != std::string::npos))
    decls = parse_style_declarations(st->value);
  auto prop = [&](std::string_view name) { return style_property(decls, node, name); };

  if (const std::string* v = prop("stroke")) {
    const std::string t = trimmed_lower(*v);
    if (t != "inherit") s.has_stroke = !(t.empty() || t == "none");
  }
  if (const std::string* v = prop("stroke-width")) {
    const std::string t = trimmed_lower(*v);
    double w = parent.width;
    leading_number(t, w);
    const bool plain =
        !t.empty() && (std::isdigit(static_cast<unsigned char>(t.back())) || t.back() == '.');
    if (!plain && !ends_with(t, "px")) w *= 8;  // units such as em, %, pt or mm, conservatively
    if (w == 0 || (w > 0 && std::isfinite(w))) s.width = w;
  }
  if (const std::string* v = prop("stroke-miterlimit")) {
    double m = 0;
    if (leading_number(*v, m) && std::isfinite(m)) s.miter_limit = std::max(m, 1.0);
  }
  for (const char* name : {"marker", "marker-start", "marker-mid", "marker-end"}) {
    if (const std::string* v = prop(name)) {
      const std::string t = trimmed_lower(*v);
      if (!t.empty() && t != "none") s.has_markers = true;
    }
  }
  return s;
}

bool isBoundsContainer(const Node& node, std::string_view tag) {
  if (node.kind == ElementKind::g) return true;
  if (node.kind != ElementKind::unknown) return false;
  return !is_text_like(tag) && !isNonRenderingTag(tag);
}

BoundsResult useBoundsLocal(Ctx& ctx, const Node& use, const StrokeState& state, int depth) {
  BoundsResult r;
  if (depth >= 9) return BoundsResult{Rect{}, false};
  std::string ref = use.href();
  if (!ref.empty() && ref[0] == '#') ref.erase(0, 1);
  const Node* target = nullptr;
  if (!ref.empty() && ctx.id_map != nullptr) {
    auto it = ctx.id_map->find(ref);
    if (it != ctx.id_map->end()) target = it->second;
  }
  if (target == nullptr) return r;
  const double x = use.num("x", 0), y = use.num("y", 0);
  const bool viewport = target->kind == ElementKind::svg ||
                        (target->kind == ElementKind::unknown &&
                         lowercase_copy(std::string(localName(target->tag))) == "symbol");
  if (!viewport) {
    const BoundsResult t = node_paint_bounds(ctx, *target, state, depth + 1);
    if (!t.bounded) return t;
    if (t.rect.empty()) return r;
    r.rect = mapped_bounds(t.rect, Mat3{1, 0, 0, 1, x, y}.mul(local_transform(*target)));
    return r;
  }
  double w = use.num("width", 0);
  if (!(w > 0)) w = target->num("width", 0);
  double h = use.num("height", 0);
  if (!(h > 0)) h = target->num("height", 0);
  const std::string overflow = trimmed_lower(target->attr("overflow"));
  if (overflow != "visible" && overflow != "auto" && w > 0 && h > 0) {
    r.rect = Rect{x, y, x + w, y + h};
    return r;
  }
  Mat3 M;
  double vb[4];
  if (w > 0 && h > 0 && read_view_box(target->attr("viewBox"), vb))
    M = view_box_matrix(vb, w, h, parse_preserve_aspect_ratio(target->attr("preserveAspectRatio")));
  const Mat3 place = Mat3{1, 0, 0, 1, x, y}.mul(M);
  const StrokeState ts = strokeStateFor(state, *target);
  for (const Node& c : target->children) {
    if (!c.is_element()) continue;
    const BoundsResult cb = node_paint_bounds(ctx, c, ts, depth + 1);
    if (!cb.bounded) return cb;
    if (cb.rect.empty()) continue;
    r.rect = unite(r.rect, mapped_bounds(cb.rect, place.mul(local_transform(c))));
  }
  return r;
}

bool hasNonScalingStroke(const Node& node) {
  std::string v;
  bool found = false;
  if (const Attr* st = node.find("style");
      st != nullptr && st->has_value && st->value.find("vector-effect") != std::string::npos) {
    const StyleDeclarations decls = parse_style_declarations(st->value);
    auto it = decls.find("vector-effect");
    if (it != decls.end()) {
      v = it->second;
      found = true;
    }
  }
  if (!found) v = node.attr("vector-effect");
  return lowercase_copy(v).find("non-scaling-stroke") != std::string::npos;
}

GeometryBounds geometryBoundsLocal(Ctx& ctx, const Node& node) {
  if (ctx.geometry_bounds != nullptr && node.nid != 0) {
    auto it = ctx.geometry_bounds->find(node.nid);
    if (it != ctx.geometry_bounds->end()) return it->second;
  }
  GeometryBounds g;
  if (is_basic_shape_kind(node.kind)) {
    g.box = node_geometry(node).bbox();
    g.valid = true;
  } else if (node.kind == ElementKind::text) {
    g.is_text = true;
    Rect box;
    if (ctx.root != nullptr && text_local_box(*ctx.root, node, box) && !box.empty()) {
      const double grow = std::max((box.y1 - box.y0) / 2, 2.0);
      g.box = Rect{box.x0 - grow, box.y0 - grow, box.x1 + grow, box.y1 + grow};
      g.valid = true;
    }
  } else if (node.kind == ElementKind::image) {
    g.valid = true;
    const double w = node.num("width", 0), h = node.num("height", 0);
    if (w > 0 && h > 0) {
      const double x = node.num("x", 0), y = node.num("y", 0);
      g.box = Rect{x, y, x + w, y + h};
    }
  }
  if (ctx.geometry_bounds != nullptr && node.nid != 0) (*ctx.geometry_bounds)[node.nid] = g;
  return g;
}

const Rect* layerBounds(Ctx& ctx, const Node& node, const ComputedStyle& style, Rect& out) {
  BoundsResult b;
  bool cached = false;
  if (ctx.paint_bounds != nullptr && node.nid != 0) {
    auto it = ctx.paint_bounds->find(node.nid);
    if (it != ctx.paint_bounds->end()) {
      b = it->second;
      cached = true;
    }
  }
  if (!cached) b = node_paint_bounds(ctx, node, stroke_facts_of(style), 0);
  if (!b.bounded || b.rect.empty()) return nullptr;
  out = Rect{static_cast<float>(b.rect.x0 - 1), static_cast<float>(b.rect.y0 - 1),
             static_cast<float>(b.rect.x1 + 1), static_cast<float>(b.rect.y1 + 1)};
  if (std::isnan(out.x0) || std::isnan(out.y0) || std::isnan(out.x1) || std::isnan(out.y1))
    return nullptr;
  return &out;
}

}  // namespace svgscene
