// The arc-length sampler over a drawn polyline: the spine that stamped brushes walk when the
// stroke is a list of sampled points rather than curved path data.
#pragma once

#include <vector>

#include "geometry/path_effects.h"

namespace svgscene {

// One sampled point of a stroke, document units, in drawing order.
struct BrushPt {
  double x = 0;
  double y = 0;
};

// Length is the sum of the distances between consecutive points; pointAt interpolates linearly
// on the piece that holds the distance, (0, 0) without points, the first point at or before 0
// (or with one point), the last point at or past the length.
class PolylineSampler final : public ArcSampler {
 public:
  explicit PolylineSampler(std::vector<BrushPt> points);
  double length() const override { return total; }
  Point pointAt(double distance) const override;

  std::vector<BrushPt> points;
  std::vector<double> cumulative;  // arc length from the first point to each point
  double total = 0;
};

}  // namespace svgscene
