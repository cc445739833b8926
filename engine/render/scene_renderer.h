// The scene renderer: draws the document tree below a root node into a canvas, whole, limited to
// a view, or filtered to a selection. A render walks the tree once into a DrawList (layers are
// then bounded by what they hold) and replays it: into the caller's canvas, or in tiles of an
// image on several threads (render_*_parallel).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "canvas/canvas.h"
#include "image/image_loader.h"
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
class SceneRenderImageCache;
struct RasterUnitCache;
struct MeshCache;
struct CacheView;
struct TextDrawCache;
class TextEngine;
struct BrushLibraryState;
struct BoundsCaches;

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
  // The area changed since the last call (world coordinates), reset to empty by the call; read
  // dirty_everything() first when a change could not be bounded.
  Rect take_dirty_rect();
  bool dirty_everything() const { return dirty_everything_; }

  // Caches that outlive renders (images, raster units, meshes) and their reports.
  void set_async_images(std::function<void()> ready);
  // Moves finished background decodes into the cache; call on the rendering thread.
  void images_became_ready();
  void release_transient_caches();
  void clear_raster_cache();
  int invalidate_file_images();
  int release_gpu_images();
  void prime_image_textures(void* gpu);
  std::string cache_report() const;
  std::string image_cache_report() const;
  // Blocks until queued decodes have been delivered into the mailbox (tests and benchmarks).
  void wait_for_image_decodes();
  SceneRenderImageCache& image_cache() const { return *image_cache_; }
  RasterUnitCache& raster_cache() const { return *raster_cache_; }
  MeshCache& mesh_cache() const { return *mesh_cache_; }
  TextDrawCache& text_draw_cache() const { return *text_draw_cache_; }
  BrushLibraryState& brush_library() const { return *brushes_; }
  BoundsCaches& bounds_caches() const { return *bounds_; }
  // Brings the parsed brush library up to the document's library text (each render does).
  void syncBrushLibrary() const;

  // Painting order of the drawing root's descendants (drag previews draw below and above).
  PaintOrder paint_order() const;
  // The id map every reference resolves through, kept while the scene's structure holds.
  const IdMap* defsRegistry(const Node* unused = nullptr) const;
  const IdSet& referenced_ids() const { return referenced_ids_; }
  // World box of the shapes below a node (geometry only); empty when none.
  Rect subtree_world_bbox(std::uint64_t id) const;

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
  // When set, drawing appends the nid of every node it draws (not culled, hidden or
  // non-rendering); single-threaded walks only.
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
  // How far image references may reach: previews and exports of untrusted documents switch
  // file references off here.
  ImageLoadOptions image_options;

 private:
  void sync_with_scene() const;
  // Opens a render's use of the caches (counter, decodes, registry); closes it with trims.
  const IdMap* begin_cached_render(IdMap& scratch) const;
  void end_cached_render(bool units) const;
  // Hands the kept bounds tables to a single-thread walk, emptied when their keys changed.
  void attach_bounds_caches(Ctx& ctx) const;
  // Fills the render's raster-unit view from the view parameters; false when units are off.
  bool open_cache_view(CacheView& view, const ViewRenderParams* params, SelFilterMode mode,
                       const PaintOrder* order) const;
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

  std::unique_ptr<SceneRenderImageCache> image_cache_;
  std::unique_ptr<RasterUnitCache> raster_cache_;
  std::unique_ptr<MeshCache> mesh_cache_;
  std::unique_ptr<BrushLibraryState> brushes_;
  std::unique_ptr<BoundsCaches> bounds_;
  mutable Rect dirty_rect_;
  mutable bool dirty_everything_ = false;
  // The defs registry: ids to elements, ids of elements some href names, and the scene's
  // structure generation it was built at.
  mutable IdMap defs_ids_;
  mutable IdSet referenced_ids_;
  mutable std::uint64_t defs_generation_ = ~0ull;
  mutable bool defs_valid_ = false;
  // Laid-out text by node, used by single-thread walks only, and the text engine, made on the
  // first text drawn. Draw lists that hold text share the engine, so it outlives them.
  std::unique_ptr<TextDrawCache> text_draw_cache_;
  mutable std::shared_ptr<TextEngine> text_engine_;
};

}  // namespace svgscene
