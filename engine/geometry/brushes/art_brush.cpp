#include "geometry/brushes/art_brush.h"

#include <algorithm>
#include <cmath>

namespace svgscene::brushlib {
namespace {

// The cosine of 90 degrees as computed in double, kept so turned art matches to the last bit.
constexpr double kQuarterCos = 6.123233995736766e-17;

double clampd(double v, double lo, double hi) {
  const double m = hi < v ? hi : v;
  return lo > m || std::isnan(m) ? lo : m;
}

double slope(const AlongMap& m, int i) {
  const double dx = m.art_x[i + 1] - m.art_x[i];
  return dx <= 1e-12 ? 1.0 : (m.arc_s[i + 1] - m.arc_s[i]) / dx;
}

// Parts an edge of horizontal extent dx is cut into; bounded in double so a NaN or huge ratio
// never reaches an integer conversion.
std::size_t densify_count(double dx, double step) {
  const double n = std::ceil(std::fabs(dx) / step);
  if (std::isnan(n) || n < 1) return 1;
  return static_cast<std::size_t>(std::min(n, 4000.0));
}

const std::vector<double>& no_pressures() {
  static const std::vector<double> empty;
  return empty;
}

}  // namespace

AlongMap AlongMap::stretch(double w, double a, double b) {
  AlongMap m;
  m.art_x[0] = m.art_x[1] = 0;
  m.art_x[2] = m.art_x[3] = w;
  m.arc_s[0] = m.arc_s[1] = a;
  m.arc_s[2] = m.arc_s[3] = b;
  return m;
}

double AlongMap::operator()(double x) const {
  if (x <= art_x[0]) return arc_s[0] + (x - art_x[0]) * slope(*this, 0);
  if (x > art_x[3]) return arc_s[3] + (x - art_x[3]) * slope(*this, 2);
  for (int i = 0; i < 3; ++i) {
    if (x <= art_x[i + 1]) {
      const double dx = art_x[i + 1] - art_x[i];
      if (dx <= 1e-12) return arc_s[i + 1];
      return arc_s[i] + (x - art_x[i]) * ((arc_s[i + 1] - arc_s[i]) / dx);
    }
  }
  return arc_s[3];
}

bool orient_art(const ArtNode& source, int direction, bool flip_along, bool flip_across,
                ArtNode& out, Rect& bounds) {
  out = source;
  Mat3 dir;
  if (direction == 1) dir = Mat3{-1, 0, 0, 1, 0, 0};
  if (direction == 2) dir = Mat3{kQuarterCos, -1, 1, kQuarterCos, 0, 0};
  if (direction == 3) dir = Mat3{kQuarterCos, 1, -1, kQuarterCos, 0, 0};
  const Mat3 flip{flip_along ? -1.0 : 1.0, 0, 0, flip_across ? -1.0 : 1.0, 0, 0};
  const Mat3 m = flip.mul(dir);
  if (!m.isIdentity()) art_transform(out, m, false);
  bounds = art_bounds(out);
  return !bounds.empty() && bounds.x1 - bounds.x0 > 1e-9;
}

bool warp_node(const ArtNode& source, const PointMap& map, ArtNode& out, double tolerance,
               double step, double width_factor, PointBudget* budget) {
  // Explicit stack so deep art trees do not overflow.
  struct Frame {
    const ArtNode* src;
    ArtNode* dst;
    std::size_t next = 0;
  };
  auto copy_paint = [&](const ArtNode& s, ArtNode& d) {
    d.kind = s.kind;
    d.even_odd = s.even_odd;
    d.filled = s.filled;
    d.fill = s.fill;
    d.fill_opacity = s.fill_opacity;
    d.stroked = s.stroked;
    d.stroke = s.stroke;
    d.stroke_opacity = s.stroke_opacity;
    d.stroke_width = s.stroked ? s.stroke_width * width_factor : s.stroke_width;
    d.opacity = s.opacity;
  };
  auto warp_leaf = [&](const ArtNode& s, ArtNode& d) {
    for (Polyline& pl : flatten_polylines(s.path, std::max(tolerance, 1e-4), budget)) {
      std::vector<Point>& p = pl.points;
      if (pl.closed && p.size() > 1 && p.back().dist(p.front()) <= 1e-9) p.pop_back();
      if (p.size() < 2) continue;
      std::vector<Point> dense{p.front()};
      const std::size_t edges = pl.closed ? p.size() : p.size() - 1;
      for (std::size_t i = 0; i < edges; ++i) {
        const Point a = p[i];
        const Point b = p[(i + 1) % p.size()];
        const std::size_t n = densify_count(b.x - a.x, step);
        if (budget != nullptr && !budget->take(n)) return;
        const bool closing = pl.closed && i + 1 == p.size();
        for (std::size_t j = 1; j <= n; ++j) {
          if (closing && j == n) break;
          const double t = static_cast<double>(j) / static_cast<double>(n);
          dense.push_back(j == n ? b : Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
      }
      for (std::size_t i = 0; i < dense.size(); ++i) {
        PathSeg seg;
        seg.kind = i == 0 ? SegKind::MoveTo : SegKind::LineTo;
        seg.pts[0] = map(dense[i]);
        d.path.segs.push_back(seg);
      }
      if (pl.closed) {
        PathSeg c;
        c.kind = SegKind::Close;
        d.path.segs.push_back(c);
      }
    }
  };
  out = ArtNode{};
  copy_paint(source, out);
  if (source.kind != 1) {
    warp_leaf(source, out);
    return budget != nullptr && budget->exceeded ? false : !out.path.segs.empty();
  }
  std::vector<Frame> stack{{&source, &out}};
  while (!stack.empty()) {
    if (budget != nullptr && budget->exceeded) return false;
    Frame& f = stack.back();
    if (f.next == f.src->children.size()) {
      ArtNode* done = f.dst;
      stack.pop_back();
      // Children without geometry are dropped from their parent.
      auto& kids = done->children;
      kids.erase(std::remove_if(kids.begin(), kids.end(),
                                [](const ArtNode& n) {
                                  return n.kind == 1 ? n.children.empty() : n.path.segs.empty();
                                }),
                 kids.end());
      continue;
    }
    const ArtNode& child = f.src->children[f.next++];
    f.dst->children.emplace_back();
    ArtNode& d = f.dst->children.back();
    copy_paint(child, d);
    if (child.kind == 1) {
      d.children.reserve(child.children.size());
      stack.push_back(Frame{&child, &d});
    } else {
      warp_leaf(child, d);
    }
  }
  if (budget != nullptr && budget->exceeded) return false;
  return !out.children.empty();
}

bool bend(const Track& track, const ArtNode& source, const Rect& bounds, const AlongMap& map,
          double across, ArtNode& out, const WidthFunction* width, PointBudget* budget) {
  double l = 1e-6;
  for (int i = 0; i < 3; ++i) l = std::max(l, std::fabs(slope(map, i)));
  const double u = std::max({l, std::fabs(across), 1e-6});
  const double size = bounds.empty() ? 0.0 : std::max(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
  const double v = clampd(0.02 * size * u, 0.01, 0.25);
  const double left = bounds.x0;
  const double centre = (bounds.y0 + bounds.y1) / 2;
  const PointMap pm = [&](const Point& P) {
    const double s = map(P.x - left);
    const double q = width != nullptr && *width ? (*width)(s) : across;
    return track.map(s, (P.y - centre) * q);
  };
  return warp_node(source, pm, out, v / u, 1.5 / l, std::fabs(across), budget);
}

std::vector<ArtNode> art_brush(const ArtBrush& b, const Along& along, double k,
                               const std::string& name, PointBudget* budget) {
  std::vector<ArtNode> out;
  ArtNode art;
  Rect bounds;
  if (!orient_art(b.art, static_cast<int>(b.direction), b.flip_along, b.flip_across, art, bounds))
    return out;
  const double w = bounds.x1 - bounds.x0;
  const double U = b.width * k / 100;
  Rng rng(seed_of(along.normal, name + "#dyn"));
  const Dynamics& dyn = b.width_dynamics;
  const bool pressure = dyn.method == Method::pressure;
  const std::vector<Track> ts =
      pressure ? tracks_with_pressure(along.source, 0.05,
                                      along.pressures ? *along.pressures : no_pressures(), budget)
               : tracks(along.normal, 0.05, budget);
  for (const Track& T : ts) {
    const double L = T.length();
    if (!(L > 1e-9)) continue;
    double p = b.width;
    if (dyn.method == Method::random) p = rng.range(dyn.min, dyn.max);
    if (pressure) p = std::max(dyn.min, dyn.max);
    const double f = b.scale_mode == ArtScale::proportional ? L / w : k;
    AlongMap map = AlongMap::stretch(w, 0, L);
    if (b.scale_mode == ArtScale::betweenGuides) {
      double g1 = clampd(b.guide_start, 0, 1) * w;
      double g2 = clampd(b.guide_end, 0, 1) * w;
      if (g2 < g1) std::swap(g1, g2);
      if (g2 - g1 >= 1e-9 && L > (g1 + w - g2) * U) {
        map.art_x[0] = 0;
        map.art_x[1] = g1;
        map.art_x[2] = g2;
        map.art_x[3] = w;
        map.arc_s[0] = 0;
        map.arc_s[1] = g1 * U;
        map.arc_s[2] = L - (w - g2) * U;
        map.arc_s[3] = L;
      }
    }
    WidthFunction wf;
    if (pressure)
      wf = [&T, &dyn, f](double s) {
        return (dyn.min + clampd(T.pressure_at(s), 0, 1) * (dyn.max - dyn.min)) * f / 100;
      };
    ArtNode bent;
    if (bend(T, art, bounds, map, p * f / 100, bent, pressure ? &wf : nullptr, budget))
      out.push_back(std::move(bent));
    if (budget != nullptr && budget->exceeded) return {};
  }
  return out;
}

}  // namespace svgscene::brushlib
