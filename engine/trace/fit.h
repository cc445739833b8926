// Curve fitting of the tracer: cubic fitting of point runs, refitting of closed polygon paths
// at their corners, and fitting of pixel boundary contours into Bézier paths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "trace/records.h"

namespace svgtrace {

using Cubic = std::array<Point, 4>;  // start, first control, second control, end

struct Segment {
  Cubic c;
  std::uint8_t straight = 0;
};

struct IntPoint {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

// Fits cubics to `points` (at least 2) leaving along t1 and arriving along t2, appending to `out`;
// splitting stops once `depth` passes `max_depth`.
void fit_cubics(const Point* points, std::size_t count, std::vector<Cubic>& out,
                std::uint32_t depth, Point t1, Point t2, double tolerance,
                std::uint32_t max_depth = 40);

// Arc length of a cubic to 1e-6; the exact chord when both handles lie on the anchors.
double cubic_arc_length(const Cubic& c);
Point cubic_point(const Cubic& c, double t);

Segment segment_at(const std::vector<PathNode>& nodes, std::size_t i);
// Joints (0 <= j < n) whose turn is strictly greater than `corner_angle` degrees, increasing.
std::vector<std::size_t> find_corners(const std::vector<Segment>& segments, bool closed,
                                      double corner_angle);
std::optional<TracePath> refit_path(const TracePath& path, const FitParams& params);

int turn_sign(const std::vector<Point>& points, std::size_t i);
void simplify_polyline(const std::vector<Point>& points, std::vector<std::uint8_t>& keep,
                       std::size_t first, std::size_t last, double tolerance);
std::optional<TracePath> fit_contour(const IntPoint* points, std::size_t count,
                                     const FitParams& params);

}  // namespace svgtrace
