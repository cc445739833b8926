// The knife: a cutting region made from a freehand stroke, the test whether the stroke touches a
// path, filled paths split into the shapes on either side of it, and open paths split where it
// crosses them. Pure functions on path data.
#pragma once

#include <vector>

#include "geometry/path_ops/eraser.h"
#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene {

// One piece of a contour: a line (controls at its ends) or a cubic.
struct CurvePiece {
  bool line = true;
  Point p0;
  Point c1;
  Point c2;
  Point p3;
};

// The closed region on one side of the stroke, continued `extension` beyond both ends; a stroke
// whose ends meet within `closing` (four points or more) is its own loop. Empty when none can be
// made.
PathData knife_region(const std::vector<Point>& stroke, double extension, double closing);
// Whether the stroke crosses the path's outline (or, for a filled path, starts inside it).
bool knife_touches(const PathData& path, const std::vector<Point>& stroke, bool filled,
                   bool even_odd, double margin);
// The target split into the shapes inside and outside the region; status 0 unless at least two
// pieces result.
CutResult knife_cut_filled(const PathData& target, const PathData& region, bool even_odd,
                           double tolerance);
// Appends the cleaned separate shapes of `piece` to `out`.
void tidy_pieces(const PathData& piece, std::vector<PathData>& out, double tolerance);
// The open contours of the target split where the stroke crosses them; closed contours stay.
// Empty when nothing was cut.
std::vector<PathData> knife_cut_open(const PathData& target, const std::vector<Point>& stroke,
                                     double tolerance);

// The parameter along p0→p1 where it meets q0→q1, or -1.
double segment_hit(const Point& p0, const Point& p1, const Point& q0, const Point& q1);
// Appends the parameters (within t0..t1) where the piece crosses the segment q0→q1.
void curve_hits(const CurvePiece& piece, const Point& q0, const Point& q1, int depth,
                std::vector<double>& out, double t0, double t1, double tolerance);
// The piece before and after parameter u.
std::pair<CurvePiece, CurvePiece> split_piece(const CurvePiece& piece, double u);
// Distance from p to the line through `start` along `dir` (of length `len`); to `start` itself
// when the chord is degenerate.
double chord_distance(const Point& p, const Point& start, const Point& dir, double len);

}  // namespace svgscene
