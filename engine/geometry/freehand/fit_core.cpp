#include "geometry/freehand/fit_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace svgscene {

double max_distance_to_polyline(const std::vector<FitPoint>& points,
                                const std::vector<FitPoint>& line, double degenerate_sq) {
  if (points.empty()) return 0;
  if (line.size() < 2) return 1e300;

  // Edges in chunks with their boxes: a chunk whose box lies farther than the nearest edge found
  // so far cannot hold a nearer one, which keeps long lines cheap without changing the answer.
  constexpr std::size_t kChunk = 32;
  struct Box {
    double x0, y0, x1, y1;
  };
  const std::size_t edges = line.size() - 1;
  const std::size_t chunks = (edges + kChunk - 1) / kChunk;
  std::vector<Box> boxes(chunks);
  for (std::size_t c = 0; c < chunks; ++c) {
    const FitPoint& s = line[c * kChunk];
    Box b{s.x, s.y, s.x, s.y};
    const std::size_t end = std::min(edges, (c + 1) * kChunk);
    for (std::size_t k = c * kChunk + 1; k <= end; ++k) {
      b.x0 = std::min(b.x0, line[k].x);
      b.y0 = std::min(b.y0, line[k].y);
      b.x1 = std::max(b.x1, line[k].x);
      b.y1 = std::max(b.y1, line[k].y);
    }
    boxes[c] = b;
  }

  double worst = 0;
  std::size_t hint = 0;  // the chunk that held the previous point's nearest edge
  for (const FitPoint& p : points) {
    // Nothing is nearer than 1e300 to a point that is not finite: no need to look.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      worst = std::max(worst, 1e300);
      continue;
    }
    double best_sq = std::numeric_limits<double>::infinity();
    auto scan = [&](std::size_t c) {
      const std::size_t end = std::min(edges, (c + 1) * kChunk);
      for (std::size_t k = c * kChunk; k < end; ++k) {
        const FitPoint a = line[k];
        const FitPoint ab = line[k + 1] - a;
        const double len_sq = dot(ab, ab);
        FitPoint q = a;
        if (len_sq > degenerate_sq) q = a + std::clamp(dot(p - a, ab) / len_sq, 0.0, 1.0) * ab;
        const FitPoint d = p - q;
        const double dist_sq = dot(d, d);
        if (dist_sq < best_sq) {
          best_sq = dist_sq;
          hint = c;
        }
      }
    };
    const std::size_t first = hint;
    scan(first);
    for (std::size_t c = 0; c < chunks; ++c) {
      if (c == first) continue;
      const Box& b = boxes[c];
      const double dx = p.x < b.x0 ? b.x0 - p.x : (p.x > b.x1 ? p.x - b.x1 : 0.0);
      const double dy = p.y < b.y0 ? b.y0 - p.y : (p.y > b.y1 ? p.y - b.y1 : 0.0);
      // A little slack for rounding between the box bound and the edge distances.
      if (!(dx * dx + dy * dy > best_sq * (1 + 1e-9))) scan(c);
    }
    worst = std::max(worst, std::min(std::sqrt(best_sq), 1e300));
  }
  return worst;
}

}  // namespace svgscene
