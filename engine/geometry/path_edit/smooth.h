// Smoothing path data: refitting whole paths as smooth curves, and making selected anchors
// smooth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Each subpath flattened, resampled and refitted with cubics (corners sharper than 30° kept) at
// a tolerance that grows with the size of the path; numbers to three decimals. A subpath that is
// too short or cannot be fitted is kept as it was. Empty text when no subpath was fitted.
std::string smooth_path_d(std::string_view d);

// Each selected anchor (node indices) becomes smooth: its handles lie on a line parallel to the
// chord between its neighbours, each a third of its adjacent chord long. `nodes` (when given)
// receives the smoothed anchors' indices in the result. Empty text when nothing changed.
std::string smooth_anchors(std::string_view d, const std::vector<std::int32_t>& selected,
                           std::vector<std::int32_t>* nodes);

// "x,y" with each number rounded to three decimals, in the shortest form: (0.1 + 0.2, 12) gives
// "0.3,12".
std::string point_text3(double x, double y);

}  // namespace svgscene
