// Splitting segments at their middle without changing the shape: de Casteljau at one half for
// Bézier curves, the middle of the sweep for arcs, an explicit midpoint line for a closing
// segment. Smooth curves come back with explicit controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Every segment split; the empty text when nothing was split.
std::string subdivide_path_d(std::string_view d);
// Only the segments at the listed node indices; an empty list gives the empty text.
std::string subdivide_path_d(std::string_view d, const std::vector<std::int32_t>& segments);

}  // namespace svgscene
