#include <algorithm>
#include <cmath>

#include "trace/fit.h"

namespace svgtrace {
namespace {

double distance_to_segment(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  if (len2 < 1e-18) return std::sqrt((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y));
  double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::sqrt((p.x - (a.x + t * dx)) * (p.x - (a.x + t * dx)) +
                   (p.y - (a.y + t * dy)) * (p.y - (a.y + t * dy)));
}

bool near_anchor(Point h, Point a) { return std::hypot(h.x - a.x, h.y - a.y) <= kHandleEpsilon; }

// Ramer-Douglas-Peucker over a closed list: split at the point farthest from the first.
std::vector<Point> simplify_closed(const std::vector<Point>& points, double tolerance) {
  const std::size_t m = points.size();
  std::size_t k = 1;
  double far = -1;
  for (std::size_t i = 1; i < m; ++i) {
    double dx = points[i].x - points[0].x, dy = points[i].y - points[0].y;
    double d = dx * dx + dy * dy;
    if (d >= far) far = d, k = i;
  }
  std::vector<Point> ring(points);
  ring.push_back(points[0]);
  std::vector<std::uint8_t> keep(m + 1, 0);
  keep[0] = keep[k] = 1;
  simplify_polyline(ring, keep, 0, k, tolerance);
  simplify_polyline(ring, keep, k, m, tolerance);
  std::vector<Point> out;
  for (std::size_t i = 0; i < m; ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

}  // namespace

int turn_sign(const std::vector<Point>& p, std::size_t i) {
  const std::size_t n = p.size();
  const Point& prev = p[(i + n - 1) % n];
  const Point& cur = p[i % n];
  const Point& next = p[(i + 1) % n];
  double c = (cur.x - prev.x) * (next.y - cur.y) - (cur.y - prev.y) * (next.x - cur.x);
  return (c > 0) - (c < 0);
}

void simplify_polyline(const std::vector<Point>& p, std::vector<std::uint8_t>& keep,
                       std::size_t first, std::size_t last, double tolerance) {
  std::vector<std::pair<std::size_t, std::size_t>> stack{{first, last}};
  while (!stack.empty()) {
    auto& top = stack.back();
    const std::size_t a = top.first, b = top.second;
    if (b <= a + 1) {
      stack.pop_back();
      continue;
    }
    std::size_t worst = a + 1;
    double worst_d = -1;
    for (std::size_t i = a + 1; i < b; ++i) {
      double d = distance_to_segment(p[i], p[a], p[b]);
      if (d > worst_d) worst_d = d, worst = i;
    }
    if (worst_d > tolerance) {
      keep[worst] = 1;
      top.second = worst;
      stack.emplace_back(worst, b);
    } else {
      stack.pop_back();
    }
  }
}

std::optional<TracePath> fit_contour(const IntPoint* contour, std::size_t n,
                                     const FitParams& params) {
  if (n < 3) return std::nullopt;
  std::vector<Point> raw(n);
  for (std::size_t i = 0; i < n; ++i) raw[i] = {double(contour[i].x), double(contour[i].y)};

  std::vector<Point> polygon;
  if (n == 3) {
    polygon = raw;
  } else {
    std::vector<std::uint8_t> marked(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const IntPoint& a = contour[i];
      const IntPoint& b = contour[(i + 1) % n];
      const std::int64_t steps =
          std::abs(std::int64_t{b.x} - a.x) + std::abs(std::int64_t{b.y} - a.y);
      marked[i] = steps == 1 && turn_sign(raw, i) * turn_sign(raw, i + 1) < 0;
    }
    std::vector<Point> smoothed;
    for (std::size_t i = 0; i < n; ++i) {
      const IntPoint& a = contour[i];
      const IntPoint& b = contour[(i + 1) % n];
      if (marked[i])
        smoothed.push_back({(std::int64_t{a.x} + b.x) * 0.5, (std::int64_t{a.y} + b.y) * 0.5});
      else if (!marked[(i + n - 1) % n])
        smoothed.push_back(raw[i]);
    }
    if (smoothed.size() == 3) {
      polygon = std::move(smoothed);
    } else {
      const std::vector<Point>& source = smoothed.size() <= 2 ? raw : smoothed;
      std::vector<Point> simple = simplify_closed(source, params.simplify_tolerance);
      const std::size_t r = simple.size();
      if (r > 3) {
        if (distance_to_segment(simple[0], simple[r - 1], simple[1]) <=
            params.simplify_tolerance / 2)
          simple.erase(simple.begin());
        polygon = std::move(simple);
      } else if (r == 3) {
        polygon = std::move(simple);
      } else {
        polygon = raw;
      }
    }
  }

  TracePath path;
  path.closed = 1;
  path.nodes.reserve(polygon.size());
  for (const Point& p : polygon) path.nodes.push_back(PathNode{p, p, p, 0});
  std::optional<TracePath> refit = refit_path(path, params);
  if (!refit || refit->nodes.size() < 2) return std::nullopt;

  if (params.snap_lines == 1) {
    const double reach = std::max(2 * params.fit_tolerance, 1.5);
    auto& nodes = refit->nodes;
    const std::size_t m = nodes.size();
    for (std::size_t i = 0; i < m; ++i) {
      PathNode& a = nodes[i];
      PathNode& b = nodes[(i + 1) % m];
      if (near_anchor(a.out, a.anchor) && near_anchor(b.in, b.anchor)) continue;
      const Cubic c{a.anchor, a.out, b.in, b.anchor};
      bool flat = true;
      for (int j = 1; j <= 7 && flat; ++j)
        flat = distance_to_segment(cubic_point(c, j / 8.0), a.anchor, b.anchor) <= reach;
      if (flat) a.out = a.anchor, b.in = b.anchor;
    }
    for (PathNode& node : nodes)
      if (near_anchor(node.in, node.anchor) || near_anchor(node.out, node.anchor)) node.smooth = 0;
  }
  return refit;
}

}  // namespace svgtrace
