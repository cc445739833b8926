// Stamped brush strokes: copies of a brush's artwork placed along a spine and stored as one
// recognisable group ("fnwa-brush-stroke") that keeps the spine and the brush definition, so the
// stroke can be rebuilt, recognised, expanded, or turned back into a plain path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/freehand/brush_placement.h"
#include "geometry/freehand/pencil.h"
#include "scene/node.h"

namespace svgscene {

class Scene;

struct BrushMeta {
  std::string spine;     // data-fnwa-brush-spine
  std::string brush_id;  // data-fnwa-brush-id
  std::string def;       // data-fnwa-brush-def
  std::string id;        // the group's id; a rebuilt group keeps it
};

struct BrushPaint {
  std::string fill;
  std::string stroke;
};

struct BrushBuild {
  bool ok = false;
  Node group;
  int stamps = 0;
};

struct BrushStampResult {
  bool ok = false;
  std::uint64_t nid = 0;
  int stamps = 0;
  std::string label;
};

// Copied artwork nodes (stamp groups included) one build may make; past it the build fails.
inline constexpr std::size_t kBrushStampNodeBudget = 2000000;

// Trimmed of characters 9 to 13 and blanks, ASCII lower-cased.
std::string brush_trim_lower(std::string_view s);
// A plain colour: not empty, none, inherit, transparent, currentcolor or url(...).
bool brush_paint_is_flat(const std::string& value);
// The property from the inline style when its first declaration there is non-empty (then
// `from_style` is set), else the attribute as stored.
std::string brush_style_or_attr(const Node& node, std::string_view property, bool& from_style);
// The first flat fill and stroke met breadth-first from the group.
BrushPaint brush_paint_read(const Node& group);
// Fills the meta from a group carrying a non-empty spine; false (meta untouched) otherwise.
bool brush_meta_read(const Node& node, BrushMeta& meta);
// "#abc" expanded to "#aabbcc" after brush_trim_lower.
std::string brush_norm_color(const std::string& value);
// A deep copy to insert afresh: nids 0, the first "id" of every element dropped, everything
// written anew.
Node brush_copy_stamp_node(const Node& node);

// Builds the stored group: artwork parsed, recoloured from `paint` when it has one colour or
// none, one child per placement. ok false without artwork, without placements, without an id
// (no meta id and no callable id function), or past `node_budget` copied nodes.
BrushBuild brush_stamp_build(const ArcSampler& spine, const BrushBBox& box, const BrushDef& def,
                             const std::function<std::string()>& make_id, const BrushMeta* meta,
                             const BrushVelocity* velocity, const BrushPaint* paint,
                             std::size_t node_budget = kBrushStampNodeBudget);

// Inserts a built stroke at (parent, index) in one step ("Brush Stroke" for an empty label),
// replacing `replace` when not 0. Nothing changes (ok false) when the build fails or the parent
// is no element of the scene.
BrushStampResult brush_stamp(Scene& scene, std::uint64_t parent, std::size_t index,
                             const ArcSampler& spine, const BrushBBox& box, const BrushDef& def,
                             const std::function<std::string()>& make_id, bool select,
                             std::uint64_t replace, const std::string& label, const BrushMeta* meta,
                             const BrushVelocity* velocity, const BrushPaint* paint);

// Replaces the group by a pencil path along its stored spine ("Remove Brush" for an empty
// label). Refused without group, parent or spine, without an id, or when the path cannot be
// inserted (the group then stays).
PencilResult brush_unstamp(Scene& scene, std::uint64_t parent, std::size_t index,
                           std::uint64_t group, const BrushMeta& meta, const CurShapePaint& paint,
                           const std::function<std::string()>& make_id, bool select,
                           const std::vector<std::pair<std::string, std::string>>& extra,
                           const std::string& label);

}  // namespace svgscene
