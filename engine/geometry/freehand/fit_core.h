// The recursive cubic fitter shared by the stroke fitter and the outline fitter. Internal to the
// freehand module: callers outside it use curve_fit.h and outline_fit.h.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "geometry/freehand/curve_fit.h"

namespace svgscene {

// Vector arithmetic on points, for the fitters.
inline FitPoint operator+(FitPoint a, FitPoint b) { return {a.x + b.x, a.y + b.y}; }
inline FitPoint operator-(FitPoint a, FitPoint b) { return {a.x - b.x, a.y - b.y}; }
inline FitPoint operator*(double s, FitPoint a) { return {s * a.x, s * a.y}; }
inline double dot(FitPoint a, FitPoint b) { return a.x * b.x + a.y * b.y; }
inline double length(FitPoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double distance(FitPoint a, FitPoint b) { return length(a - b); }

// The unit vector; a zero (or unmeasurable) direction stays zero, so a handle built from it
// collapses onto its anchor.
inline FitPoint unit(FitPoint v) {
  const double len = length(v);
  if (!(len > 0) || !std::isfinite(len)) return {0, 0};
  return {v.x / len, v.y / len};
}

// "x,y", each through r3str: the point text of the freehand path writers.
inline void append_r3_xy(std::string& out, double x, double y) {
  out += r3str(x);
  out += ',';
  out += r3str(y);
}

// The point of the segment at t (Bernstein form).
inline FitPoint cubic_at(const CubicSeg& s, double t) {
  const double v = 1 - t;
  const double b0 = v * v * v, b1 = 3 * t * v * v, b2 = 3 * t * t * v, b3 = t * t * t;
  return {b0 * s.p0.x + b1 * s.c1.x + b2 * s.c2.x + b3 * s.p3.x,
          b0 * s.p0.y + b1 * s.c1.y + b2 * s.c2.y + b3 * s.p3.y};
}

// The largest, over `points`, of the distance to the nearest edge of `line` (the foot of the
// perpendicular clamped to the edge; an edge whose squared length is at most `degenerate_sq`
// measures to its start). Each nearest distance starts at 1e300, which is also what every point
// gets against a line of fewer than two points. 0 for no points.
double max_distance_to_polyline(const std::vector<FitPoint>& points,
                                const std::vector<FitPoint>& line, double degenerate_sq);

// An anchor with its handle offsets (vectors from the anchor to its control points).
struct FitNode {
  FitPoint anchor;
  FitPoint in_offset;
  FitPoint out_offset;
};

// The accumulator of one fitting run.
struct FitState {
  // The run starts at points[start].
  FitState(const std::vector<FitPoint>& pts, double scale, int start = 0);

  // > 0: the re-parameterisation threshold is scale·tol; otherwise max(tol², tol).
  double iteration_scale = -1;
  const std::vector<FitPoint>& points;
  // Starts with the run's first point, handles zero.
  std::vector<FitNode> nodes;
  // Index in `points` of every node's anchor.
  std::vector<int> anchor_indices;
  double max_sq_error = 0;

  // The segments read off consecutive nodes.
  std::vector<CubicSeg> segments() const;
};

void append_fit_segment(FitState& state, const CubicSeg& seg, int end_index);

// Fits points[first..last] (last > first) with the given end tangents (left points into the
// curve, right points back along it), splitting at the worst point until every piece is within
// `tol` (a squared distance). Pieces at depth 96 become straight segments, which bounds the
// recursion.
void fit_cubic_range(FitState& state, int first, int last, int depth, double tol,
                     FitPoint left_tangent, FitPoint right_tangent);

}  // namespace svgscene
