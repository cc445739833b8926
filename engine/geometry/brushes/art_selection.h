// Brush art from the selection: the selected shapes as a tree of filled and stroked path leaves in
// document coordinates, live corners applied, transforms baked in and paint resolved, for new
// art, scatter and pattern brushes.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/brushes/art.h"
#include "scene/node.h"

namespace svgscene::brushlib {

// True when the selection gave art with a usable width. `out` is untouched when no node gave art.
bool art_from_selection(const Node& root, const std::vector<std::uint64_t>& ids, ArtNode& out);

}  // namespace svgscene::brushlib
