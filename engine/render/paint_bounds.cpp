// The paint bounds of one node, following the tree: groups unite their children, strokes grow
// geometry boxes, clips cut them, filters replace them.
#include "render/paint_bounds.h"

#include <algorithm>
#include <cmath>

#include "render/clip_mask.h"
#include "render/compositing.h"
#include "render/filter_layer.h"
#include "render/mesh_paint_servers.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "scene/boxes.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene {
namespace {

// Nesting of groups the computation follows before it answers unbounded (no deep recursion).
constexpr int kMaxBoundsNesting = 256;
constexpr int kMaxChildrenInUse = 4096;

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

Rect grown(Rect r, double d) {
  if (r.empty() || !(d > 0)) return r;
  return Rect{r.x0 - d, r.y0 - d, r.x1 + d, r.y1 + d};
}

Rect unite(Rect a, const Rect& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  return Rect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
              std::max(a.y1, b.y1)};
}

BoundsResult compute(Ctx& ctx, const Node& node, const StrokeState& inherited, int depth,
                     int level);

BoundsResult lookup_or_compute(Ctx& ctx, const Node& node, const StrokeState& inherited, int depth,
                               int level) {
  const bool cacheable = depth == 0 && node.nid != 0 && ctx.paint_bounds != nullptr;
  if (cacheable) {
    auto it = ctx.paint_bounds->find(node.nid);
    if (it != ctx.paint_bounds->end()) return it->second;
  }
  const BoundsResult r = compute(ctx, node, inherited, depth, level);
  if (cacheable && node.is_element()) (*ctx.paint_bounds)[node.nid] = r;
  return r;
}

BoundsResult compute(Ctx& ctx, const Node& node, const StrokeState& inherited, int depth,
                     int level) {
  BoundsResult r;
  if (!node.is_element()) return r;
  if (level > kMaxBoundsNesting) return BoundsResult{Rect{}, false};
  if (node_display_none(node) || node_is_guides_layer(node)) return r;
  // Mesh gradients are paint servers too: they have no bounds of their own.
  if (is_non_rendering_kind(node.kind) || is_mesh_kind(node.kind)) return r;
  const std::string tag = lowercase_copy(std::string(localName(node.tag)));
  if (node.kind == ElementKind::unknown && isNonRenderingTag(tag)) return r;
  {
    const std::string blend = trimmed_lower(node.attr("data-fnwa-blend"));
    for (const char* m : {"src", "clear", "src-in", "dst-in", "src-out", "dst-atop", "modulate"})
      if (blend == m) return BoundsResult{Rect{}, false};
  }
  const StrokeState state = strokeStateFor(inherited, node);

  Rect filter_region;
  switch (filterRegionLocal(ctx, node, filter_region)) {
    case 1:
      return BoundsResult{filter_region, true};
    case 2:
      return BoundsResult{Rect{}, false};
    default:
      break;
  }

  const bool shape = is_basic_shape_kind(node.kind);
  const bool container = isBoundsContainer(node, tag);
  bool has_clip = false;
  Rect clip;
  if (node.kind == ElementKind::svg || shape || node.kind == ElementKind::image || container) {
    Rect c;
    if (clipRegionLocal(ctx, node, c)) {
      if (shape || node.kind == ElementKind::image) {
        has_clip = true;
        clip = c;
      } else {
        return BoundsResult{c, true};
      }
    }
  }

  if (node.kind == ElementKind::svg) {
    const double w = node.num("width", 0), h = node.num("height", 0);
    if (w > 0 && h > 0) {
      const double x = node.num("x", 0), y = node.num("y", 0);
      r.rect = Rect{x, y, x + w, y + h};
    } else {
      r.bounded = false;
    }
  } else if (shape || node.kind == ElementKind::text) {
    if (hasNonScalingStroke(node) || (shape && state.has_markers))
      return BoundsResult{Rect{}, false};
    const GeometryBounds g = geometryBoundsLocal(ctx, node);
    r.rect = g.box;
    r.bounded = g.valid;
    if (state.has_stroke && state.width > 0)
      r.rect = grown(r.rect,
                     state.width * std::max(state.miter_limit * 0.5, stroke_align_fraction(node)));
  } else if (node.kind == ElementKind::tspan) {
    return r;
  } else if (node.kind == ElementKind::image) {
    r.rect = geometryBoundsLocal(ctx, node).box;
  } else if (node.kind == ElementKind::use) {
    return useBoundsLocal(ctx, node, state, depth);
  } else if (container) {
    int children = 0;
    for (const Node& c : node.children) {
      if (!c.is_element()) continue;
      if (depth > 0 && ++children > kMaxChildrenInUse) return BoundsResult{Rect{}, false};
      const BoundsResult cb = lookup_or_compute(ctx, c, state, depth, level + 1);
      if (!cb.bounded) return cb;
      if (!cb.rect.empty()) r.rect = unite(r.rect, mapped_bounds(cb.rect, local_transform(c)));
    }
  } else {
    r.bounded = false;
  }

  if (has_clip) {
    if (r.rect.empty() || clip.empty()) {
      r.rect = Rect{};
    } else {
      r.rect = Rect{std::max(r.rect.x0, clip.x0), std::max(r.rect.y0, clip.y0),
                    std::min(r.rect.x1, clip.x1), std::min(r.rect.y1, clip.y1)};
    }
  }
  return r;
}

}  // namespace

StrokeState stroke_facts_of(const ComputedStyle& style) {
  StrokeState s;
  s.has_stroke = !style.strokeNone && style.strokeWidth > 0;
  s.width = style.strokeWidth;
  s.miter_limit = style.miterLimit;
  s.has_markers =
      !style.markerStart.empty() || !style.markerMid.empty() || !style.markerEnd.empty();
  return s;
}

BoundsResult node_paint_bounds(Ctx& ctx, const Node& node, const StrokeState& inherited,
                               int depth) {
  return lookup_or_compute(ctx, node, inherited, depth, 0);
}

}  // namespace svgscene
