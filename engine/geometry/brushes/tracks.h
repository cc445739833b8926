// Tracks along a path: each subpath flattened into a polyline with arc lengths, directions,
// tangents, corner flags and optional pressure, with lookups by arc length; and the seeded
// generator that makes brush geometry the same on every redraw and after a move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/kernel_result.h"
#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene::brushlib {

// Points a stroke may make, shared by everything that builds one stroke: flattening and the
// outlines stop at the kernel's cap and the stroke then draws plainly.
struct PointBudget {
  std::size_t left = kMaxOutputPoints;
  bool exceeded = false;
  bool take(std::size_t n) {
    if (exceeded || n > left) {
      exceeded = true;
      return false;
    }
    left -= n;
    return true;
  }
};

struct Track {
  std::vector<Point>
      points;  // at least 2, neighbours at least 1e-9 apart; closed repeats the first
  std::vector<double> lengths;
  bool closed = false;
  std::vector<Point> dirs;       // one per segment
  std::vector<Point> tangents;   // one per point
  std::vector<bool> corners;     // the polyline turns by more than 30 degrees there
  std::vector<double> pressure;  // one per point, or empty

  double length() const { return lengths.empty() ? 0.0 : lengths.back(); }
  void in_out(std::size_t i, Point& in, Point& out) const;
  // (index, arc length) of every corner, the repeated last point of a closed track left out.
  std::vector<std::pair<std::uint64_t, double>> corner_positions() const;
  // Position and unit direction at arc length s; an open track continues straight past its ends.
  void frame(double s, Point& pos, Point& dir) const;
  // The point d units to the left of the track at s.
  Point map(double s, double d) const;
  // 1 without pressure (or with a count that does not match the points).
  double pressure_at(double s) const;
};

// SplitMix64.
struct Rng {
  std::uint64_t state = 0;
  explicit Rng(std::uint64_t seed) : state(seed ^ 0x9E3779B97F4A7C15ull) {}
  std::uint64_t next_u64();
  double unit();                       // [0, 1)
  double range(double lo, double hi);  // always draws once
};

// FNV-1a over the brush name and the path's shape relative to its first point (1/64 unit).
std::uint64_t seed_of(const PathData& path, std::string_view brush_name);

// The length of a cubic flattened by recursive halving at the given tolerance (at least 1e-4),
// as tracks flatten it.
double cubic_flat_length(const Point& p0, const Point& c1, const Point& c2, const Point& p3,
                         double tolerance);

struct Polyline {
  std::vector<Point> points;
  bool closed = false;
};
// The subpaths of a normal-form path flattened to polylines (tolerance at least 1e-4); empty, and
// the budget exceeded, once the points would pass the budget.
std::vector<Polyline> flatten_polylines(const PathData& normal, double tolerance,
                                        PointBudget* budget = nullptr);

// The tracks of the path in subpath order, without pressure. Segments with a coordinate that is
// not finite are dropped; a budget, when given, stops flattening at its cap (and marks it
// exceeded).
std::vector<Track> tracks(const PathData& path, double tolerance, PointBudget* budget = nullptr);
// The tracks of the path with its per-anchor pressure list spread over the points.
std::vector<Track> tracks_with_pressure(const PathData& path, double tolerance,
                                        const std::vector<double>& pressures,
                                        PointBudget* budget = nullptr);

}  // namespace svgscene::brushlib
