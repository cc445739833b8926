#include "geometry/polyline_sampler.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

PolylineSampler::PolylineSampler(std::vector<BrushPt> pts) : points(std::move(pts)) {
  cumulative.assign(points.size(), 0.0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    cumulative[i] = total;
  }
}

Point PolylineSampler::pointAt(double d) const {
  if (points.empty()) return {0, 0};
  if (d <= 0 || points.size() == 1) return {points.front().x, points.front().y};
  if (d >= total || std::isnan(d)) {
    // NaN is no distance along the spine: the end stands in for it rather than garbage.
    return {points.back().x, points.back().y};
  }
  // The smallest i >= 1 with d <= c(i); cumulative never decreases.
  const auto it = std::lower_bound(cumulative.begin() + 1, cumulative.end(), d);
  const std::size_t i = static_cast<std::size_t>(it - cumulative.begin());
  const double span = cumulative[i] - cumulative[i - 1];
  const double f = span > 0 ? (d - cumulative[i - 1]) / span : 0;
  const BrushPt& a = points[i - 1];
  const BrushPt& b = points[i];
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

}  // namespace svgscene
