// The renderer object, its render entries and the node walk every element goes through.
#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

#include "render/brush_sync.h"
#include "render/compositing.h"
#include "render/conditional_processing.h"
#include "render/draw_text.h"
#include "render/paint_bounds.h"
#include "render/raster_units.h"
#include "render/render_bounds.h"
#include "render/render_cache.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "render/text_draw_cache.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene {
namespace {

bool meets(const Rect& a, const Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool inside(const Rect& inner, const Rect& outer) {
  return outer.x0 <= inner.x0 && inner.x1 <= outer.x1 && outer.y0 <= inner.y0 &&
         inner.y1 <= outer.y1;
}

bool finite_rect(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// A clip path, mask, filter or opacity on the root svg element: the walk must go through the
// root as a group.
bool root_has_effects(const Node& svg) {
  return attr_set(svg, "clip-path") || attr_set(svg, "mask") || node_has_filter(svg) ||
         node_opacity(svg) < 1;
}

// The drawing root's viewport size: a four-number viewBox, else width and height.
void viewport_size(const Node& svg, double& w, double& h) {
  if (const Attr* vb = svg.find("viewBox"); vb != nullptr && vb->has_value) {
    const std::vector<double> nums = scan_style_numbers(vb->value);
    if (nums.size() == 4) {
      w = nums[2];
      h = nums[3];
      return;
    }
  }
  w = svg.num("width", 0);
  h = svg.num("height", 0);
}

}  // namespace

Ctx derive_render_context(const Ctx& parent) { return parent; }

void drawNode(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle, const Mat3& parentWorld,
              int depth) {
  if (!node.is_element()) return;
  RenderStats& stats = *ctx.stats;
  if (ctx.walk_depth >= kMaxWalkDepth) {
    ++stats.depth_exceeded;
    return;
  }
  const ElementKind kind = node.kind;
  const bool shape = is_basic_shape_kind(kind);
  const Mat3 local = local_transform(node);
  const Mat3 W = parentWorld.mul(local);

  // A group wholly outside the area being drawn is skipped without a look at its children: a
  // small dirty area then costs what lies near it, not the document. Its paint bounds are kept
  // across edits (dropped along the changed nodes' ancestors), so only single-thread walks with
  // those tables attached cull this way; content drawn through a use is never culled.
  if (kind == ElementKind::g && ctx.paint_bounds != nullptr && ctx.cull_rect != nullptr &&
      ctx.cull_test_on && !ctx.indirect_content) {
    const BoundsResult pb = node_paint_bounds(ctx, node, stroke_facts_of(parentStyle), 0);
    if (pb.bounded && finite_rect(pb.rect)) {
      const Rect wb = mapped_bounds(pb.rect, W);
      if (wb.empty() || ctx.cull_rect->empty() || !meets(*ctx.cull_rect, wb)) {
        ++stats.nodes_culled;
        return;
      }
    }
  }

  // A shape resolves its own style first: its box needs its own stroke, and drawing needs both.
  std::optional<ComputedStyle> own;
  Rect b;
  bool b_valid = false;
  const bool cull_saved = ctx.cull_test_on;
  if (shape) {
    own = resolve_style(parentStyle, node);
    if (ctx.cull_rect != nullptr && ctx.cull_test_on) {
      b_valid = shape_paint_box(ctx, node, *own, W, b) && finite_rect(b);
      if (b_valid) {
        const Rect wb = map_rect(W, b);
        const Rect& C = *ctx.cull_rect;
        if (wb.empty() || C.empty() || !meets(C, wb)) {
          ++stats.nodes_culled;
          return;
        }
        if (inside(wb, C)) ctx.cull_test_on = false;
      }
    }
  }
  struct Restore {
    Ctx& ctx;
    bool cull;
    ~Restore() { ctx.cull_test_on = cull; }
  } restore_cull{ctx, cull_saved};

  ++stats.nodes_visited;

  if (is_non_rendering_kind(kind)) return;
  if (node_display_none(node) || node_is_guides_layer(node)) return;
  if (!conditions_hold(node)) return;
  // Only what can show: a title or a hidden subtree changing must not look like a drawn change.
  if (ctx.visited_output != nullptr && node.nid != 0 && !is_non_rendering(node))
    ctx.visited_output->push_back(node.nid);
  if (ctx.paint_order != nullptr && node.nid != 0) {
    auto it = ctx.paint_order->find(node.nid);
    if (it != ctx.paint_order->end() &&
        (it->second.end <= ctx.window_low || ctx.window_high <= it->second.first))
      return;
  }

  if (ctx.selection_mode != 0 && ctx.selection_ids != nullptr) {
    const bool selected = node.nid != 0 && ctx.selection_ids->count(node.nid) != 0;
    if (ctx.selection_mode == 1) {
      if (selected) return;
    } else {
      if (selected) {
        const SelFilterMode saved = ctx.selection_mode;
        ctx.selection_mode = 0;
        ctx.cull_test_on = cull_saved;
        drawNode(ctx, node, parentStyle, parentWorld, depth);
        ctx.selection_mode = saved;
        return;
      }
      if (shape || kind == ElementKind::text || kind == ElementKind::image ||
          kind == ElementKind::use)
        return;
    }
  }

  // Raster unit: drawn from the cache view's image when it has a usable one.
  if (isUnitCandidate(ctx, node)) {
    bool culled = false;
    if (draw_clean_unit(ctx, node, culled)) return;
    if (culled) {
      ++stats.nodes_culled;
      return;
    }
    const Rect wb = unit_world_bounds(ctx, node, parentStyle, parentWorld);
    if (ctx.cull_rect != nullptr && ctx.cull_test_on && !wb.empty() &&
        (ctx.cull_rect->empty() || !meets(*ctx.cull_rect, wb))) {
      ++stats.nodes_culled;
      return;
    }
    if (draw_cached_node(ctx, node, parentStyle, parentWorld, depth, wb,
                         !is_filtered_shape(ctx, node)))
      return;
    ++stats.raster_live;
  }

  bool recolor_set = false;
  if (ctx.recolor_targets != nullptr && !ctx.recolor_active && node.nid != 0 &&
      ctx.recolor_targets->count(node.nid) != 0) {
    ctx.recolor_active = true;
    recolor_set = true;
  }
  if (ctx.cull_test_on && !ctx.outline_mode && ctx.display_quality != 0 && node_has_filter(node))
    ctx.cull_test_on = false;  // a filter may paint outside the node's box

  const bool keyed = ctx.cache_view != nullptr && node.nid != 0;
  if (keyed) ctx.key_path.push_back(node.nid);

  Canvas& canvas = *ctx.canvas;
  canvas.save();
  if (!local.isIdentity()) canvas.concat(local);

  // Compositing layer.
  bool layer = false;
  if (!ctx.outline_mode && ctx.recording_unit_id != node.nid) {
    BlendMode m;
    LayerPaint lp;
    bool open = false;
    if (node_blend_mode(node, m)) {
      bool direct = false;
      if (shape && !ctx.knockout_pass) {
        switch (m) {
          case BlendMode::dst_over:
          case BlendMode::dst_out:
          case BlendMode::src_atop:
          case BlendMode::xor_:
          case BlendMode::plus:
          case BlendMode::screen:
          case BlendMode::multiply: {
            const ComputedStyle& s = *own;
            const bool stroke = !s.strokeNone && s.strokeWidth > 0;
            const bool one_paint = (s.fillNone && stroke) || (!s.fillNone && !stroke);
            const std::string mask = lowercase_copy(trim_whitespace(node.attr("mask")));
            direct = one_paint && s.markerStart.empty() && s.markerMid.empty() &&
                     s.markerEnd.empty() && !node_has_filter(node) && node_opacity(node) >= 1 &&
                     (mask.empty() || mask == "none") &&
                     !is_mesh_reference(ctx, s.fillNone ? s.strokeServer : s.fillServer);
            break;
          }
          default:
            break;
        }
      }
      if (direct) {
        ctx.direct_blend_active = true;
        ctx.direct_blend_mode = m;
        ctx.direct_blender = nullptr;
      } else {
        lp.blend = m;
        open = true;
      }
    } else if (auto blender = node_blender(node)) {
      lp.blender = std::move(blender);
      open = true;
    } else if (!shape && kind != ElementKind::text && kind != ElementKind::image &&
               node_isolated(node)) {
      open = true;
    }
    if (open) {
      if (shape && !b_valid) b_valid = shape_paint_box(ctx, node, *own, W, b) && finite_rect(b);
      Rect lb = b;
      lb.x0 -= 1;
      lb.y0 -= 1;
      lb.x1 += 1;
      lb.y1 += 1;
      const bool bounded = b_valid && !b.empty() && finite_rect(lb);
      canvas.save_layer(bounded ? &lb : nullptr, lp);
      ++stats.layers;
      layer = true;
    }
  }

  ++ctx.walk_depth;
  if (shape) {
    drawShape(ctx, node, *own, W);
    ctx.direct_blend_active = false;
    ctx.direct_blend_mode = BlendMode::src_over;
    ctx.direct_blender = nullptr;
  } else {
    switch (kind) {
      case ElementKind::svg: {
        const NestedViewport vp = nested_viewport(node, ctx.viewport_width, ctx.viewport_height);
        if (!vp.drawn) break;
        ComputedStyle s = resolve_style(parentStyle, node);
        s.viewportDiagonal = viewport_diagonal(vp.inner_width, vp.inner_height);
        if (vp.clips) canvas.clip_rect(vp.clip, false);
        Mat3 inner = W;
        if (!vp.matrix.isIdentity()) {
          canvas.concat(vp.matrix);
          inner = W.mul(vp.matrix);
        }
        const double outer_w = ctx.viewport_width, outer_h = ctx.viewport_height;
        ctx.viewport_width = vp.inner_width;
        ctx.viewport_height = vp.inner_height;
        drawGroup(ctx, node, s, inner, depth);
        ctx.viewport_width = outer_w;
        ctx.viewport_height = outer_h;
        break;
      }
      case ElementKind::g:
        drawGroup(ctx, node, resolve_style(parentStyle, node), W, depth);
        break;
      case ElementKind::use:
        drawUse(ctx, node, parentStyle, W, depth);
        break;
      case ElementKind::text:
        drawText(ctx, node, parentStyle, W);
        break;
      case ElementKind::image:
        drawImage(ctx, node, parentStyle, W);
        break;
      case ElementKind::tspan:
      case ElementKind::meshgradient:
      case ElementKind::meshrow:
      case ElementKind::meshpatch:
        break;
      default: {
        const std::string name = lowercase_copy(std::string(localName(node.tag)));
        if (name == "textpath" || name == "tref") {
          note_render_event(stats, "text-advanced");
        } else if (name == "text") {
          drawText(ctx, node, parentStyle, W);
        } else if (name == "a") {
          drawGroup(ctx, node, resolve_style(parentStyle, node), W, depth);
        } else if (name == "switch") {
          if (const Node* chosen = switch_choice(node))
            drawNode(ctx, *chosen, resolve_style(parentStyle, node), W, depth + 1);
        }
        // Anything else (unknown elements, elements of other namespaces, non-rendering ones)
        // draws nothing, and neither do its children.
        break;
      }
    }
  }
  --ctx.walk_depth;
  if (keyed) ctx.key_path.pop_back();

  if (layer) canvas.restore();
  canvas.restore();
  if (recolor_set) ctx.recolor_active = false;
}

// ---- SceneRenderer ----

SceneRenderer::SceneRenderer(const Node& root)
    : root_(&root),
      image_cache_(std::make_unique<SceneRenderImageCache>()),
      raster_cache_(std::make_unique<RasterUnitCache>()),
      mesh_cache_(std::make_unique<MeshCache>()),
      brushes_(std::make_unique<BrushLibraryState>()),
      bounds_(std::make_unique<BoundsCaches>()),
      text_draw_cache_(std::make_unique<TextDrawCache>()) {}

SceneRenderer::~SceneRenderer() {
  if (scene != nullptr) {
    auto& obs = scene->observers;
    obs.erase(std::remove(obs.begin(), obs.end(), static_cast<UndoObserver*>(this)), obs.end());
  }
}

const Node* SceneRenderer::findSvgRoot(const Node& node) {
  std::vector<const Node*> stack;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->kind == ElementKind::svg) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

// Scene observation: scene_observer.cpp.

void SceneRenderer::clear_caches() {
  path_cache_.clear();
  world_bounds_.clear();
  text_draw_cache_->clear();
}

void SceneRenderer::set_recolor_preview(IdSet targets, RecolorFn fn) {
  if (targets.empty() || !fn) {
    recolor_targets_.clear();
    recolor_fn_ = nullptr;
    return;
  }
  recolor_targets_ = std::move(targets);
  recolor_fn_ = std::move(fn);
}

RenderStats SceneRenderer::render_full(Canvas* canvas, const Rect& rect) const {
  return renderImpl(canvas, rect, nullptr, 0, nullptr, 0, 0, nullptr);
}

RenderStats SceneRenderer::render_view(Canvas* canvas, const Rect& rect,
                                       const ViewRenderParams& params) {
  return renderImpl(canvas, rect, nullptr, 0, nullptr, 0, 0, &params);
}

RenderStats SceneRenderer::render_filtered(Canvas* canvas, const IdSet& ids, SelFilterMode mode,
                                           const Rect& rect, const PaintOrder* order, int lo,
                                           int hi) const {
  return renderImpl(canvas, rect, &ids, mode, order, lo, hi, nullptr);
}

Ctx* SceneRenderer::fill_context(Ctx& ctx, Canvas* canvas, RenderStats* stats, const IdMap* id_map,
                                 const Node& svg, const IdSet* ids, SelFilterMode mode,
                                 const PaintOrder* order, int lo, int hi) const {
  const bool unfiltered = mode == 0 && order == nullptr;
  ctx.canvas = canvas;
  ctx.stats = stats;
  ctx.id_map = id_map;
  ctx.world_bounds = unfiltered ? &world_bounds_ : nullptr;
  ctx.path_cache = &path_cache_;
  ctx.base_directory = &base_directory;
  viewport_size(svg, ctx.viewport_width, ctx.viewport_height);
  ctx.flat_output = flat_output_;
  ctx.outline_mode = outline_mode;
  ctx.outline_width = outline_width;
  ctx.non_scaling_stroke_unit = non_scaling_stroke_unit;
  ctx.gpu_mesh_rendering = gpu_mesh_rendering;
  ctx.display_quality = (display_quality >= 0 && display_quality <= 2) ? display_quality : 1;
  ctx.selection_ids = ids;
  ctx.selection_mode = mode;
  ctx.paint_order = order;
  ctx.window_low = lo;
  ctx.window_high = hi;
  if (recolor_preview_active()) {
    ctx.recolor_targets = &recolor_targets_;
    ctx.recolor_fn = &recolor_fn_;
  }
  ctx.visited_output = visited_output;
  ctx.root = root_;
  ctx.base_matrix = canvas->total_matrix();
  ctx.scene_attached = scene != nullptr;
  ctx.use_budget = use_instance_budget;
  ctx.image_cache = image_cache_.get();
  ctx.image_options = &image_options;
  ctx.mesh_cache = mesh_cache_.get();
  ctx.text_engine = &text_engine_;
  ctx.text_draw_cache = scene != nullptr ? text_draw_cache_.get() : nullptr;
  ctx.brushes = brushes_.get();
  return &ctx;
}

namespace {

// Opens the render's own scope: the render rectangle's clip and the drawing root's transform.
void open_render_scope(Ctx& ctx, Canvas& canvas, const Rect& rect, bool cull, const Mat3& M) {
  canvas.save();
  if (!rect.empty()) {
    canvas.clip_rect(rect, false);
    if (cull) ctx.cull_rect = &rect;
  }
  if (!M.isIdentity()) canvas.concat(M);
}

void add_stats(RenderStats& into, const RenderStats& from) {
  std::int32_t RenderStats::*const counters[] = {
      &RenderStats::nodes_visited,      &RenderStats::nodes_culled,
      &RenderStats::raster_hits,        &RenderStats::raster_built,
      &RenderStats::raster_pending,     &RenderStats::raster_live,
      &RenderStats::raster_hot,         &RenderStats::images_pending,
      &RenderStats::shapes_drawn,       &RenderStats::images_drawn,
      &RenderStats::texts_drawn,        &RenderStats::groups,
      &RenderStats::uses_drawn,         &RenderStats::clips_applied,
      &RenderStats::gradients_used,     &RenderStats::patterns_used,
      &RenderStats::meshes_used,        &RenderStats::diffusions_used,
      &RenderStats::markers_drawn,      &RenderStats::filters_used,
      &RenderStats::masks_applied,      &RenderStats::strokes_aligned,
      &RenderStats::nonscaling_strokes, &RenderStats::layers,
      &RenderStats::unsupported,        &RenderStats::use_budget_exceeded,
      &RenderStats::use_cycles,         &RenderStats::depth_exceeded};
  for (auto c : counters) into.*c += from.*c;
  into.raster_ms += from.raster_ms;
  for (const auto& [name, n] : from.unsupported_by_kind) into.unsupported_by_kind[name] += n;
}

std::size_t count_elements(const Node& node) {
  std::size_t n = 0;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* cur = stack.back();
    stack.pop_back();
    if (!cur->is_element()) continue;
    ++n;
    for (const Node& c : cur->children) stack.push_back(&c);
  }
  return n;
}

}  // namespace

RenderStats SceneRenderer::renderImpl(
    Canvas* canvas, const Rect& rect, const IdSet* ids, SelFilterMode mode, const PaintOrder* order,
    int lo, int hi, const ViewRenderParams* params /* raster units come later */) const {
  RenderStats stats;
  if (canvas == nullptr) return stats;
  const Node* svg = findSvgRoot(*root_);
  if (svg == nullptr) return stats;
  if (dynamic_cast<CairoCanvas*>(canvas) != nullptr) {
    // Drawn through a list: a layer then covers only the device box its content reaches,
    // instead of everything the clip allows.
    DrawList list;
    {
      RecordingCanvas recorder(list, canvas->total_matrix());
      stats = renderImpl(&recorder, rect, ids, mode, order, lo, hi, params);
    }
    list.replay(*canvas, Rect{});
    return stats;
  }
  IdMap scratch_ids;
  const IdMap* id_map = begin_cached_render(scratch_ids);
  // A render limited to a rectangle keeps the boxes of what it culled: the next edit of such a
  // node must still find where it was.
  if (mode == 0 && order == nullptr && rect.empty()) world_bounds_.clear();

  Ctx ctx;
  fill_context(ctx, canvas, &stats, id_map, *svg, ids, mode, order, lo, hi);
  attach_bounds_caches(ctx);
  if (ctx.text_draw_cache != nullptr) textCacheBeginRender(*ctx.text_draw_cache, *scene);
  CacheView view;
  const bool units = open_cache_view(view, params, mode, order);
  if (units) ctx.cache_view = &view;
  const int saves = canvas->save_count();
  const Mat3 M = local_transform(*svg);
  open_render_scope(ctx, *canvas, rect, cull_with_render_rect, M);
  ComputedStyle initial;
  initial.viewportDiagonal = viewport_diagonal(ctx.viewport_width, ctx.viewport_height);
  const ComputedStyle style = resolve_style(initial, *svg);
  if (root_has_effects(*svg)) {
    // The root's own clip path, mask, filter and opacity wrap the whole drawing.
    drawGroup(ctx, *svg, style, M, 0);
  } else {
    for (const Node& child : svg->children)
      if (child.is_element()) drawNode(ctx, child, style, M, 0);
  }
  canvas->restore_to_count(saves);
  end_cached_render(units);
  return stats;
}

RenderStats SceneRenderer::recordImpl(DrawList& list, const Mat3& base, const Rect& rect,
                                      const IdSet* ids, SelFilterMode mode, const PaintOrder* order,
                                      int lo, int hi, const ViewRenderParams* params,
                                      int threads) const {
  const Node* svg = findSvgRoot(*root_);
  std::vector<const Node*> children;
  if (svg != nullptr)
    for (const Node& c : svg->children)
      if (c.is_element()) children.push_back(&c);
  threads = std::min<int>(std::max(threads, 1), static_cast<int>(children.size()));
  // Runs must be worth a thread: tiny documents walk on the calling thread.
  std::vector<std::size_t> weight(children.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < children.size(); ++i)
    total += weight[i] = count_elements(*children[i]);
  list.reserve(list.size() + 2 * total + 16);
  if (threads <= 1 || total < 2000 || visited_output != nullptr || root_has_effects(*svg)) {
    RecordingCanvas recorder(list, base);
    return renderImpl(&recorder, rect, ids, mode, order, lo, hi, params);
  }

  RenderStats stats;
  IdMap scratch_ids;
  const IdMap* id_map = begin_cached_render(scratch_ids);
  CacheView view;
  const bool units = open_cache_view(view, params, mode, order);
  const bool unfiltered = mode == 0 && order == nullptr;
  if (unfiltered && rect.empty()) world_bounds_.clear();
  const Mat3 M = local_transform(*svg);
  ComputedStyle initial;
  {
    double vw = 0, vh = 0;
    viewport_size(*svg, vw, vh);
    initial.viewportDiagonal = viewport_diagonal(vw, vh);
  }
  const ComputedStyle style = resolve_style(initial, *svg);
  // The walks share the engine (its drawing is thread-safe) but not the text drawing cache; the
  // engine is made now so that no walk has to make it.
  if (!text_engine_) text_engine_ = std::make_shared<TextEngine>();

  // Contiguous runs of about equal element counts, in document order.
  struct Run {
    std::size_t begin = 0, end = 0;
    DrawList list;
    RenderStats stats;
    std::unordered_map<std::uint64_t, Rect> bounds;
    std::unordered_map<std::uint64_t, CachedShape> paths;
  };
  std::vector<Run> runs(static_cast<std::size_t>(threads));
  {
    std::size_t i = 0, acc = 0;
    for (int k = 0; k < threads; ++k) {
      runs[k].begin = i;
      const std::size_t goal = total * (k + 1) / threads;
      while (i < children.size() && (acc < goal || k == threads - 1)) acc += weight[i++];
      runs[k].end = i;
    }
  }
  auto walk = [&](Run& run) {
    RecordingCanvas recorder(run.list, base);
    Ctx ctx;
    fill_context(ctx, &recorder, &run.stats, id_map, *svg, ids, mode, order, lo, hi);
    if (units) ctx.cache_view = &view;
    ctx.world_bounds = unfiltered ? &run.bounds : nullptr;
    ctx.shared_path_cache = &path_cache_;
    ctx.path_cache = &run.paths;
    ctx.use_budget = use_instance_budget / threads;
    ctx.text_draw_cache = nullptr;
    open_render_scope(ctx, recorder, rect, cull_with_render_rect, M);
    for (std::size_t i = run.begin; i < run.end; ++i) drawNode(ctx, *children[i], style, M, 0);
    recorder.restore_to_count(0);
  };
  std::vector<std::thread> pool;
  for (std::size_t k = 1; k < runs.size(); ++k) pool.emplace_back(walk, std::ref(runs[k]));
  walk(runs[0]);
  for (auto& t : pool) t.join();

  for (Run& run : runs) {
    list.append(std::move(run.list));
    add_stats(stats, run.stats);
    for (auto& [id, box] : run.bounds) world_bounds_[id] = box;
    for (auto& [id, shape] : run.paths) path_cache_.emplace(id, std::move(shape));
  }
  end_cached_render(units);
  return stats;
}

RenderStats SceneRenderer::record_full(DrawList& list, const Mat3& base, const Rect& rect,
                                       int threads) const {
  return recordImpl(list, base, rect, nullptr, 0, nullptr, 0, 0, nullptr, threads);
}

RenderStats SceneRenderer::record_view(DrawList& list, const Mat3& base, const Rect& rect,
                                       const ViewRenderParams& params, int threads) {
  return recordImpl(list, base, rect, nullptr, 0, nullptr, 0, 0, &params, threads);
}

RenderStats SceneRenderer::render_full_parallel(cairo_surface_t* image, const Mat3& base,
                                                const Rect& rect, int threads) const {
  DrawList list;
  const RenderStats stats = record_full(list, base, rect, threads);
  list.replay_tiled(image, threads);
  return stats;
}

RenderStats SceneRenderer::render_view_parallel(cairo_surface_t* image, const Mat3& base,
                                                const Rect& rect, const ViewRenderParams& params,
                                                int threads) {
  DrawList list;
  const RenderStats stats = record_view(list, base, rect, params, threads);
  list.replay_tiled(image, threads);
  return stats;
}

}  // namespace svgscene
