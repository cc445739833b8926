// The recursive cubic fitter shared by the stroke fitter and the outline fitter. Internal to the
// freehand module: callers outside it use curve_fit.h and outline_fit.h.
#pragma once

#include <cmath>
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
