// Stacking order: the arrange commands move selected nodes within their own parents only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// Passed over by a stacking step without counting: non-elements and `title` / `defs` elements.
bool is_z_skippable(const Node& node);

// Every node of the tree numbered in pre-order from the document node (which is 0).
std::unordered_map<const Node*, std::size_t> number_preorder(const Node& root);

bool z_move_top(Scene& scene, const std::vector<std::uint64_t>& nids);
bool z_move_bottom(Scene& scene, const std::vector<std::uint64_t>& nids);
bool z_move_up(Scene& scene, const std::vector<std::uint64_t>& nids);
bool z_move_down(Scene& scene, const std::vector<std::uint64_t>& nids);
// `steps` forward (up) or backward steps in one undo step, ending after a step that moved nothing.
bool z_reorder(Scene& scene, const std::vector<std::uint64_t>& nids, bool up, int steps);

}  // namespace svgscene
