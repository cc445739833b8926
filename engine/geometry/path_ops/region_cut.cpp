#include "geometry/path_ops/region_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace svgscene {
namespace {

double edge_distance(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return std::hypot(p.x - a.x, p.y - a.y);
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

bool inside_beyond_margin(const Rect& box, double margin, const std::vector<Polyline>& polylines,
                          const Point& p) {
  if (p.x < box.x0 - margin || p.x > box.x1 + margin || p.y < box.y0 - margin ||
      p.y > box.y1 + margin) {
    return false;
  }
  int winding = 0;
  double nearest = std::numeric_limits<double>::infinity();
  for (const Polyline& poly : polylines) {
    if (poly.size() < 2) continue;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Point& a = poly[i];
      const Point& b = poly[(i + 1) % poly.size()];
      if ((p.y < a.y) != (p.y < b.y)) {
        const double x_at = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (p.x < x_at) winding += p.y < b.y ? 1 : -1;
      }
      nearest = std::min(nearest, edge_distance(p, a, b));
    }
  }
  return winding != 0 && nearest > margin;
}

CutResult cut_open_by_region(const PathData& target, const PathData& region, double margin) {
  if (target.segs.empty() || region.segs.empty()) return {};
  const Rect box = region.bbox();
  if (box.empty()) return {};
  const double w = std::min(box.x1 - box.x0, box.y1 - box.y0);
  if (!(margin > 0 && std::isfinite(margin))) margin = std::max(1e-6, 0.001 * w);
  const std::vector<Polyline> polys = region.flatten(std::max(1e-6, margin / 4));
  double r = std::max(0.01 * w, 2.5 * margin);
  if (!(r > 0 && std::isfinite(r))) r = 1;
  double min_length = 2 * margin;
  if (!(min_length > 0 && std::isfinite(min_length))) min_length = std::max(0.0001, 0.02 * r);
  return cut_open_contours(
      target, [&](const Point& p) { return inside_beyond_margin(box, margin, polys, p); }, r,
      min_length);
}

}  // namespace svgscene
