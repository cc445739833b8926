#include "document/paint/mesh_raster.h"

#include <algorithm>
#include <cmath>

namespace svgscene {
namespace {

// Halving stops here whatever the size: a piece of huge extent would otherwise split without
// end. 2^40 halvings reach below a pixel from any box-sized piece that culling lets through.
constexpr int kMaxDepth = 40;

double d2(const Point& a, const Point& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

double cubic_measure(const Point& q0, const Point& q1, const Point& q2, const Point& q3) {
  return std::max({d2(q0, q1), d2(q2, q3), d2(q0, q2) / 4, d2(q1, q3) / 4});
}

Point mid(const Point& a, const Point& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

MeshRGBA mid(const MeshRGBA& a, const MeshRGBA& b) {
  return {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, (a.a + b.a) / 2};
}

// de Casteljau at 1/2: first half in lo, second in hi.
void halve(const Point q[4], Point lo[4], Point hi[4]) {
  const Point a = mid(q[0], q[1]), b = mid(q[1], q[2]), c = mid(q[2], q[3]);
  const Point ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
  lo[0] = q[0], lo[1] = a, lo[2] = ab, lo[3] = m;
  hi[0] = m, hi[1] = bc, hi[2] = c, hi[3] = q[3];
}

// Whether the points' bounds miss every pixel centre the rounding could reach. NaN never misses
// but then never writes a pixel either.
template <std::size_t N>
bool outside(const Point* pts, int width, int height) {
  double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (std::size_t i = 1; i < N; ++i) {
    x0 = std::min(x0, pts[i].x), x1 = std::max(x1, pts[i].x);
    y0 = std::min(y0, pts[i].y), y1 = std::max(y1, pts[i].y);
  }
  return x1 < -0.5 || y1 < -0.5 || x0 >= width - 0.5 || y0 >= height - 0.5;
}

std::uint8_t byte(double v) {
  if (!(v == v)) return 0;
  return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

void curve(const Point q[4], const MeshRGBA& s, const MeshRGBA& e, std::vector<std::uint8_t>& px,
           int w, int h, int depth) {
  if (outside<4>(q, w, h)) return;
  if (depth < kMaxDepth && 18 * cubic_measure(q[0], q[1], q[2], q[3]) > 2) {
    Point lo[4], hi[4];
    halve(q, lo, hi);
    const MeshRGBA m = mid(s, e);
    curve(lo, s, m, px, w, h, depth + 1);
    curve(hi, m, e, px, w, h, depth + 1);
    return;
  }
  const double x = std::floor(q[0].x + 0.5), y = std::floor(q[0].y + 0.5);
  if (!(x >= 0 && x < w && y >= 0 && y < h)) return;
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
  px[at] = byte(s.r), px[at + 1] = byte(s.g), px[at + 2] = byte(s.b), px[at + 3] = byte(s.a);
}

void patch(const MeshRasterPatch& pt, std::vector<std::uint8_t>& px, int w, int h, int depth) {
  if (outside<16>(pt.p.data(), w, h)) return;
  double m = 0;
  for (int j = 0; j < 4; ++j)
    m = std::max(m, cubic_measure(pt.p[j], pt.p[4 + j], pt.p[8 + j], pt.p[12 + j]));
  if (depth < kMaxDepth && 18 * m > 2) {
    MeshRasterPatch up, down;
    for (int j = 0; j < 4; ++j) {
      const Point col[4] = {pt.p[j], pt.p[4 + j], pt.p[8 + j], pt.p[12 + j]};
      Point lo[4], hi[4];
      halve(col, lo, hi);
      for (int i = 0; i < 4; ++i) up.p[4 * i + j] = lo[i], down.p[4 * i + j] = hi[i];
    }
    const MeshRGBA left = mid(pt.colors[0], pt.colors[2]), right = mid(pt.colors[1], pt.colors[3]);
    up.colors = {pt.colors[0], pt.colors[1], left, right};
    down.colors = {left, right, pt.colors[2], pt.colors[3]};
    patch(up, px, w, h, depth + 1);
    patch(down, px, w, h, depth + 1);
    return;
  }
  const Point top[4] = {pt.p[0], pt.p[1], pt.p[2], pt.p[3]};
  curve(top, pt.colors[0], pt.colors[1], px, w, h, 0);
}

}  // namespace

void rasterizeMeshCurve(const std::array<Point, 4>& q, const MeshRGBA& start, const MeshRGBA& end,
                        std::vector<std::uint8_t>& pixels, int width, int height) {
  if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return;
  curve(q.data(), start, end, pixels, width, height, 0);
}

void rasterizeMeshPatch(const MeshRasterPatch& p, std::vector<std::uint8_t>& pixels, int width,
                        int height) {
  if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return;
  patch(p, pixels, width, height, 0);
}

bool rasterizeMeshBuffer(const Node& mesh, const Rect& box, std::vector<std::uint8_t>& pixels,
                         int& width, int& height) {
  const double bw = std::ceil(box.x1 - box.x0), bh = std::ceil(box.y1 - box.y0);
  if (!(bw <= kMaxMeshRasterSide && bh <= kMaxMeshRasterSide)) return false;
  MeshGrid grid;
  if (!readMeshGrid(mesh, box, grid)) return false;
  const int w = std::max(1, static_cast<int>(bw)), h = std::max(1, static_cast<int>(bh));
  pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  const auto& P = grid.points;
  const auto& cc = grid.corner_colors;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      MeshRasterPatch rp;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) rp.p[4 * i + j] = P[3 * r + i][3 * c + j];
      rp.colors = {cc[r][c], cc[r][c + 1], cc[r + 1][c], cc[r + 1][c + 1]};
      patch(rp, pixels, w, h, 0);
    }
  width = w;
  height = h;
  return true;
}

}  // namespace svgscene
