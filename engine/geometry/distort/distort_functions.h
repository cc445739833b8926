// The distortion path functions: punk and bloat, twirl, zig zag, tweak and free distort. Each is a
// value object that maps one path's data (with the rectangle it is distorted in, both in the
// path's own coordinates) to new path data; empty path data means there is nothing to write.
// All of them work on subpaths of cubic pieces and map control points directly, with no fitting.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene {

struct CubicSubpath {
  std::vector<Cubic> pieces;  // each starts where the previous one ends; never empty in a list
  bool closed = false;
};

using DistortPathFn = std::function<PathData(const PathData&, const Rect&)>;
using DistortPointMap = std::function<Point(const Point&)>;

// Lines, quadratics and arcs become cubics; zero-length lines add nothing and subpaths without
// pieces are left out.
std::vector<CubicSubpath> to_cubic_subpaths(const PathData& path);
// Straight pieces are written as lines, the rest as cubics. Empty path data when a coordinate is
// not finite, so that no NaN or infinity ever reaches the path data text.
PathData from_cubic_subpaths(const std::vector<CubicSubpath>& subpaths);
// Splits each piece (de Casteljau, equal parameter steps, at most 64 parts) so that no part is
// much longer than `tolerance`, then sends every point through `map`.
std::vector<CubicSubpath> map_cubic_subpaths(const std::vector<CubicSubpath>& subpaths,
                                             const DistortPointMap& map, double tolerance);

// The makers; the framework clamps and defaults the values first.
DistortPathFn makePunkBloat(double k);
DistortPathFn makeTwirl(double turn_radians);
DistortPathFn makeZigZag(double size, int ridges, bool smooth);
DistortPathFn makeTweak(double h, double v, bool anchors, bool in, bool out, std::uint32_t seed);
DistortPathFn makeFreeDistort(const std::array<double, 8>& offsets);

}  // namespace svgscene
