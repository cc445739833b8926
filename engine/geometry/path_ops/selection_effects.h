// Path effects applied to the shapes of the selection as one undo step: roughen and trim rewrite
// the shapes in place, hatch fill and pattern along a path add artwork above them, round corners
// and subdivide rewrite geometry (basic shapes that cannot hold the result become paths in their
// place). Also the shared machinery: the shape targets of a selection, the in-place rewrite and
// the generation of new artwork per target.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/path_effects.h"
#include "geometry/path_ops/convert.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct SelectionEditResult {
  bool ok = false;
  std::int32_t changed = 0;
  std::int32_t unchanged = 0;
  std::vector<std::uint64_t> ids;  // the selection afterwards; empty unless ok
};

struct SubdivideResult {
  bool ok = false;
  std::int32_t changed = 0;
  std::vector<std::uint64_t> ids;
};

enum class PatternStamp : int { circle = 0, square = 1, triangle = 2, bar = 3 };

// New geometry from a target's geometry (empty: leave the target alone).
using SelectionPathFn = std::function<PathData(const PathData&, const Node&)>;
// The attributes of the artwork generated for a target, after "d" and "id".
using SelectionAttrFn =
    std::function<std::vector<std::pair<std::string, std::string>>(const Node&)>;

// The shapes (path and basic shapes) named by the ids or found inside named groups and links, in
// document order, each once.
std::vector<std::uint64_t> collect_shape_targets(const Scene& scene,
                                                 const std::vector<std::uint64_t>& ids);
// Rewrites every target's geometry inside the open transaction. Basic shapes become paths at
// their place; with `replace` false the shape stays behind hidden (display none) and the
// selection is not touched.
SelectionEditResult transform_selection_in_tx(Scene& scene, Transaction& tx,
                                              const std::vector<std::uint64_t>& ids,
                                              const SelectionPathFn& fn, bool replace);
// One undo step under `label`; rolled back when nothing changed.
SelectionEditResult transform_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                        const std::string& label, const SelectionPathFn& fn);
// Adds one path element directly above each target, from its geometry in the parent's
// coordinates. Refused (nothing opened) without an id source.
SelectionEditResult generate_from_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                            const std::string& label, const SelectionPathFn& fn,
                                            const SelectionAttrFn& attrs, const IdSource& next_id);

// "path", "rect", "circle", "ellipse", "line", "polyline" or "polygon": the local names of the
// elements the path operations take as shapes.
bool is_shape_name(std::string_view local_name);
// Attributes that describe geometry, which a path made from a shape must not inherit.
bool is_geometry_attr(std::string_view local_name);
// Not empty, "none" or "transparent" (trimmed, any case).
bool paint_is_visible(std::string_view paint);
// The fill rule as drawn: the inline style's declaration, else the attribute.
bool uses_evenodd(const Node& node);
// The stroke attribute when visible, else the fill attribute when visible, else "#000000".
std::string ink_color_of(const Node& node);
// The stamp centred on its origin; values outside 1..3 make the circle.
PathData pattern_stamp_path(PatternStamp stamp, double size);

SelectionEditResult roughen_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                      double segment_length, double deviation, unsigned seed,
                                      const IdSource& next_id);
SelectionEditResult roughen_selection_in_tx(Scene& scene, Transaction& tx,
                                            const std::vector<std::uint64_t>& ids,
                                            double segment_length, double deviation, unsigned seed,
                                            bool replace);
SelectionEditResult trim_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                   double start, double stop, bool complement,
                                   const IdSource& next_id);
SelectionEditResult hatch_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                    double angle_degrees, double spacing, double line_width,
                                    const std::string& color, const IdSource& next_id);
SelectionEditResult pattern_along_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                            PatternStamp stamp, double size, double spacing,
                                            double phase, StampStyle style,
                                            const IdSource& next_id);

// "Round Corners": rect radii set, paths and straight shapes rounded, circles left alone.
SelectionEditResult round_corners(Scene& scene, const std::vector<std::uint64_t>& ids,
                                  double radius, const IdSource& next_id);
// A plainer Round Corners over the named elements only (no groups, no curve fallback).
SelectionEditResult round_corners_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                            double radius);
// "Subdivide": every segment of the selected paths and shapes split; live corners stay live.
SubdivideResult subdivide_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                    const IdSource& next_id);

}  // namespace svgscene
