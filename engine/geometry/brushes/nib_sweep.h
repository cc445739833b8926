// The nib sweep: an elliptic pen tip travelling along a track, turned into closed outline
// polygons built directly as the envelope of the nib (filled with the non-zero rule; no union of
// stamps). At corners the nib turns on the spot in steps of at most 10 degrees.
#pragma once

#include <functional>
#include <vector>

#include "geometry/brushes/tracks.h"
#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene::brushlib {

struct Nib {
  Point axis_u{1, 0};
  Point axis_v{0, 1};
  double radius_u = 0;
  double radius_v = 0;

  // The nib turned by `degrees` (counter-clockwise on a y-down screen) with the given radii.
  static Nib at_angle(double degrees, double radius_u, double radius_v);
  static Nib circle(double radius) { return Nib{{1, 0}, {0, 1}, radius, radius}; }
};

struct SweepSample {
  Point pos;
  Point dir;
  double s = 0;
};

using NibFunction = std::function<Nib(double)>;

// The offset from the nib's centre of its extreme point in the unit direction d.
inline Point nib_support(const Nib& nib, const Point& d) {
  const double p = d.x * nib.axis_u.x + d.y * nib.axis_u.y;
  const double q = d.x * nib.axis_v.x + d.y * nib.axis_v.y;
  const double a = nib.radius_u * p;
  const double b = nib.radius_v * q;
  double l = std::sqrt(a * a + b * b);
  if (!(l > 1e-12)) l = 1e-12;
  const double ku = nib.radius_u * nib.radius_u * p;
  const double kv = nib.radius_v * nib.radius_v * q;
  return Point{(ku * nib.axis_u.x + kv * nib.axis_v.x) / l,
               (ku * nib.axis_u.y + kv * nib.axis_v.y) / l};
}

// A move, lines through the points and, when `closed`, a close; no points give an empty path.
PathData polyline_path(const std::vector<Point>& points, bool closed);
// One sample per point; corners fan out from the incoming to the outgoing direction.
std::vector<SweepSample> track_samples(const Track& track);
// The outline of the nib swept along the samples: two opposed rings for a closed sweep, one
// capped polygon for an open one. Calls `nib_at` once per sample. With a budget, nothing is
// returned once the outline would pass it.
std::vector<PathData> sweep_samples(const std::vector<SweepSample>& samples,
                                    const NibFunction& nib_at, bool closed, bool start_cap,
                                    bool end_cap, PointBudget* budget = nullptr);
// The constant nib along the whole track, both ends capped.
std::vector<PathData> sweep(const Track& track, const Nib& nib, PointBudget* budget = nullptr);

}  // namespace svgscene::brushlib
