#include "render/diffusion_paint.h"

#include <algorithm>
#include <cmath>

#include "canvas/cairo_owner.h"

namespace svgscene {

SharedImage rasterize_triangles(const std::vector<Point>& pos,
                                const std::vector<std::uint32_t>& col,
                                const std::vector<std::uint16_t>& idx, int width, int height) {
  CairoSurface s = make_image_surface(width, height);
  if (!s) return nullptr;
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const std::size_t i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
    if (i0 >= pos.size() || i1 >= pos.size() || i2 >= pos.size() || i0 >= col.size() ||
        i1 >= col.size() || i2 >= col.size())
      continue;
    Point a = pos[i0], b = pos[i1], c = pos[i2];
    std::uint32_t ca = col[i0], cb = col[i1], cc = col[i2];
    double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!(std::fabs(area) > 1e-12)) continue;
    if (area < 0) {  // one winding for the edge rule
      std::swap(b, c);
      std::swap(cb, cc);
      area = -area;
    }
    const double minx = std::min({a.x, b.x, c.x}), maxx = std::max({a.x, b.x, c.x});
    const double miny = std::min({a.y, b.y, c.y}), maxy = std::max({a.y, b.y, c.y});
    if (!std::isfinite(minx) || !std::isfinite(maxx) || !std::isfinite(miny) ||
        !std::isfinite(maxy))
      continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(minx))),
              x1 = std::min(width - 1, static_cast<int>(std::ceil(maxx)));
    const int y0 = std::max(0, static_cast<int>(std::floor(miny))),
              y1 = std::min(height - 1, static_cast<int>(std::ceil(maxy)));
    if (x0 > x1 || y0 > y1) continue;
    // Edge functions E(p) = (q - p0) × (p1 - p0) for the three edges; inside when all >= 0, with
    // ties kept only on top and left edges.
    struct EdgeFn {
      double A, B, C;
      bool top_left;
    };
    auto make = [](Point p0, Point p1) {
      EdgeFn e;
      e.A = p0.y - p1.y;
      e.B = p1.x - p0.x;
      e.C = p0.x * p1.y - p0.y * p1.x;
      e.top_left = (e.A == 0 && e.B < 0) || e.A > 0;
      return e;
    };
    // With area > 0 (y down), these edge functions are non-negative inside.
    const EdgeFn e0 = make(b, c), e1 = make(c, a), e2 = make(a, b);
    const double inv = 1.0 / area;
    auto ch = [](std::uint32_t v, int k) { return static_cast<double>((v >> (8 * k)) & 0xFF); };
    for (int y = y0; y <= y1; ++y) {
      const double py = y + 0.5;
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5;
        const double w0 = e0.A * px + e0.B * py + e0.C;
        const double w1 = e1.A * px + e1.B * py + e1.C;
        const double w2 = e2.A * px + e2.B * py + e2.C;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        if ((w0 == 0 && !e0.top_left) || (w1 == 0 && !e1.top_left) || (w2 == 0 && !e2.top_left))
          continue;
        const double l0 = w0 * inv, l1 = w1 * inv, l2 = w2 * inv;
        std::uint32_t out = 0;
        for (int k = 0; k < 4; ++k) {
          const double v = l0 * ch(ca, k) + l1 * ch(cb, k) + l2 * ch(cc, k);
          out |= static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)) << (8 * k);
        }
        row[x] = out;
      }
    }
  }
  cairo_surface_mark_dirty(s.get());
  return share_surface(s.release());
}

}  // namespace svgscene
