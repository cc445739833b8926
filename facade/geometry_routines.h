// Small geometry and value routines that single operations of the style, geometry and object
// families share: boxes of subtrees under a matrix (following `use` references or not), the
// flattening of a group into pathfinder operands, a path proximity test, readers of lengths,
// view boxes and percentages, Select Same's value normalisation, and the first visible text of a
// subtree. Every walk keeps its own stack, so no depth of nesting reaches the call stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace fenwa {

// The six inheritable properties the pathfinder's flattening carries down a group.
struct ShapeStyle {
  std::string fill;
  std::string stroke;
  std::string stroke_width;
  std::string stroke_linecap;
  std::string stroke_linejoin;
  std::string fill_rule;
  // The parent's record with each property the node gives (attribute, else inline style) over it.
  ShapeStyle over(const svgscene::Node& node) const;
};

inline constexpr std::size_t kFNWAMaxGroupShapes = 4000;
// Nodes a use-aware box may visit: nested instances of wide groups multiply, so the walk stops
// adding once this many nodes were visited.
inline constexpr std::int64_t kFNWAUseAwareVisits = 200000;

// The box of the area-text frames ("data-fnwa-area" on text) in the subtree, in document space.
svgscene::Rect fnwa_area_frames_bbox(const svgscene::Node& root, const svgscene::Node& node);

// Appends the filled areas of the group's children (in the group's coordinates under `m`) with
// their even-odd flags; at most kFNWAMaxGroupShapes in all.
void fnwa_collect_group_shapes(const svgscene::Node& group, const svgscene::Mat3& m,
                               const ShapeStyle& style, std::vector<svgscene::PathData>& shapes,
                               std::vector<bool>& even_odd);

// The element itself when it has geometry, else the first such element below an svg or g.
const svgscene::Node* fnwa_first_geometry_node(const svgscene::Node& node);

// The flattened (tolerance 0.25) area of the path, contours summed by absolute value, compared.
bool fnwa_path_area_at_least(const svgscene::PathData& path, double threshold);

// Sorts nids in document order; nids not in the document go last, in their given order.
void fnwa_sort_document_order(const svgscene::Node& root, std::vector<std::uint64_t>& nids);

// Grows `box` by the geometric bounds (no stroke) of the subtree under `m`, following `use`
// references up to 24 levels deep. `visits` is spent one per node; when it runs out the walk
// stops adding.
void fnwa_add_use_aware_bbox(const svgscene::Node& root, const svgscene::Node& node,
                             const svgscene::Mat3& m, svgscene::Rect& box, int depth = 0,
                             std::int64_t visits = kFNWAUseAwareVisits);

// Grows `box` by the node's visible bounds under `m`: its own geometry or text box, else its
// element children's, cut to its clip path. Definitions add nothing.
void fnwa_add_transformed_bbox(const svgscene::Node& root, const svgscene::Node& node,
                               const svgscene::Mat3& m, svgscene::Rect& box);

// True when `p` lies within `tolerance` of the path the data draws under the transform.
bool fnwa_point_near_path(std::string_view d, std::string_view transform, const svgscene::Point& p,
                          double tolerance);

// Reads up to four numbers of a viewBox the way "%lf %lf %lf %lf" does (commas read as blanks,
// C locale); returns how many were read.
int fnwa_scan_view_box(std::string_view text, double out[4]);
// Width and height of a viewBox; 100 by 100 unless four numbers with positive size are read.
svgscene::Point parse_view_box(std::string_view text);

// A length with an optional unit (pt, px, in, mm, cm, pc; blanks ignored) in points.
std::optional<double> fnwa_parse_length_pt(std::string_view text);

// The attribute as a number, a trailing '%' dividing it by 100; `fallback` when empty or unread.
double fnwa_num_or_percent(const svgscene::Node& node, std::string_view name, double fallback);

// The value Select Same compares for one property: defaults filled in, blanks removed,
// lower-cased, fonts' quotes and weight names made uniform.
std::string fnwa_select_same_value(const svgscene::Node& node, std::string_view property);

// Appends to `chain` the elements leading (outermost first) to the first text child below the
// node holding a character other than a blank; false, with `chain` as given, when there is none.
// Titles, descriptions and metadata are skipped.
bool fnwa_first_text_chain(const svgscene::Node& node, std::vector<const svgscene::Node*>& chain);

// The value under `key` when it is a string, else "".
std::string fnwa_json_text(const nlohmann::json& dict, std::string_view key);
// Stores the value under `key` in `out` only when it is a number.
void fnwa_json_number(const nlohmann::json& dict, std::string_view key, double& out);

// The sentence new text objects start with.
const std::string& fnwa_placeholder_text();

}  // namespace fenwa
