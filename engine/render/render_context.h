// The record one render hands down the node walk (internal to the renderer). Filled once per
// render; the walk changes a few flags around a subtree and always puts them back.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/blend.h"
#include "render/canvas.h"
#include "render/computed_style.h"
#include "render/scene_renderer.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

struct Ctx {
  Canvas* canvas = nullptr;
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
  const IdSet* recolor_targets = nullptr;
  const RecolorFn* recolor_fn = nullptr;
  bool recolor_active = false;
  bool knockout_pass = false;
  std::vector<std::uint64_t>* visited_output = nullptr;
  const Rect* cull_rect = nullptr;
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
  Mat3 base_matrix;
  bool scene_attached = false;

  // Bounds on the work of one render: how deep the walk goes, how many elements `use` elements
  // may instance in all, and which `use` targets are being drawn (a reference back to one of them
  // is a cycle).
  std::int32_t walk_depth = 0;
  std::int64_t use_budget = 0;
  std::unordered_set<const Node*> uses_in_progress;
};

// A member-wise copy for drawing into another canvas; changes to it do not reach the parent.
Ctx derive_render_context(const Ctx& parent);

// Elements below this depth of the walk are not drawn (explicit bound instead of overflowing the
// stack on pathological nesting).
inline constexpr std::int32_t kMaxWalkDepth = 256;

void drawNode(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle, const Mat3& parentWorld,
              int depth);
void drawShape(Ctx& ctx, const Node& node, const ComputedStyle& style, const Mat3& world);
void drawGroup(Ctx& ctx, const Node& node, const ComputedStyle& style, const Mat3& world,
               int depth);
void drawUse(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle, const Mat3& parentWorld,
             int depth);
Mat3 svgViewportMatrix(const Node& node);
bool isUnitCandidate(const Ctx& ctx, const Node& node);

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

// Places where clipping, masks and filters hook in; they draw nothing until those land.
bool applyClip(Ctx& ctx, const Node& clip_path, const Rect& box);
bool applyFilter(Ctx& ctx, const Node& node, const Rect& box);
struct MaskScope {
  bool open = false;
};
MaskScope beginMask(Ctx& ctx, const Node& node, const Rect& box);
void endMask(Ctx& ctx, MaskScope& scope);
// The shader of a gradient or pattern element; null when it yields none (for now every one).
std::shared_ptr<cairo_pattern_t> make_server_shader(Ctx& ctx, const Node& server, const Rect& box,
                                                    double opacity);

}  // namespace svgscene
