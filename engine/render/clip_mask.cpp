// Clip paths (the outline of their shapes, a true union when fill rules are mixed), the clip
// reach for bounds, and luminance masks drawn through offscreen layers.
#include "render/clip_mask.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "canvas/offscreen_layer.h"
#include "geometry/float_path.h"
#include "geometry/path_ops.h"
#include "render/compositing.h"
#include "render/filter_layer_readers.h"
#include "render/path_convert.h"
#include "render/render_bounds.h"
#include "render/style_values.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

constexpr int kRegionBudget = 4096;

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

const Node* lookup(const Ctx& ctx, std::string_view id) {
  if (ctx.id_map == nullptr || id.empty()) return nullptr;
  auto it = ctx.id_map->find(std::string(id));
  return it == ctx.id_map->end() ? nullptr : it->second;
}

// The element a `use` inside a clip path refers to, and where it places it.
const Node* use_target(const Ctx& ctx, const Node& use, Mat3& placement) {
  std::string ref = use.href();
  if (!ref.empty() && ref[0] == '#') ref.erase(0, 1);
  const Node* t = lookup(ctx, ref);
  if (t != nullptr)
    placement = local_transform(use).mul(Mat3{1, 0, 0, 1, use.num("x", 0), use.num("y", 0)});
  return t;
}

// Walks the clip content depth first with an explicit stack: each element is visited with the
// matrix of its coordinates; `use` elements are followed to their targets. An element already on
// the current branch (a `use` that leads back to the clip path or an ancestor) is not entered
// again. `visit` returns false to stop the walk.
template <class Visit>
void walk_clip(const Ctx& ctx, const Node& clip, const Mat3& base, Visit&& visit) {
  struct Item {
    const Node* node;
    Mat3 m;
    bool leave;
  };
  std::vector<Item> stack;
  std::unordered_set<const Node*> branch{&clip};
  auto push_children = [&](const Node& n, const Mat3& m) {
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
      const Node& k = *it;
      if (!k.is_element()) continue;
      if (k.kind == ElementKind::use) {
        Mat3 place;
        const Node* t = use_target(ctx, k, place);
        if (t != nullptr) stack.push_back(Item{t, m.mul(place), false});
      } else {
        stack.push_back(Item{&k, m.mul(local_transform(k)), false});
      }
    }
  };
  push_children(clip, base);
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    if (item.leave) {
      branch.erase(item.node);
      continue;
    }
    if (branch.count(item.node) != 0) continue;  // a reference cycle
    if (!visit(*item.node, item.m)) return;
    branch.insert(item.node);
    stack.push_back(Item{item.node, item.m, true});
    push_children(*item.node, item.m);
  }
}

bool clip_rule_even_odd(const Node& n) {
  const std::optional<std::string_view> v = style_property(n, "clip-rule");
  return v && trimmed_lower(*v) == "evenodd";
}

// The referenced element of a `clip-path` value, when it is a `clipPath`.
const Node* clip_path_of(const Ctx& ctx, const Node& node) {
  const Attr* a = node.find("clip-path");
  if (a == nullptr || !a->has_value) return nullptr;
  const std::string v = trimmed_lower(a->value);
  if (v.empty() || v == "none") return nullptr;
  const Node* el = lookup(ctx, read_paint(trim_whitespace(a->value)).server_id);
  return el != nullptr && el->kind == ElementKind::clipPath ? el : nullptr;
}

Rect unite(Rect a, const Rect& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  a.x0 = std::min(a.x0, b.x0);
  a.y0 = std::min(a.y0, b.y0);
  a.x1 = std::max(a.x1, b.x1);
  a.y1 = std::max(a.y1, b.y1);
  return a;
}

}  // namespace

Mat3 bounding_box_matrix(const Rect& box) {
  double w = box.x1 - box.x0, h = box.y1 - box.y0;
  if (box.x1 < box.x0 || box.y1 < box.y0) w = h = 0;
  if (!(w > 0)) w = 1;
  if (!(h > 0)) h = 1;
  return Mat3{w, 0, 0, h, box.x0, box.y0};
}

bool applyClip(Ctx& ctx, const Node& clip_path, const Rect& box) {
  const bool bbox_units = trimmed_lower(clip_path.attr("clipPathUnits")) == "objectboundingbox";
  const Mat3 base = bbox_units ? bounding_box_matrix(box) : Mat3{};
  std::vector<PathData> paths;
  std::vector<bool> rules;
  bool any_even_odd = false;
  bool over_budget = false;
  walk_clip(ctx, clip_path, base, [&](const Node& n, const Mat3& m) {
    // Every element visited counts against the render's instance budget, as `use` instances do.
    if (ctx.use_budget <= 0) {
      over_budget = true;
      return false;
    }
    --ctx.use_budget;
    if (is_basic_shape_kind(n.kind)) {
      PathData g = node_geometry(n);
      if (!g.segs.empty()) {
        if (!m.isIdentity()) g.applyTransform(m);
        const bool eo = clip_rule_even_odd(n);
        any_even_odd = any_even_odd || eo;
        paths.push_back(std::move(g));
        rules.push_back(eo);
      }
    }
    return true;
  });
  if (over_budget && ctx.stats != nullptr) ++ctx.stats->use_budget_exceeded;
  if (paths.empty()) return false;

  CanvasPath clip;
  if (paths.size() == 1) {
    clip = to_canvas_path(paths[0], rules[0]);
  } else {
    bool united = false;
    if (any_even_odd) {
      // Appending would let one shape's even-odd rule cut holes into the others: unite them.
      FloatPath acc = to_float_path(paths[0], rules[0]);
      united = true;
      for (std::size_t i = 1; i < paths.size() && united; ++i) {
        KernelResult u = path_op(acc, to_float_path(paths[i], rules[i]), PathOp::unite);
        if (!u.ok() || u.path.empty()) {
          united = false;
        } else {
          acc = std::move(u.path);
        }
      }
      if (united)
        clip = to_canvas_path(from_float_path(acc), acc.fill_type() == FillType::even_odd);
    }
    if (!united) {
      PathData all;
      for (const PathData& p : paths) all.segs.insert(all.segs.end(), p.segs.begin(), p.segs.end());
      clip = to_canvas_path(all, any_even_odd);
    }
  }
  if (clip.empty()) return false;
  ctx.canvas->clip_path(clip, ClipOp::intersect, true);
  return true;
}

bool clipRegionLocal(Ctx& ctx, const Node& node, Rect& out) {
  const Node* clip = clip_path_of(ctx, node);
  if (clip == nullptr) return false;
  if (ctx.clip_bounds != nullptr && clip->nid != 0) {
    auto it = ctx.clip_bounds->find(clip->nid);
    if (it != ctx.clip_bounds->end()) {
      out = it->second.rect;
      return it->second.bounded;
    }
  }
  Rect r;
  bool result = true;
  if (trimmed_lower(clip->attr("clipPathUnits")) == "objectboundingbox") {
    result = false;
  } else {
    int budget = kRegionBudget;
    bool any_child = false;
    for (const Node& c : clip->children) any_child = any_child || c.is_element();
    walk_clip(ctx, *clip, Mat3{}, [&](const Node& n, const Mat3& m) {
      if (budget < 1) {
        result = false;
        return false;
      }
      --budget;
      if (is_basic_shape_kind(n.kind)) r = unite(r, map_rect(m, node_geometry(n).bbox()));
      return true;
    });
    if (!any_child || r.empty()) result = false;
  }
  if (ctx.clip_bounds != nullptr && clip->nid != 0) (*ctx.clip_bounds)[clip->nid] = {r, result};
  out = r;
  return result;
}

namespace {

// Multiplies every content pixel by the luminance of the mask pixel over it.
void apply_luminance(cairo_surface_t* content, cairo_surface_t* mask) {
  cairo_surface_flush(content);
  cairo_surface_flush(mask);
  const int w = cairo_image_surface_get_width(content), h = cairo_image_surface_get_height(content);
  unsigned char* cd = cairo_image_surface_get_data(content);
  const unsigned char* md = cairo_image_surface_get_data(mask);
  const int cs = cairo_image_surface_get_stride(content), ms = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < h; ++y) {
    auto* crow = reinterpret_cast<std::uint32_t*>(cd + static_cast<std::size_t>(y) * cs);
    const auto* mrow =
        reinterpret_cast<const std::uint32_t*>(md + static_cast<std::size_t>(y) * ms);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t m = mrow[x];
      // Premultiplied channels: the luminance already carries the mask's alpha.
      const std::uint32_t lum = static_cast<std::uint32_t>(std::lround(
          0.2125 * ((m >> 16) & 0xFF) + 0.7154 * ((m >> 8) & 0xFF) + 0.0721 * (m & 0xFF)));
      if (lum >= 255) continue;
      const std::uint32_t c = crow[x];
      if (lum == 0 || c == 0) {
        crow[x] = 0;
        continue;
      }
      std::uint32_t o = 0;
      for (int s = 0; s < 32; s += 8) o |= ((((c >> s) & 0xFF) * lum + 127) / 255) << s;
      crow[x] = o;
    }
  }
  cairo_surface_mark_dirty(content);
}

}  // namespace

MaskScope beginMask(Ctx& ctx, const Node& node, const Rect& box) {
  MaskScope scope;
  const Attr* a = node.find("mask");
  if (a == nullptr || !a->has_value) return scope;
  const std::string v = trimmed_lower(a->value);
  if (v.empty() || v == "none") return scope;
  const Node* mask = lookup(ctx, read_paint(trim_whitespace(a->value)).server_id);
  if (mask == nullptr || lowercase_copy(std::string(localName(mask->tag))) != "mask") {
    note_render_event(*ctx.stats, "mask-unresolved");
    return scope;
  }
  if (ctx.masks_in_progress.count(mask) != 0) {
    note_render_event(*ctx.stats, "mask-recursive");
    return scope;
  }
  const bool user = trimmed_lower(mask->attr("maskUnits")) == "userspaceonuse";
  auto length = [&](std::string_view name, double def, double extent) {
    LengthValue l = lengthAttr(*mask, name);
    if (!l.present) l = LengthValue{true, true, def};
    double value = l.number;
    if (l.percentage) value = user ? value / 100 * extent : value / 100;
    return value;
  };
  const double x = length("x", -10, ctx.viewport_width), y = length("y", -10, ctx.viewport_height);
  const double w = length("width", 120, ctx.viewport_width);
  const double h = length("height", 120, ctx.viewport_height);
  Rect region;
  if (user) {
    region = Rect{x, y, x + w, y + h};
  } else {
    const bool empty = box.x1 < box.x0 || box.y1 < box.y0;
    const double bw = empty ? 0 : box.x1 - box.x0, bh = empty ? 0 : box.y1 - box.y0;
    region.x0 = box.x0 + x * bw;
    region.y0 = box.y0 + y * bh;
    region.x1 = region.x0 + w * bw;
    region.y1 = region.y0 + h * bh;
  }
  region = Rect{static_cast<float>(region.x0), static_cast<float>(region.y0),
                static_cast<float>(region.x1), static_cast<float>(region.y1)};
  if (!(region.x0 < region.x1) || !(region.y0 < region.y1) || !std::isfinite(region.x0) ||
      !std::isfinite(region.y0) || !std::isfinite(region.x1) || !std::isfinite(region.y1))
    return scope;

  OffscreenGeometry g = device_aligned_geometry(ctx, region);
  const bool hidden = g.empty();
  if (hidden) g = OffscreenGeometry{Mat3{}, 1, 1};  // nothing shows: swallow the drawing
  std::shared_ptr<OffscreenCanvas> layer = OffscreenCanvas::make(ctx, g);
  if (!layer) return scope;
  layer->install();
  if (hidden)
    ctx.canvas->clip_rect(Rect{}, false);
  else
    ctx.canvas->clip_rect(region, true);
  ctx.masks_in_progress.insert(mask);
  scope.open = true;
  scope.hidden = hidden;
  scope.mask = mask;
  scope.region = region;
  scope.box = box;
  scope.layer = std::move(layer);
  return scope;
}

void endMask(Ctx& ctx, MaskScope& scope) {
  if (!scope.open || !scope.layer) {
    scope.open = false;
    return;
  }
  OffscreenCanvas& layer = *scope.layer;
  const Node* mask = scope.mask;
  const bool hidden = scope.hidden;
  CairoSurface mask_pixels;
  if (!hidden && mask != nullptr) {
    mask_pixels = make_image_surface(layer.geometry().width, layer.geometry().height);
    // Mask content counts against the render's instance budget like `use` instances.
    if (charge_budget(ctx, *mask) && mask_pixels) {
      CairoContext cr(cairo_create(mask_pixels.get()));
      CairoCanvas mc(cr.get());
      mc.set_matrix(layer.total_matrix());
      Mat3 content;
      if (trimmed_lower(mask->attr("maskContentUnits")) == "objectboundingbox") {
        content = bounding_box_matrix(scope.box);
        mc.concat(content);
      }
      const ComputedStyle style = resolve_style(ComputedStyle{}, *mask);
      const IdSet* ids = ctx.selection_ids;
      const SelFilterMode mode = ctx.selection_mode;
      const PaintOrder* order = ctx.paint_order;
      auto* bounds = ctx.world_bounds;
      const CanvasBinding saved =
          bind_pixel_canvas(ctx, &mc, layer.geometry().width, layer.geometry().height);
      ctx.selection_ids = nullptr;
      ctx.selection_mode = 0;
      ctx.paint_order = nullptr;
      ctx.world_bounds = nullptr;
      for (const Node& child : mask->children) {
        if (!child.is_element()) continue;
        const bool cull = ctx.cull_test_on, indirect = ctx.indirect_content;
        ctx.cull_test_on = false;
        ctx.indirect_content = true;
        drawNode(ctx, child, style, content, 0);
        ctx.cull_test_on = cull;
        ctx.indirect_content = indirect;
      }
      mc.restore_to_count(0);
      restore_canvas_binding(ctx, saved);
      ctx.selection_ids = ids;
      ctx.selection_mode = mode;
      ctx.paint_order = order;
      ctx.world_bounds = bounds;
    }
  }
  std::shared_ptr<cairo_surface_t> shared_mask =
      mask_pixels ? share_surface(mask_pixels.release()) : nullptr;
  layer.on_finish = [hidden, shared_mask](OffscreenCanvas& c) {
    if (hidden || c.parent() == nullptr) return;
    if (shared_mask) {
      apply_luminance(c.surface(), shared_mask.get());
      draw_layer_image(*c.parent(), c.geometry(), c.surface(), 1);
    }
  };
  layer.restore_to_count(0);
  if (mask != nullptr) ctx.masks_in_progress.erase(mask);
  scope.open = false;
  scope.layer.reset();
  if (!hidden) ++ctx.stats->masks_applied;
}

}  // namespace svgscene
