// Joining open ends of subpaths, within one path or across two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace svgscene {

// Where the joint of join_path_ends lies in its result, so that callers can carry per-anchor
// data along.
struct JoinEndsInfo {
  std::int32_t joint_index = -1;   // node index of the first path's joined end anchor
  std::int32_t bridge_index = -1;  // the connecting line, -1 when the ends met without one
  bool reversed_a = false;         // the first path's subpath was written in reverse
  bool reversed_b = false;         // the second path's subpath was written in reverse
};

// Joins two end anchors `a` and `b` of open subpaths of one path: the same subpath is closed,
// two different ones become one (a line bridges ends that are 0.5 or more apart). Curves of the
// joined subpaths keep their shape and every other subpath is copied as it was. `select` is set
// to -1.
std::string join_anchor_points(std::string_view d, std::int32_t a, std::int32_t b,
                               std::int32_t* select);

// Joins an end of an open subpath of `d` (anchor `a`, or -1 for the nearest) to an end of an open
// subpath of `d2` (`b`, or -1), after mapping `d2` by `matrix` (six numbers as in an SVG matrix(),
// or null; arcs are mapped exactly). The result holds every subpath of both paths; a line bridges
// ends farther apart than `tolerance`. Empty text on failure, including a matrix with a number
// that is not finite.
std::string join_path_ends(std::string_view d, std::int32_t a, std::string_view d2, std::int32_t b,
                           const double* matrix, double tolerance, JoinEndsInfo* info);

}  // namespace svgscene
