#include "render/raster_units.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "render/compositing.h"
#include "render/paint_bounds.h"
#include "render/render_cache.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

bool finite_rect(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

bool meets(const Rect& a, const Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool draw_entry(Ctx& ctx, const Node& node, RasterEntry& e, RasterUnitCache& cache) {
  LayerPaint lp;
  BlendMode m;
  if (node_blend_mode(node, m))
    lp.blend = m;
  else if (auto b = node_blender(node))
    lp.blender = std::move(b);
  Canvas& canvas = *ctx.canvas;
  canvas.save();
  canvas.set_matrix(ctx.base_matrix);
  const double s = e.scale;
  const bool blended = lp.blend != BlendMode::src_over || lp.blender != nullptr;
  if (blended) canvas.save_layer(&e.rect, lp);
  canvas.translate(e.rect.x0, e.rect.y0);
  canvas.scale(1 / s, 1 / s);
  canvas.draw_image(e.image.get(), 0, 0, 1);
  if (blended) canvas.restore();
  canvas.restore();
  e.stamp = cache.frame_stamp;
  ++ctx.stats->raster_hits;
  if (e.pending_image) ctx.pending_image = true;
  return true;
}

}  // namespace

double quantize_unit_scale(double s) {
  if (!(s > 0) || !std::isfinite(s)) return 1;
  return std::pow(2.0, std::ceil(2 * std::log2(s) - 1e-9) / 2);
}

bool unit_rect_equal(const Rect& a, const Rect& b) {
  return std::fabs(a.x0 - b.x0) < 0.001 && std::fabs(a.y0 - b.y0) < 0.001 &&
         std::fabs(a.x1 - b.x1) < 0.001 && std::fabs(a.y1 - b.y1) < 0.001;
}

bool unit_count_test(const Node& group) {
  int count = 0;
  std::vector<const Node*> stack;
  for (auto it = group.children.rbegin(); it != group.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    if (count++ >= 15) return true;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return false;
}

bool unitBlendSafe(const Node& group) {
  std::vector<const Node*> stack{&group};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    for (const Node& c : n->children) {
      if (!c.is_element()) continue;
      BlendMode m;
      if (node_blend_mode(c, m) || node_blender(c) != nullptr) return false;
      if (!node_isolated(c)) stack.push_back(&c);
    }
  }
  return true;
}

bool isUnitCandidate(const Ctx& ctx, const Node& node) {
  if (ctx.cache_view == nullptr || ctx.recording_unit || ctx.indirect_content) return false;
  const ElementKind k = node.kind;
  if (node_has_filter(node) && !ctx.outline_mode && ctx.display_quality != 0 &&
      k != ElementKind::text && k != ElementKind::tspan && k != ElementKind::use)
    return true;
  if (k == ElementKind::g && ctx.cache_view->large_document && ctx.group_depth == 1 &&
      ctx.inside_top_level_group)
    return node_isolated(node) || unit_count_test(node);
  return false;
}

Rect unit_world_bounds(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle,
                       const Mat3& parentWorld) {
  // The node's paint bounds (filter regions, clips and strokes included) under its world matrix;
  // unbounded content gives the empty rectangle and the node is drawn live.
  const BoundsResult b = node_paint_bounds(ctx, node, stroke_facts_of(parentStyle), 0);
  if (!b.bounded || b.rect.empty() || !finite_rect(b.rect)) return Rect{};
  return mapped_bounds(b.rect, parentWorld.mul(local_transform(node)));
}

bool draw_cached_node(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle,
                      const Mat3& parentWorld, int depth, const Rect& wb, bool allowDeferral) {
  CacheView& view = *ctx.cache_view;
  RasterUnitCache& cache = *view.cache;
  if (wb.empty() || !finite_rect(wb)) return false;
  const double s = view.scale;
  const double px0 = std::floor(wb.x0 * s), py0 = std::floor(wb.y0 * s);
  const double px1 = std::max(std::ceil(wb.x1 * s), px0 + 1);
  const double py1 = std::max(std::ceil(wb.y1 * s), py0 + 1);
  const double width = px1 - px0, height = py1 - py0;
  if (width > 4096 || height > 4096 || width * height > 16'000'000) return false;
  const Rect S{px0 / s, py0 / s, px1 / s, py1 / s};

  std::unique_lock<std::mutex> lock(cache.mutex);
  auto it = cache.entries.find(node.nid);
  bool stale = false;
  if (it != cache.entries.end()) {
    RasterEntry& e = it->second;
    if (e.scale < 0) return false;
    const bool usable = e.image && !e.dirty && e.scale == s && unit_rect_equal(e.rect, S);
    if (usable) return draw_entry(ctx, node, e, cache);
    if (allowDeferral && e.recently_changed && steady_now_ns() - e.change_time <= 599'999'999) {
      ++ctx.stats->raster_hot;
      return false;
    }
    stale = true;
  } else if (allowDeferral && !node_isolated(node) && node_opacity(node) >= 1 &&
             !node_has_filter(node)) {
    const std::string mask = lowercase_copy(trim_whitespace(node.attr("mask")));
    if ((mask.empty() || mask == "none") && !unitBlendSafe(node)) {
      RasterEntry never;
      never.scale = -1;
      never.key_path = ctx.key_path;
      cache.entries.emplace(node.nid, std::move(never));
      return false;
    }
  }

  const bool visible = view.visible.empty() || meets(wb, view.visible);
  double B = view.budget_ms;
  if (!stale) {
    if (!visible) B /= 2;
    if (B <= view.spent_ms) {
      ++ctx.stats->raster_pending;
      return allowDeferral;
    }
  } else {
    RasterEntry& e = it->second;
    if (e.recently_changed)
      B *= 4;
    else if (!visible)
      B /= 2;
    if (B <= view.spent_ms) {
      ++ctx.stats->raster_pending;
      if (e.image) return draw_entry(ctx, node, e, cache);
      return allowDeferral;
    }
  }

  // Build: record the node at the unit's scale and replay it into a fresh image.
  const auto t0 = std::chrono::steady_clock::now();
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  CairoSurface surface = make_image_surface(w, h);
  if (!surface) return false;
  Mat3 unit_matrix = Mat3{s, 0, 0, s, 0, 0}.mul(Mat3{1, 0, 0, 1, -S.x0, -S.y0}).mul(parentWorld);
  bool child_pending = false;
  {
    DrawList list;
    {
      RecordingCanvas recorder(list, unit_matrix);
      Ctx child = derive_render_context(ctx);
      child.canvas = &recorder;
      child.recording_unit = true;
      child.cull_rect = nullptr;
      child.recording_unit_id = node.nid;
      child.pending_image = false;
      child.base_matrix = recorder.total_matrix();
      drawNode(child, node, parentStyle, parentWorld, depth);
      child_pending = child.pending_image;
    }
    list.replay_tiled(surface.get(), 1);
  }
  cairo_surface_mark_dirty(surface.get());
  RasterEntry& e = cache.entries[node.nid];
  sub_bytes(cache.total_bytes, e.bytes);
  e.image = share_surface(surface.release());
  e.scale = s;
  e.rect = S;
  e.key_path = ctx.key_path;
  e.dirty = false;
  e.recently_changed = false;
  e.pending_image = child_pending;
  e.bytes = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4;
  e.stamp = cache.frame_stamp;
  cache.total_bytes += e.bytes;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  view.spent_ms += ms;
  ctx.stats->raster_ms += ms;
  ++ctx.stats->raster_built;
  return draw_entry(ctx, node, e, cache);
}

}  // namespace svgscene

namespace svgscene {

bool draw_clean_unit(Ctx& ctx, const Node& node, bool& culled) {
  culled = false;
  CacheView& view = *ctx.cache_view;
  RasterUnitCache& cache = *view.cache;
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.entries.find(node.nid);
  if (it == cache.entries.end()) return false;
  RasterEntry& e = it->second;
  if (!e.image || e.dirty || e.scale != view.scale) return false;
  if (ctx.cull_rect != nullptr && ctx.cull_test_on) {
    const Rect& C = *ctx.cull_rect;
    if (C.empty() || !meets(C, e.rect)) {
      culled = true;
      return false;
    }
  }
  return draw_entry(ctx, node, e, cache);
}

}  // namespace svgscene
