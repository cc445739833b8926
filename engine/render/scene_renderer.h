// The scene renderer: draws the document tree below a root node into a canvas, whole, limited to
// a view, or filtered to a selection. A render walks the tree once into a DrawList (layers are
// then bounded by what they hold) and replays it: into the caller's canvas, or in tiles of an
// image on several threads (render_*_parallel).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/canvas.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct RenderStats {
  std::int32_t nodes_visited = 0;
  std::int32_t nodes_culled = 0;
  std::int32_t raster_hits = 0;
  std::int32_t raster_built = 0;
  std::int32_t raster_pending = 0;
  std::int32_t raster_live = 0;
  std::int32_t raster_hot = 0;
  double raster_ms = 0;
  std::int32_t images_pending = 0;
  std::int32_t shapes_drawn = 0;
  std::int32_t images_drawn = 0;
  std::int32_t texts_drawn = 0;
  std::int32_t groups = 0;
  std::int32_t uses_drawn = 0;
  std::int32_t clips_applied = 0;
  std::int32_t gradients_used = 0;
  std::int32_t patterns_used = 0;
  std::int32_t meshes_used = 0;
  std::int32_t diffusions_used = 0;
  std::int32_t markers_drawn = 0;
  std::int32_t filters_used = 0;
  std::int32_t masks_applied = 0;
  std::int32_t strokes_aligned = 0;
  std::int32_t nonscaling_strokes = 0;
  std::int32_t layers = 0;
  std::int32_t unsupported = 0;
  std::map<std::string, int> unsupported_by_kind;
  // `use` instances refused because the render's instance budget was spent, or because their
  // target was already being drawn by an enclosing `use` (a reference cycle).
  std::int32_t use_budget_exceeded = 0;
  std::int32_t use_cycles = 0;
  // Elements left undrawn because they lie deeper than the walk goes.
  std::int32_t depth_exceeded = 0;
};

struct ViewRenderParams {
  void* gpu_context = nullptr;  // no GPU here: always null; kept for the callers' shape
  double scale = 1;             // device pixels per world unit
  double raster_budget = 0;     // milliseconds of raster building per render
  Rect visible;                 // world coordinates
  bool units_enabled = false;
  bool large_document = false;
};

using SelFilterMode = std::int32_t;  // 0 none, 1 all but the ids, 2 only the ids

struct PaintOrderEntry {
  std::int32_t first = 0;
  std::int32_t end = 0;
};

using IdSet = std::unordered_set<std::uint64_t>;
using PaintOrder = std::unordered_map<std::uint64_t, PaintOrderEntry>;
using IdMap = std::unordered_map<std::string, const Node*>;
using RecolorFn = std::function<std::uint32_t(std::uint32_t)>;

// A shape's drawing path and its tight geometry box, kept per node id across renders.
struct CachedShape {
  CanvasPath path;
  Rect bbox;
};

struct Ctx;

class SceneRenderer : public UndoObserver {
 public:
  // `root` is not owned and must outlive the renderer.
  explicit SceneRenderer(const Node& root);
  // Leaves the attached scene's observer list.
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  RenderStats render_full(Canvas* canvas, const Rect& rect) const;
  RenderStats render_view(Canvas* canvas, const Rect& rect, const ViewRenderParams& params);
  RenderStats render_filtered(Canvas* canvas, const IdSet& ids, SelFilterMode mode,
                              const Rect& rect, const PaintOrder* order, int lo, int hi) const;
  RenderStats renderImpl(Canvas* canvas, const Rect& rect, const IdSet* ids, SelFilterMode mode,
                         const PaintOrder* order, int lo, int hi,
                         const ViewRenderParams* params) const;

  // The same renders into an ARGB32 image surface, split into tiles drawn on `threads` threads:
  // the tree is walked once into a draw list (`base` maps the document's user space to the
  // image's pixels), which the tiles replay, each with its own cairo context and culling.
  RenderStats render_full_parallel(cairo_surface_t* image, const Mat3& base, const Rect& rect,
                                   int threads) const;
  RenderStats render_view_parallel(cairo_surface_t* image, const Mat3& base, const Rect& rect,
                                   const ViewRenderParams& params, int threads);

  // The walk alone: records the render into `list` (device space of `base`). With threads > 1
  // the drawing root's children are split into runs walked on that many threads, each into its
  // own list, joined in document order; the scene is only read meanwhile.
  RenderStats record_full(DrawList& list, const Mat3& base, const Rect& rect, int threads) const;
  RenderStats record_view(DrawList& list, const Mat3& base, const Rect& rect,
                          const ViewRenderParams& params, int threads);

  void set_recolor_preview(IdSet targets, RecolorFn fn);
  bool recolor_preview_active() const { return !recolor_targets_.empty() && recolor_fn_; }

  // Drops what the renderer keeps for the changed nodes.
  void on_applied(const ChangeSet& set, Direction direction,
                  const std::set<std::uint64_t>& dirty) override;
  void invalidate_node(std::uint64_t id);
  void clear_caches();

  // World box of every node drawn by the last unfiltered render.
  const std::unordered_map<std::uint64_t, Rect>& world_bounds() const { return world_bounds_; }
  void set_flat_output(bool flat) { flat_output_ = flat; }
  bool flat_output() const { return flat_output_; }

  // The first `svg` element below `node` (not `node` itself), depth first; null when none.
  static const Node* findSvgRoot(const Node& node);

  // Set by the owner between renders.
  Scene* scene = nullptr;  // attached scene; the owner adds the renderer to its observers
  mutable std::uint64_t synced_revision = 0;  // moved on by each render's catch-up
  bool dirty_tracking = true;
  std::vector<std::uint64_t>* visited_output = nullptr;
  std::string base_directory;
  bool outline_mode = false;
  double outline_width = 1.0;
  bool gpu_mesh_rendering = false;
  double non_scaling_stroke_unit = 1.0;
  std::int32_t display_quality = 1;
  bool cull_with_render_rect = true;
  // Elements that `use` elements may instance in one render, over all of them: a chain of uses
  // that fans out is cut off there instead of multiplying the work.
  std::int64_t use_instance_budget = 1'000'000;

 private:
  void sync_with_scene() const;
  RenderStats recordImpl(DrawList& list, const Mat3& base, const Rect& rect, const IdSet* ids,
                         SelFilterMode mode, const PaintOrder* order, int lo, int hi,
                         const ViewRenderParams* params, int threads) const;
  Ctx* fill_context(Ctx& ctx, Canvas* canvas, RenderStats* stats, const IdMap* id_map,
                    const Node& svg, const IdSet* ids, SelFilterMode mode, const PaintOrder* order,
                    int lo, int hi) const;

  const Node* root_;
  mutable std::unordered_map<std::uint64_t, Rect> world_bounds_;
  mutable std::unordered_map<std::uint64_t, CachedShape> path_cache_;
  bool flat_output_ = false;
  IdSet recolor_targets_;
  RecolorFn recolor_fn_;
};

}  // namespace svgscene
