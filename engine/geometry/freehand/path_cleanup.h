// Tidying path data that other operations produced (pathfinder results, offset paths, the shape
// builder): zero-length segments go, collinear runs of lines merge, smoothly joined runs are
// re-fitted with fewer cubics where that stays within the tolerance, closed subpaths close
// cleanly and start at a corner. Output is the engine's normalised form: absolute M, L, C and Z,
// numbers rounded to three decimals.
#pragma once

#include <string>
#include <string_view>

namespace svgscene {

// `tol` is a distance in document units (callers pass 0.1 or less); one that is not positive
// becomes 1e-9. Only the engine's own syntax is read: absolute M, L, C, Q and Z as tokens of
// their own, separated from finite numbers by white space or commas. Anything else (relative or
// other commands, a letter joined to a number, numbers that are not finite decimals), and input
// with no subpath, comes back unchanged. Segments after a Z without a new M start a new subpath at
// the closed one's start point, as SVG draws them.
std::string clean_path_d(std::string_view d, double tol);

}  // namespace svgscene
