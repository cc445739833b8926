// The filter layer over offscreen pixels, and the filter region for bounds.
#include "render/filter_layer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "canvas/offscreen_layer.h"
#include "render/compositing.h"
#include "render/css_filter_functions.h"
#include "render/filter_reader.h"
#include "render/style_values.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene {
namespace {

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

// The `filter` element a node's `filter` names; `named` tells whether the value names anything.
const Node* filter_of(const Ctx& ctx, const Node& node, bool& named) {
  named = false;
  const std::optional<std::string_view> a = style_property(node, "filter");
  if (!a) return nullptr;
  const std::string v = trimmed_lower(*a);
  if (v.empty() || v == "none") return nullptr;
  named = true;
  const std::string id = read_paint(trim_whitespace(*a)).server_id;
  if (id.empty() || ctx.id_map == nullptr) return nullptr;
  auto it = ctx.id_map->find(id);
  if (it == ctx.id_map->end() || it->second->kind != ElementKind::filter) return nullptr;
  return it->second;
}

std::uint32_t parse_css_color_or(std::optional<std::string_view> text, std::uint32_t fallback) {
  std::uint32_t out = fallback;
  if (text) parse_css_color(*text, out);
  return out;
}

const std::unordered_set<std::string>& known_primitives() {
  static const std::unordered_set<std::string> set{"fegaussianblur",
                                                   "feoffset",
                                                   "feflood",
                                                   "fecolormatrix",
                                                   "feblend",
                                                   "fecomposite",
                                                   "femerge",
                                                   "fecomponenttransfer",
                                                   "fetile",
                                                   "feconvolvematrix",
                                                   "fedropshadow",
                                                   "femorphology",
                                                   "fedisplacementmap",
                                                   "feturbulence",
                                                   "fediffuselighting",
                                                   "fespecularlighting"};
  return set;
}

bool finite_rect(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

PixelRect covering(const Rect& r) { return pixel_rect_covering(r.x0, r.y0, r.x1, r.y1); }

}  // namespace

Rect regionFromUnits(const LengthValue& x, const LengthValue& y, const LengthValue& width,
                     const LengthValue& height, bool bbox_units, const Rect& box,
                     double viewport_width, double viewport_height) {
  auto value = [&](const LengthValue& l, double extent) {
    if (!l.percentage) return l.number;
    return bbox_units ? l.number / 100 : l.number / 100 * extent;
  };
  const double vx = value(x, viewport_width), vy = value(y, viewport_height);
  const double vw = value(width, viewport_width), vh = value(height, viewport_height);
  Rect r;
  if (!bbox_units) {
    r = Rect{vx, vy, vx + vw, vy + vh};
  } else {
    const bool empty = box.x1 < box.x0 || box.y1 < box.y0;
    const double w = empty ? 0 : box.x1 - box.x0, h = empty ? 0 : box.y1 - box.y0;
    r.x0 = box.x0 + vx * w;
    r.y0 = box.y0 + vy * h;
    r.x1 = r.x0 + vw * w;
    r.y1 = r.y0 + vh * h;
  }
  return Rect{saturate_float(r.x0), saturate_float(r.y0), saturate_float(r.x1),
              saturate_float(r.y1)};
}

bool applyFilter(Ctx& ctx, const Node& node, const Rect& box) {
  if (ctx.display_quality == 0 || ctx.canvas == nullptr) return false;
  bool named = false;
  const Node* filter = filter_of(ctx, node, named);
  if (!named) return false;
  std::optional<FilterChain> functions;
  if (filter == nullptr) {
    // Not a reference to a filter element: a list of CSS filter functions, or nothing usable
    // (a missing reference draws the node unfiltered).
    const std::uint32_t color = parse_css_color_or(style_property(node, "color"), 0xFF000000u);
    functions = css_filter_chain(style_property(node, "filter").value_or(""), box, color);
    if (!functions) {
      note_render_event(*ctx.stats, "filter-unresolved");
      return false;
    }
  }
  const IdMap* ids = ctx.id_map;
  const FilterIdLookup lookup = [ids](std::string_view id) -> const Node* {
    if (ids == nullptr) return nullptr;
    auto it = ids->find(std::string(id));
    return it == ids->end() ? nullptr : it->second;
  };
  FilterChain chain =
      functions ? std::move(*functions)
                : buildFilterChain(*filter, box, ctx.viewport_width, ctx.viewport_height, lookup);
  if (chain.partly_unsupported) note_render_event(*ctx.stats, "filter-primitive");
  // A filter in error, or one without primitives, leaves nothing of the node to draw.
  const bool swallowed = chain.in_error || !chain.has_output();

  // The filter runs in an axis-aligned pixel space of the node's coordinates: the device's own
  // pixels when the canvas neither rotates nor mirrors, else the canvas's scale along each axis.
  const Mat3 T = ctx.canvas->total_matrix();
  Mat3 T_inv;
  if (!invert_matrix(T, T_inv)) return false;
  FilterSpace space;
  if (T.b == 0 && T.c == 0 && T.a > 0 && T.d > 0) {
    space = FilterSpace{T.a, T.d, T.e, T.f};
  } else {
    space = FilterSpace{std::hypot(T.a, T.b), std::hypot(T.c, T.d), 0, 0};
  }
  Mat3 F{space.sx, 0, 0, space.sy, space.tx, space.ty};
  const Rect& region = chain.region;
  if (region.empty() || !finite_rect(region)) {
    // Nothing of the node shows: swallow its drawing.
    space = FilterSpace{};
    F = Mat3{};
  }
  PixelRect visible = covering(map_rect(F, region));
  const Rect device_limit = visible_device_rect(ctx);
  if (!device_limit.empty())
    visible = visible.intersect(covering(map_rect(F.mul(T_inv), device_limit)));
  if (!device_limit.empty() && visible.area() > kMaxOffscreenPixels) {
    // Not expected once clipped to the view; keep the work bounded all the same.
    visible = PixelRect{};
  } else if (visible.area() > kMaxOffscreenPixels) {
    const double k = std::sqrt(static_cast<double>(kMaxOffscreenPixels) / visible.area());
    space = FilterSpace{space.sx * k, space.sy * k, space.tx * k, space.ty * k};
    F = Mat3{space.sx, 0, 0, space.sy, space.tx, space.ty};
    visible = covering(map_rect(F, region));
  }
  FilterPlan plan;
  if (!visible.empty() && !swallowed) plan = plan_filter_chain(chain, space, visible);
  OffscreenGeometry g;
  const bool discard = swallowed || !plan.ok || plan.working.empty();
  if (discard) {
    g = OffscreenGeometry{Mat3{}, 1, 1};
  } else {
    g.to_pixels = Mat3{1,
                       0,
                       0,
                       1,
                       -static_cast<double>(plan.working.x0),
                       -static_cast<double>(plan.working.y0)}
                      .mul(F)
                      .mul(T_inv);
    g.width = plan.working.width();
    g.height = plan.working.height();
  }
  std::shared_ptr<OffscreenCanvas> layer = OffscreenCanvas::make(ctx, g);
  if (!layer) return false;
  ctx.offscreen_layers.erase(
      std::remove_if(ctx.offscreen_layers.begin(), ctx.offscreen_layers.end(),
                     [](const std::shared_ptr<Canvas>& c) {
                       return static_cast<const OffscreenCanvas*>(c.get())->finished();
                     }),
      ctx.offscreen_layers.end());
  layer->install();
  if (discard) {
    ctx.canvas->clip_rect(Rect{}, false);
  } else {
    const Rect clip = region;
    layer->on_finish = [chain = std::move(chain), space, plan, clip](OffscreenCanvas& c) {
      std::optional<FilterImage> src = FilterImage::make(c.geometry().width, c.geometry().height);
      if (!src) return;
      src->copy_from(cairo_image_surface_get_data(c.surface()),
                     cairo_image_surface_get_stride(c.surface()));
      const FilterRunResult run = run_filter_chain(chain, space, plan, *src);
      const FilterImage* out = nullptr;
      if (run.status == FilterRunStatus::filtered)
        out = &run.image;
      else if (run.status == FilterRunStatus::unfiltered)
        out = &*src;
      if (out == nullptr || out->width() != c.geometry().width ||
          out->height() != c.geometry().height)
        return;
      CairoSurface img = make_image_surface(out->width(), out->height());
      if (!img) return;
      cairo_surface_flush(img.get());
      out->copy_to(cairo_image_surface_get_data(img.get()),
                   cairo_image_surface_get_stride(img.get()));
      cairo_surface_mark_dirty(img.get());
      Canvas& parent = *c.parent();
      parent.save();
      parent.clip_rect(clip, true);
      draw_layer_image(parent, c.geometry(), img.get(), 1);
      parent.restore();
    };
  }
  ctx.offscreen_layers.push_back(layer);
  ++ctx.stats->filters_used;
  return true;
}

int filterRegionLocal(Ctx& ctx, const Node& node, Rect& out) {
  if (ctx.outline_mode || ctx.display_quality == 0) return 0;
  bool named = false;
  const Node* filter = filter_of(ctx, node, named);
  if (!named) return 0;
  if (node.kind == ElementKind::text || node.kind == ElementKind::tspan) return 0;
  if (node.kind == ElementKind::use) return 2;
  if (filter == nullptr) return 0;
  const SkslEffect effect = effectSettings(*filter);
  if (effect.kind != 0 || effect.invalid) return 2;
  bool any = false;
  for (const Node& c : filter->children) {
    if (!c.is_element()) continue;
    const std::string name = lowercase_copy(std::string(localName(c.tag)));
    if (name.rfind("fe", 0) != 0) continue;
    any = true;
    if (known_primitives().count(name) == 0) return 2;
    for (const char* a : {"x", "y", "width", "height"})
      if (c.find(a) != nullptr) return 2;
    for (const char* a : {"in", "in2"}) {
      const std::string v = trim_whitespace(c.attr(a));
      if (v == "BackgroundImage" || v == "BackgroundAlpha") return 2;
    }
  }
  if (!any) return 0;
  const bool bbox = trimmed_lower(filter->attr("filterUnits")) != "userspaceonuse";
  Rect box;
  if (bbox) {
    if (node.kind == ElementKind::g || node.kind == ElementKind::unknown) {
      if (ctx.id_map != nullptr)
        for (const Node& c : node.children)
          if (c.is_element()) add_subtree_bounds(c, local_transform(c), box, *ctx.id_map, 0);
    } else if (is_basic_shape_kind(node.kind)) {
      box = node_geometry(node).bbox();
    } else if (node.kind == ElementKind::image) {
      const double x = node.num("x", 0), y = node.num("y", 0);
      box = Rect{x, y, x + node.num("width", 0), y + node.num("height", 0)};
    } else {
      return 2;
    }
  }
  auto len = [&](std::string_view name, double pct) {
    LengthValue l = lengthAttr(*filter, name);
    if (!l.present) l = LengthValue{true, true, pct};
    return l;
  };
  const Rect r =
      regionFromUnits(len("x", -10), len("y", -10), len("width", 120), len("height", 120), bbox,
                      box, ctx.viewport_width, ctx.viewport_height);
  out = Rect{};
  if (r.x1 > r.x0 && r.y1 > r.y0 && finite_rect(r)) out = r;
  return 1;
}

}  // namespace svgscene
