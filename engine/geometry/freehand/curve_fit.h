// Curve fitting: sampled pointer positions become cubic Bézier segments and SVG path data, either
// in one pass over a finished stroke or live, point by point, while the pointer moves.
//
// Tolerances here are squared distances. Nothing touches a scene; the free functions keep no
// state and may run on any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace svgscene {

// One sample point (also used as a vector where a direction is meant).
struct FitPoint {
  double x = 0;
  double y = 0;
};

// One cubic segment, points in curve order. In a fit result every segment's p0 equals the
// previous segment's p3.
struct CubicSeg {
  FitPoint p0;
  FitPoint c1;
  FitPoint c2;
  FitPoint p3;
};

// floor(v·1000 + 0.5) / 1000 in the shortest round-trip form: the number text of every freehand
// writer. Halves go up (-0.0005 becomes "0"); NaN and infinities give "0".
std::string r3str(double v);

// Fits the whole list. Exact repeats of the previous point are dropped first; fewer than two
// distinct points give nothing. A tolerance that is not positive becomes 1e-9.
std::vector<CubicSeg> fit_curve(const std::vector<FitPoint>& points, double tol);

// "M x,y" then " C c1 c2 p3" per segment, every number through r3str; empty for no segments.
std::string cubics_d(const std::vector<CubicSeg>& segs);

// cubics_d of fit_curve.
std::string simplify_points(const std::vector<FitPoint>& points, double tol);

// A fitter fed one point at a time. The early part of the stroke freezes once the tail's fit
// has settled on enough segments, so a long stroke only ever re-fits its tail: `frozen` never
// changes until reset. The caches are filled by the const readers, so one fitter belongs to one
// stroke on one thread. Callers read the fields; only the members change them.
struct IncrementalFit {
  explicit IncrementalFit(double tol = 1e-9);

  // Empties the fitter and takes a new tolerance.
  void reset(double tol);
  // Adds a point; false (and nothing changes) when it repeats the last point exactly.
  bool push(const FitPoint& p);
  // Fits the points from frozen_start to the end into `out`; with `anchor_indices`, also the
  // index in pts of every anchor (one more than there are segments).
  void fitTail(std::vector<CubicSeg>& out, std::vector<int>* anchor_indices = nullptr) const;
  // The tail's fit, computed only when a point arrived since the last call.
  const std::vector<CubicSeg>& tail() const;
  // frozen followed by tail(), cached the same way.
  const std::vector<CubicSeg>& cubics() const;

  double tol = 1e-9;
  std::vector<FitPoint> pts;
  std::vector<CubicSeg> frozen;
  std::size_t frozen_start = 0;
  bool has_start_tangent = false;
  FitPoint start_tangent;
  mutable std::vector<CubicSeg> tail_cache;
  mutable std::vector<CubicSeg> all_cache;
  mutable bool tail_valid = true;
  mutable bool all_valid = true;
};

// Pushes every point through one IncrementalFit and returns its cubics: the fit the pencil
// writes, identical to what the live stroke showed.
std::vector<CubicSeg> fit_curve_incremental(const std::vector<FitPoint>& points, double tol);

}  // namespace svgscene
