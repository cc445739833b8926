// The geometry kernel's own path: single-precision points, the verbs move, line, quadratic,
// conic, cubic and close, and a fill type. Every geometric operation (booleans, the stroker, the
// path effects, contour measuring) takes and returns this type; path data reaches it through
// to_float_path and comes back through from_float_path.
//
// It takes the place of Skia's path, which the engine's path operations were first written
// against. Names elsewhere that refer to Skia map onto the kernel as follows:
//   SkPath                                  FloatPath (FillType winding / even_odd)
//   to_skpath / from_skpath                 to_float_path / from_float_path
//   SkPath::Iter (no forced close)          FloatPath::Iter
//   SkPath::ConvertConicToQuads / arcTo     conic_to_quads / FloatPath::svg_arc_to
//   Op (union, difference, ...), Simplify   path_op, simplify_path (path_ops.h)
//   fill path of a stroke paint             stroke_to_fill (stroker.h)
//   SkDiscrete/Corner/Trim/Line2D/Path1D/   make_discrete_effect, make_corner_effect,
//   Dash path effects, SkPathEffect         make_trim_effect, make_line2d_effect,
//                                           make_path1d_effect, make_dash_effect, PathEffect
//                                           (path_effect_kernel.h)
//   SkContourMeasure(Iter)                  ContourMeasure, ContourMeasureIter
//                                           (contour_measure.h)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/path_data.h"

namespace svgscene {

struct FPoint {
  float x = 0;
  float y = 0;
  bool operator==(const FPoint&) const = default;
};

enum class PathVerb : std::uint8_t { move, line, quad, conic, cubic, close };

enum class FillType : std::uint8_t { winding, even_odd };

// An affine map in SVG's (a..f) convention, in double precision.
using Affine = Mat3;

// One step of a walk over a path. pts[0] is the start point (the move point itself for a move);
// the following points are the verb's control and end points.
struct PathStep {
  PathVerb verb = PathVerb::move;
  FPoint pts[4];
  float weight = 1;  // conics only
};

class FloatPath {
 public:
  void move_to(FPoint p);
  void line_to(FPoint p);
  void quad_to(FPoint c, FPoint p);
  void conic_to(FPoint c, FPoint p, float w);
  void cubic_to(FPoint c1, FPoint c2, FPoint p);
  void close();
  // An SVG elliptical arc from the current point, stored as conics of at most a third of a turn;
  // a zero radius or equal end points give a straight line.
  void svg_arc_to(float rx, float ry, float rotation_degrees, bool large_arc, bool sweep,
                  FPoint end);
  // Appends every contour of `other` mapped through `m`.
  void add_path(const FloatPath& other, const Affine& m);
  void add_path(const FloatPath& other);
  void transform(const Affine& m);

  bool empty() const { return verbs_.empty(); }
  bool is_finite() const;
  std::size_t point_count() const { return points_.size(); }
  const std::vector<PathVerb>& verbs() const { return verbs_; }
  const std::vector<FPoint>& points() const { return points_; }
  const std::vector<float>& conic_weights() const { return weights_; }
  FillType fill_type() const { return fill_; }
  void set_fill_type(FillType f) { fill_ = f; }
  // Tight over the points (control points included); empty for an empty path.
  Rect bounds() const;
  bool last_point(FPoint& out) const;

  // Walks the path verb by verb. A contour ended by a close whose last point differs from its
  // start first yields the line back to the start, then the close; open contours are never
  // closed by the walk.
  class Iter {
   public:
    explicit Iter(const FloatPath& path) : path_(&path) {}
    // False at the end.
    bool next(PathStep& step);
    // Whether the contour that the last move began ends with a close.
    bool contour_closed() const { return contour_closed_; }

   private:
    const FloatPath* path_;
    std::size_t verb_ = 0;
    std::size_t point_ = 0;
    std::size_t weight_ = 0;
    FPoint move_{};
    FPoint last_{};
    bool pending_close_ = false;
    bool contour_closed_ = false;
  };

 private:
  void inject_move_if_needed();

  std::vector<PathVerb> verbs_;
  std::vector<FPoint> points_;
  std::vector<float> weights_;
  FillType fill_ = FillType::winding;
  std::size_t last_move_point_ = 0;
  bool need_move_ = true;
};

// Splits a conic into 2^pow2 quadratics by repeated halving; writes 1 + 2·2^pow2 points (start,
// then control and end of each piece) and returns the number of quadratics. pow2 is at most 5.
int conic_to_quads(FPoint p0, FPoint p1, FPoint p2, float w, int pow2, std::vector<FPoint>& out);

// Path data to the kernel's path: moves, lines, quadratics, cubics and closes as they are, arcs
// as conics, coordinates rounded to single precision; even-odd or nonzero fill.
FloatPath to_float_path(const PathData& d, bool even_odd);

// The kernel's path back to path data: walked without forced closing (so a closed contour ending
// away from its start gets an explicit line back before its close), every conic as 8 quadratics.
PathData from_float_path(const FloatPath& p);

// A flattened contour in double precision. A closed contour does not repeat its first point.
struct FlatContour {
  std::vector<Point> pts;
  bool closed = false;
};

// Flattens every contour (curves within `tolerance`, at most `max_points` points in all). Returns
// false, with `out` partial, when the budget is exceeded.
bool flatten_path(const FloatPath& p, double tolerance, std::size_t max_points,
                  std::vector<FlatContour>& out);

// Points of curves evaluated in double precision.
Point eval_quad(const Point p[3], double t);
Point eval_conic(const Point p[3], double w, double t);
Point eval_cubic(const Point p[4], double t);

}  // namespace svgscene
