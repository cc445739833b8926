// Fitting whole outlines, open or closed, with their corners kept sharp: corner detection, the
// corner-aware fit, point thinning and filling before a fit, and the distance from points to a
// fit. Path smoothing and the path operations call resample_for_fit and then simplify_path.
//
// Tolerances here are distances (not squared). The functions keep no state and may run on any
// thread.
#pragma once

#include <vector>

#include "geometry/freehand/curve_fit.h"

namespace svgscene {

struct FitPathResult {
  bool ok = false;  // at least one segment
  bool closed = false;
  std::vector<CubicSeg> segs;
  double max_error = 0;  // the largest error (a distance) of the accepted pieces
};

// Fits an open or closed outline in one piece (a closed one as two halves). A closed result ends
// exactly where it starts. Fewer than two distinct points, or a closed outline of two, give ok
// false.
FitPathResult fit_path(const std::vector<FitPoint>& points, double tol, bool closed);

// Indices of the points where the outline turns by more than `angle` degrees, judged over arms
// of length `window` on either side; of candidates within one window only the sharpest (then the
// first) survives. Ascending.
std::vector<int> detect_corners(const std::vector<FitPoint>& points, bool closed, double window,
                                double angle);

// Drops points within `min_dist` of the last kept one (the last point always stays) and, when
// max_step > 0, fills gaps longer than max_step with evenly spaced points (at most 4096 per gap).
std::vector<FitPoint> resample_for_fit(const std::vector<FitPoint>& points, double max_step,
                                       double min_dist);

// The corner-aware fit: the pieces between corners are fitted separately, so corners stay
// sharp. ok false for fewer than two distinct points (three for a closed outline). Not to be
// confused with the kernel's simplify_path over a FloatPath (geometry/path_ops.h).
FitPathResult simplify_path(const std::vector<FitPoint>& points, double tol, bool closed,
                            double corner_angle);

// The largest distance from a point to the segments (each flattened at 256 steps); 0 when either
// list is empty.
double fit_deviation(const std::vector<FitPoint>& points, const std::vector<CubicSeg>& segs);

}  // namespace svgscene
