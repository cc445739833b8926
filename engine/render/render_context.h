// The record one render hands down the node walk (internal to the renderer). Filled once per
// render; the walk changes a few flags around a subtree and always puts them back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "canvas/blend.h"
#include "canvas/canvas.h"
#include "canvas/offscreen_layer.h"
#include "render/computed_style.h"
#include "render/scene_renderer.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

class SceneRenderImageCache;  // render/render_cache.h
struct MeshCache;             // render/render_cache.h
struct CacheView;             // render/raster_units.h
struct BrushLibraryState;     // render/brush_sync.h

struct TextDrawCache;  // render/text_draw_cache.h
class TextEngine;      // text/text_engine.h

struct BoundsResult;    // render/render_bounds.h
struct GeometryBounds;  // render/render_bounds.h

// The canvas fields (canvas, canvas_limit_state, canvas_limit, cull_rect, base_matrix) are the
// CanvasTarget part, which offscreen layers rebind.
struct Ctx : CanvasTarget {
  RenderStats* stats = nullptr;
  const IdMap* id_map = nullptr;
  std::unordered_map<std::uint64_t, Rect>* world_bounds = nullptr;
  std::unordered_map<std::uint64_t, CachedShape>* path_cache = nullptr;
  // Read-only cache consulted first when several threads walk parts of one render (each then
  // fills its own path_cache, merged afterwards).
  const std::unordered_map<std::uint64_t, CachedShape>* shared_path_cache = nullptr;
  const std::string* base_directory = nullptr;
  double viewport_width = 0;
  double viewport_height = 0;
  bool flat_output = false;
  bool outline_mode = false;
  double outline_width = 1.0;
  double non_scaling_stroke_unit = 1.0;
  double text_stroke_scale = 1.0;
  bool gpu_mesh_rendering = false;
  std::int32_t display_quality = 1;
  const IdSet* selection_ids = nullptr;
  SelFilterMode selection_mode = 0;
  const PaintOrder* paint_order = nullptr;
  std::int32_t window_low = 0;
  std::int32_t window_high = 0;
  std::unordered_set<const Node*> masks_in_progress;
  const Rect* text_box = nullptr;
  // Text: the renderer's text drawing cache (null without a scene and in walks on several
  // threads), the slot of its engine (made there on the first text drawn), and, only while
  // text outlines are collected, the character-data node of every run laid out.
  TextDrawCache* text_draw_cache = nullptr;
  std::shared_ptr<TextEngine>* text_engine = nullptr;
  std::vector<const Node*>* text_sink = nullptr;
  const IdSet* recolor_targets = nullptr;
  const RecolorFn* recolor_fn = nullptr;
  bool recolor_active = false;
  bool knockout_pass = false;
  std::vector<std::uint64_t>* visited_output = nullptr;
  bool cull_test_on = true;
  const Node* root = nullptr;
  bool recording_unit = false;
  bool indirect_content = false;
  std::uint64_t recording_unit_id = 0;
  bool pending_image = false;
  std::int32_t group_depth = 0;
  bool direct_blend_active = false;
  BlendMode direct_blend_mode = BlendMode::src_over;
  std::shared_ptr<const Blender> direct_blender;
  bool inside_top_level_group = false;
  bool scene_attached = false;

  // Bounds on the work of one render: how deep the walk goes, how many elements `use` elements
  // may instance in all, and which `use` targets are being drawn (a reference back to one of them
  // is a cycle).
  std::int32_t walk_depth = 0;
  std::int64_t use_budget = 0;
  std::unordered_set<const Node*> uses_in_progress;

  // Patterns, markers and clip paths whose content is being drawn: a reference back to one of
  // them is a cycle and draws nothing.
  std::unordered_set<const Node*> refs_in_progress;
  // Offscreen layers (filters) open on this context's canvases; finished ones are dropped when
  // the next one opens.
  std::vector<std::shared_ptr<Canvas>> offscreen_layers;
  // Per-render bounds tables (node id to bounds); present only when the renderer supplies them.
  std::unordered_map<std::uint64_t, BoundsResult>* paint_bounds = nullptr;
  std::unordered_map<std::uint64_t, GeometryBounds>* geometry_bounds = nullptr;
  std::unordered_map<std::uint64_t, BoundsResult>* clip_bounds = nullptr;

  // Caches that outlive the render (present only when the renderer supplies them).
  SceneRenderImageCache* image_cache = nullptr;
  const ImageLoadOptions* image_options = nullptr;
  MeshCache* mesh_cache = nullptr;
  // Raster units: the cache view of this render (null when units are off) and the ids of the
  // nodes being drawn, outermost first, which a unit's entry keeps as its key path.
  CacheView* cache_view = nullptr;
  std::vector<std::uint64_t> key_path;
  // The renderer's parsed brush library and stroke geometry cache.
  BrushLibraryState* brushes = nullptr;
};

// A member-wise copy for drawing into another canvas; changes to it do not reach the parent.
Ctx derive_render_context(const Ctx& parent);

// Elements below this depth of the walk are not drawn (explicit bound instead of overflowing the
// stack on pathological nesting).
inline constexpr std::int32_t kMaxWalkDepth = 256;

// Charges drawing `content` to the render's instance budget by its element count, as `use`
// instances are (so are mask, marker and pattern content); false, with the budget spent, when it
// does not fit.
bool charge_budget(Ctx& ctx, const Node& content);

void drawNode(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle, const Mat3& parentWorld,
              int depth);
void drawShape(Ctx& ctx, const Node& node, const ComputedStyle& style, const Mat3& world);
void drawGroup(Ctx& ctx, const Node& node, const ComputedStyle& style, const Mat3& world,
               int depth);
void drawUse(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle, const Mat3& parentWorld,
             int depth);
void drawImage(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle, const Mat3& world);
// A nested svg element's viewport: where it lies and clips in its parent's user space (lengths
// against the parent viewport's size), the matrix into its content, and the size its content
// resolves percentages against.
struct NestedViewport {
  bool drawn = false;  // false: a width or height of 0 or less disables it
  bool clips = true;   // false for overflow visible or auto
  Rect clip;
  Mat3 matrix;
  double inner_width = 0;
  double inner_height = 0;
};
NestedViewport nested_viewport(const Node& node, double parent_width, double parent_height);
bool isUnitCandidate(const Ctx& ctx, const Node& node);  // render/raster_units.cpp

// The drawing path of a shape (cached per node id when the context has a path cache); null for
// an element without geometry.
const CachedShape* shape_path(Ctx& ctx, const Node& node, CachedShape& scratch);
// Stroke alignment from "data-fnwa-stroke-align": extent factor 0.5 centred or inside, 1 outside.
struct StrokeAlign {
  bool centred = true;
  bool inside = false;
  double extent = 0.5;
};
StrokeAlign stroke_alignment(const Node& node);
// Local paint box of a shape with its own style and world matrix: geometry box grown by the
// stroke's reach (a non-scaling stroke's width measured under `world`); false for other kinds.
bool shape_paint_box(Ctx& ctx, const Node& node, const ComputedStyle& style, const Mat3& world,
                     Rect& out);

// Clipping, masks, filters and paint-server shaders (clip_mask.cpp, filter_layer.cpp,
// gradient_shader.cpp, pattern_shader.cpp).
// Intersects the canvas clip with the clip path's outline; true when it clipped.
bool applyClip(Ctx& ctx, const Node& clip_path, const Rect& box);
// Opens the node's filter layer; true when one was opened (the caller restores the canvas once
// after drawing the node).
bool applyFilter(Ctx& ctx, const Node& node, const Rect& box);
class OffscreenCanvas;
struct MaskScope {
  bool open = false;
  bool hidden = false;         // the mask region shows nowhere: the drawing is discarded
  const Node* mask = nullptr;  // null: no mask in force
  Rect region;                 // the mask region in the masked node's local coordinates
  Rect box;                    // the masked node's bounding box
  std::shared_ptr<OffscreenCanvas> layer;
};
// Opens the node's mask; endMask draws the mask content and composites. Always in pairs, with
// nothing left open in between.
MaskScope beginMask(Ctx& ctx, const Node& node, const Rect& box);
void endMask(Ctx& ctx, MaskScope& scope);
// The shader of a gradient or pattern element; null when it yields none.
std::shared_ptr<cairo_pattern_t> make_server_shader(Ctx& ctx, const Node& server, const Rect& box,
                                                    double opacity);

}  // namespace svgscene
