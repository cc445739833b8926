// The pathfinder: the shape modes that combine the selected objects into one path (unite, minus
// front, intersect, exclude, minus back) and the operations that cut them into several (divide,
// crop, trim, merge). Operands are taken in painting order; one selected group stands for its
// drawable members; a group operand counts with the filled areas and stroke outlines of its
// descendants. A boolean operation the kernel cannot compute refuses the whole operation: only a
// real empty result removes the operands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"

namespace svgscene {

// Paint values a group hands down to the shapes it is flattened into.
struct GroupShapeStyle {
  std::string fill, stroke, stroke_width, stroke_linecap, stroke_linejoin, fill_rule;
};

// The filled areas (with their stroke outlines) of the group's visible descendants, mapped by
// `m` and appended with their even-odd flags; at most 4000 shapes in all.
void collect_group_shapes(const Node& group, const Mat3& m, const GroupShapeStyle& style,
                          std::vector<PathData>& shapes, std::vector<bool>& even_odd);

// The node itself when it has geometry, else (for svg and g) the first descendant that has.
const Node* first_geometry_node(const Node& node);

// Whether the summed absolute area of the path's flattened contours reaches `threshold`.
bool path_area_at_least(const PathData& path, double threshold);

// An element with geometry, or an svg or g with such a descendant.
bool has_drawable(const Node& node);

// The drawable, displayed children of an svg or g without clip path or mask (at most 4000).
std::vector<const Node*> pathfinder_group_members(const Node& node);

// The balanced pairwise union; false when a union could not be computed.
bool union_all(const std::vector<PathData>& paths, const std::vector<bool>& even_odd,
               PathData& out);

struct PathfinderResult {
  bool ok = false;                  // something was written, or the operands were removed
  bool emptied = false;             // an empty result removed the operands
  std::vector<std::uint64_t> nids;  // the result nodes
};

// "unite", "subtract", "intersect", "exclude", "subtract_back"; one undo step.
PathfinderResult pathfinder_combine(Scene& scene, const std::vector<std::uint64_t>& nids,
                                    std::string_view op);

// "divide", "crop", "trim", "merge"; one undo step.
PathfinderResult pathfinder_split(Scene& scene, const std::vector<std::uint64_t>& nids,
                                  std::string_view op);

// The undo label of an op word; empty for a word that is none.
std::string pathfinder_label(std::string_view op);

// Fragments of each operand: every area ends up with the frontmost operand covering it. False
// when a boolean operation fails or the fragments would pass `max_fragments`.
bool divide_pieces(const std::vector<PathData>& shapes, const std::vector<bool>& even_odd,
                   std::vector<std::vector<PathData>>& pieces, std::size_t max_fragments = 20000);

struct PathfinderOperandCount {
  std::size_t total = 0;
  std::size_t boolable = 0;
  bool expanded = false;
};

// What the scene's current selection gives as operands.
PathfinderOperandCount pathfinder_operand_count(const Scene& scene);

}  // namespace svgscene
