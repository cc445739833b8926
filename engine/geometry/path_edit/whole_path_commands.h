// Whole-path edits as undoable commands: join two paths, close the open ends of one, smooth and
// add anchors. Each runs one transaction with its own label, reads a path's corner source and
// writes through its live corners, and leaves no undo step when nothing changed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/scene.h"

namespace svgscene {

// The number of anchors of a path-data text.
std::size_t path_anchor_count(std::string_view d);

// The one listed node when the list holds exactly one path whose corner source has closable
// open subpaths; null otherwise.
const Node* single_closable_path(const Scene& scene, const std::vector<std::uint64_t>& nids);

// "Join paths": the two listed paths, in document order A (lower) then B, become one: B's
// geometry, mapped into A's coordinates, joins A at the nearest open ends; per-anchor pressure
// follows; B goes. A's nid, or 0 when nothing was joined.
std::uint64_t join_paths_command(Scene& scene, const std::vector<std::uint64_t>& nids);
// "Join paths" on a single path: its open subpaths are closed. Its nid, or 0.
std::uint64_t close_path_command(Scene& scene, const std::vector<std::uint64_t>& nids);
// 1 when two open paths can be joined, 2 when one path can be closed, else 0.
int join_mode(const Scene& scene, const std::vector<std::uint64_t>& nids);
// "Smooth": every listed path's "d" smoothed and its live corners baked; selects the list.
bool smooth_paths_command(Scene& scene, const std::vector<std::uint64_t>& nids);
// "Add Anchor Points": one new anchor in the middle of every line and cubic segment.
bool add_anchor_points_command(Scene& scene, const std::vector<std::uint64_t>& nids);

}  // namespace svgscene
