// Arc-length measure of one contour: its length, the position and tangent at a distance along
// it, and the piece between two distances. Curves are subdivided until each chord lies within
// 0.5 / resolution_scale of the curve (at most 2^16 chords per curve and about
// two million per path).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/float_path.h"

namespace svgscene {

class ContourMeasure {
 public:
  double length() const { return length_; }
  bool closed() const { return closed_; }
  // Position and unit tangent at a distance, clamped to [0, length]. False when the contour
  // has no length or the tangent is undefined (the position is still written when known).
  bool pos_tan(double distance, Point* pos, Point* tangent) const;
  // Appends the piece from start_d to stop_d (clamped) to `dst`, beginning with a move when
  // `start_with_move` is set; false when nothing was added.
  bool get_segment(double start_d, double stop_d, FloatPath& dst, bool start_with_move) const;

  // One drawing verb of the contour in double precision.
  struct Piece {
    PathVerb verb;
    Point pts[4];
    double w;
  };

 private:
  friend class ContourMeasureIter;
  struct Seg {
    double distance;  // distance at the end of this chord
    std::size_t piece;
    double t;  // curve parameter at the end of this chord
  };
  std::size_t find_seg(double d, double& t) const;
  std::vector<Piece> pieces_;
  std::vector<Seg> segs_;
  double length_ = 0;
  bool closed_ = false;
};

// Walks the contours of a path, yielding only those of positive finite length.
class ContourMeasureIter {
 public:
  ContourMeasureIter(const FloatPath& path, bool force_closed, double resolution_scale);
  // The next measured contour, or null at the end.
  std::shared_ptr<ContourMeasure> next();

 private:
  FloatPath::Iter it_;
  bool force_closed_;
  double tolerance_;
  bool have_step_ = false;
  // Subdivisions left for the whole path: huge or wild curves cannot make the measure grow
  // without bound; once spent, curves are measured with coarser chords.
  long chord_budget_ = 1L << 21;
  PathStep step_;
};

}  // namespace svgscene
