// Clip paths (the outline of their shapes, a true union when fill rules are mixed), the clip
// reach for bounds, and luminance masks drawn through offscreen layers.
#include "render/clip_mask.h"

#include <algorithm>
#include <cmath>

#include "canvas/offscreen_layer.h"
#include "geometry/float_path.h"
#include "geometry/path_ops.h"
#include "render/compositing.h"
#include "render/filter_layer_readers.h"
#include "render/path_convert.h"
#include "render/render_bounds.h"
#include "render/style_values.h"
#include "render/text_outline_pieces.h"
#include "scene/path_data.h"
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

// A property of a clip path's child: its own (style, then attribute), else the clip path's,
// which its children inherit from (the referencing element passes nothing on).
std::string clip_child_property(const Node& child, const Node* use, const Node& clip,
                                std::string_view name) {
  for (const Node* n : {&child, use, &clip}) {
    if (n == nullptr) continue;
    if (const std::optional<std::string_view> v = style_property(*n, name)) {
      const std::string t = trimmed_lower(*v);
      if (!t.empty() && t != "inherit") return t;
    }
  }
  return {};
}

bool clip_child_shown(const Node& child, const Node* use, const Node& clip) {
  if (node_display_none(child) || (use != nullptr && node_display_none(*use))) return false;
  const std::string v = clip_child_property(child, use, clip, "visibility");
  return v != "hidden" && v != "collapse";
}

// Visits what a clip path's outline is made of: its direct shape and text children, and `use`
// children that show one directly, each with the matrix of its coordinates. Other children (groups,
// images, a `use` of a group) and hidden ones contribute nothing. `visit` gets the element, the
// `use` that placed it (or null) and the matrix, and returns false to stop.
template <class Visit>
void walk_clip(const Ctx& ctx, const Node& clip, const Mat3& base, Visit&& visit) {
  for (const Node& k : clip.children) {
    if (!k.is_element()) continue;
    const Node* shape = &k;
    const Node* use = nullptr;
    Mat3 m = base.mul(local_transform(k));
    if (k.kind == ElementKind::use) {
      Mat3 place;
      shape = use_target(ctx, k, place);
      use = &k;
      if (shape == nullptr) continue;
      m = base.mul(place).mul(local_transform(*shape));
    }
    const bool outlined = is_basic_shape_kind(shape->kind) || shape->kind == ElementKind::text;
    if (!outlined || !clip_child_shown(*shape, use, clip)) continue;
    if (!visit(*shape, use, m)) return;
  }
}

bool clip_rule_even_odd(const Node& n, const Node* use, const Node& clip) {
  return clip_child_property(n, use, clip, "clip-rule") == "evenodd";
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
  // The clip path's own transform applies outside the bounding-box mapping.
  const Mat3 base = local_transform(clip_path).mul(bbox_units ? bounding_box_matrix(box) : Mat3{});
  std::vector<PathData> paths;
  std::vector<bool> rules;
  bool any_even_odd = false;
  bool over_budget = false;
  walk_clip(ctx, clip_path, base, [&](const Node& n, const Node* use, const Mat3& m) {
    // Every element visited counts against the render's instance budget, as `use` instances do.
    if (ctx.use_budget <= 0) {
      over_budget = true;
      return false;
    }
    --ctx.use_budget;
    if (n.kind == ElementKind::text) {
      // Text clips to its glyphs' outlines.
      if (ctx.root == nullptr) return true;
      for (const TextOutlinePiece& piece : text_outline_pieces(*ctx.root, n)) {
        PathData g = parse_path_d(piece.d);
        if (g.segs.empty()) continue;
        if (!m.isIdentity()) g.applyTransform(m);
        paths.push_back(std::move(g));
        rules.push_back(false);
      }
    } else {
      PathData g = node_geometry(n);
      if (!g.segs.empty()) {
        if (!m.isIdentity()) g.applyTransform(m);
        const bool eo = clip_rule_even_odd(n, use, clip_path);
        any_even_odd = any_even_odd || eo;
        paths.push_back(std::move(g));
        rules.push_back(eo);
      }
    }
    return true;
  });
  if (over_budget && ctx.stats != nullptr) ++ctx.stats->use_budget_exceeded;
  if (paths.empty()) {
    // A clip path with nothing in it clips everything away.
    ctx.canvas->clip_rect(Rect{0, 0, 0, 0}, false);
    return true;
  }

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
    walk_clip(ctx, *clip, local_transform(*clip), [&](const Node& n, const Node*, const Mat3& m) {
      if (budget < 1) {
        result = false;
        return false;
      }
      --budget;
      if (n.kind == ElementKind::text) {
        result = false;  // glyph outlines are not measured here: no bound is given
        return false;
      }
      r = unite(r, map_rect(m, node_geometry(n).bbox()));
      return true;
    });
    if (!any_child || r.empty()) result = false;
  }
  if (ctx.clip_bounds != nullptr && clip->nid != 0) (*ctx.clip_bounds)[clip->nid] = {r, result};
  out = r;
  return result;
}

namespace {

// Multiplies every content pixel by the luminance of the mask pixel over it, or by its alpha for
// a mask of type alpha.
void apply_mask_pixels(cairo_surface_t* content, cairo_surface_t* mask, bool alpha_mask) {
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
      const std::uint32_t lum = alpha_mask ? m >> 24
                                           : static_cast<std::uint32_t>(std::lround(
                                                 0.2125 * ((m >> 16) & 0xFF) +
                                                 0.7154 * ((m >> 8) & 0xFF) + 0.0721 * (m & 0xFF)));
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
  bool alpha_mask = false;
  if (mask != nullptr) {
    const std::optional<std::string_view> type = style_property(*mask, "mask-type");
    alpha_mask = type && trimmed_lower(*type) == "alpha";
  }
  layer.on_finish = [hidden, shared_mask, alpha_mask](OffscreenCanvas& c) {
    if (hidden || c.parent() == nullptr) return;
    if (shared_mask) {
      apply_mask_pixels(c.surface(), shared_mask.get(), alpha_mask);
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
