// The eraser's geometry: the area swept by a pointer stroke, filled paths minus that area, open
// paths cut where they run through it, and the helpers the knife and region cut share (splitting
// a result into separate shapes, dropping slivers, refitting the surviving runs). Pure functions
// on path data; the caller changes the scene.
#pragma once

#include <functional>
#include <vector>

#include "geometry/path_ops.h"
#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene {

// Shared by the erase and cut results and the facade.
enum EraseStatus : int {
  kEraseUntouched = 0,  // leave the target alone
  kEraseChanged = 1,    // the path or pieces replace the target
  kEraseGone = 2,       // nothing remains: remove the target
};

struct EraseResult {
  int status = kEraseUntouched;
  PathData path;
};

struct CutResult {
  int status = kEraseUntouched;
  std::vector<PathData> pieces;
};

// `width` when above 0, else the larger of 10·scale and 20.
double eraser_width(double width, double scale);
// The track smoothed into cubics (the polyline through it when the fit fails).
PathData eraser_spine(const std::vector<Point>& track, double radius);
// The closed area the track sweeps at this radius; empty when nothing can be erased (also for a
// radius or track point that is not finite).
PathData eraser_shape(const std::vector<Point>& track, double radius);

// One path per outer contour with its holes, by containment under nonzero.
std::vector<PathData> separate_shapes(const PathData& path);
// Drops the contours whose flattened area is below `min_area`.
PathData drop_small_contours(const PathData& path, double min_area);

// The target minus the area. A kernel failure leaves the target untouched (status 0); only a
// true empty difference reports it gone.
EraseResult erase_filled(const PathData& target, const PathData& area, bool even_odd,
                         double tolerance);
// The same with the boolean operation supplied (tests put a failing kernel in its place).
using PathOpFn = std::function<KernelResult(const FloatPath&, const FloatPath&, PathOp)>;
EraseResult erase_filled(const PathData& target, const PathData& area, bool even_odd,
                         double tolerance, const PathOpFn& op);
// Cuts the stretches of the target's contours that lie inside the area.
CutResult erase_open(const PathData& target, const PathData& area, double radius,
                     double min_length);
// The open-path cut itself, with the inside test supplied: contours flattened and densified at
// tolerances derived from the working radius `r`, runs of outside points (crossings found by
// bisection) refitted, runs shorter than `min_length` dropped.
using InsideFn = std::function<bool(const Point&)>;
CutResult cut_open_contours(const PathData& target, const InsideFn& is_inside, double r,
                            double min_length);
// erase_open with the path eraser's defaults for radius and minimum length.
CutResult path_erase(const PathData& target, const PathData& area, double radius,
                     double min_length);
// Path data through the run's points: thinned lines for a straight contour, cubics otherwise.
PathData refit_run(const std::vector<Point>& points, bool straight, double flatten_tol,
                   double fit_tol);

// Contours of a path: the runs of segments from each move-to to the next (segments before the
// first move-to are dropped).
std::vector<PathData> split_contours(const PathData& path);
// Sum of the absolute shoelace areas of the polylines (those under three points count 0).
double polylines_area(const std::vector<Polyline>& polylines);

}  // namespace svgscene
