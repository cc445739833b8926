// Rounding corners of path data with quadratic fillets whose control point is the corner: the
// corner is cut back along both segments by the radius, never more than half the distance to a
// neighbouring anchor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Rounds the selected anchors (node indices, any order, repeats allowed) at lines and at line,
// quadratic or cubic neighbours. `select` (when given) receives the anchors to select afterwards:
// the selected ones at their new indices and both ends of every fillet. Empty text when nothing
// was rounded.
std::string fillet_corners(std::string_view d, const std::vector<std::int32_t>& anchors,
                           double radius, std::vector<std::int32_t>* select = nullptr);

// Rounds every corner of every closed subpath of a path made only of M, L and Z; numbers "%.3f".
// Empty text when nothing was rounded.
std::string round_corners_whole(std::string_view d, double radius);

}  // namespace svgscene
