#include "geometry/shaper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace svgscene {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

bool finite_point(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double sane_unit(double unit) { return (unit > 0 && std::isfinite(unit)) ? unit : 1.0; }

double poly_length(const std::vector<Point>& pts) {
  double l = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) l += pts[i].dist(pts[i - 1]);
  return l;
}

double dist_to_segment(const Point& p, const Point& a, const Point& b) {
  return p.dist(nearest_on_segment(p, a, b));
}

Rect bounds_of(const std::vector<Point>& pts) {
  Rect r;
  for (const Point& p : pts) r.add(p);
  return r;
}

struct EdgeFit {
  double cx = 0;
  double cy = 0;
  double cos = 1;
  double sin = 0;
  bool valid = false;
};

EdgeFit fit_edge(const std::vector<Point>& loop, std::size_t from, std::size_t count) {
  EdgeFit f;
  if (count < 2) return f;
  const std::size_t n = loop.size();
  for (std::size_t k = 0; k < count; ++k) {
    f.cx += loop[(from + k) % n].x;
    f.cy += loop[(from + k) % n].y;
  }
  f.cx /= static_cast<double>(count);
  f.cy /= static_cast<double>(count);
  double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const double dx = loop[(from + k) % n].x - f.cx;
    const double dy = loop[(from + k) % n].y - f.cy;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  const double a = 0.5 * std::atan2(2 * sxy, sxx - syy);
  f.cos = std::cos(a);
  f.sin = std::sin(a);
  f.valid = sxx + syy > 0;
  return f;
}

ShaperShape none_shape() { return ShaperShape{}; }

}  // namespace

std::vector<Point> shaper_clean_points(const std::vector<Point>& stroke, double min_gap) {
  std::vector<Point> out;
  for (const Point& p : stroke) {
    if (!finite_point(p)) continue;
    if (out.empty() || p.dist(out.back()) >= min_gap) out.push_back(p);
  }
  if (out.size() >= 2 && !stroke.empty() && finite_point(stroke.back())) {
    const Point& last = stroke.back();
    if (last.x != out.back().x || last.y != out.back().y) out.back() = last;
  }
  return out;
}

double shoelace_sum(const std::vector<Point>& closed) {
  double s = 0;
  const std::size_t n = closed.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = closed[i];
    const Point& b = closed[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
  return s;
}

std::vector<Point> shaper_resample(const std::vector<Point>& pts, int count) {
  std::vector<Point> out;
  if (pts.size() < 2 || count < 2) return out;
  const double total = poly_length(pts);
  if (!(total > 0) || !std::isfinite(total)) return out;
  const auto want = static_cast<std::size_t>(count);
  const double step = total / static_cast<double>(count - 1);
  out.reserve(want);
  out.push_back(pts[0]);
  Point cur = pts[0];
  double r = step;
  std::size_t next = 1;
  while (out.size() < want - 1 && next < pts.size()) {
    const Point& v = pts[next];
    const double h = cur.dist(v);
    if (h > 0 && h >= r) {
      const double f = r / h;
      cur = Point{cur.x + f * (v.x - cur.x), cur.y + f * (v.y - cur.y)};
      out.push_back(cur);
      r = step;
    } else {
      r -= h;
      cur = v;
      ++next;
    }
  }
  while (out.size() < want) out.push_back(pts.back());
  return out;
}

std::vector<Point> shaper_resample_closed(const std::vector<Point>& closed) {
  if (closed.empty()) return {};
  std::vector<Point> loop = closed;
  loop.push_back(closed.front());
  std::vector<Point> r = shaper_resample(loop, 73);
  if (r.size() == 73) r.pop_back();
  return r;
}

std::vector<double> shaper_turn_angles(const std::vector<Point>& pts, bool closed) {
  const std::size_t n = pts.size();
  std::vector<double> out(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t a, b;
    if (closed) {
      a = (i + n * 3 - 3) % n;
      b = (i + 3) % n;
    } else {
      if (i < 3 || i + 3 >= n) continue;
      a = i - 3;
      b = i + 3;
    }
    const Point in{pts[i].x - pts[a].x, pts[i].y - pts[a].y};
    const Point o{pts[b].x - pts[i].x, pts[b].y - pts[i].y};
    if (in.length() < 1e-12 || o.length() < 1e-12) continue;
    const double cr = in.x * o.y - in.y * o.x;
    const double dot = in.x * o.x + in.y * o.y;
    out[i] = std::atan2(std::fabs(cr), dot) / kDeg;
  }
  return out;
}

std::vector<int> shaper_corners(const std::vector<double>& angles, bool closed,
                                double threshold_deg) {
  std::vector<int> out;
  const auto n = static_cast<std::ptrdiff_t>(angles.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const double a = angles[static_cast<std::size_t>(i)];
    if (!(a >= threshold_deg)) continue;
    bool ok = true;
    for (std::ptrdiff_t k = 1; k <= 3 && ok; ++k) {
      for (std::ptrdiff_t j : {i - k, i + k}) {
        std::ptrdiff_t idx = j;
        if (closed) {
          idx = ((j % n) + n) % n;
        } else if (j < 0 || j >= n) {
          continue;
        }
        const double b = angles[static_cast<std::size_t>(idx)];
        if (j < i ? !(a > b) : !(a >= b)) ok = false;
      }
    }
    if (ok) out.push_back(static_cast<int>(i));
  }
  return out;
}

ShaperEllipse shaper_fit_ellipse(const std::vector<Point>& pts) {
  ShaperEllipse e;
  if (pts.size() < 6) return e;
  const double n = static_cast<double>(pts.size());
  for (const Point& p : pts) {
    e.center_x += p.x / n;
    e.center_y += p.y / n;
  }
  double sxx = 0, syy = 0, sxy = 0;
  for (const Point& p : pts) {
    const double dx = p.x - e.center_x;
    const double dy = p.y - e.center_y;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  e.angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  const double c = std::cos(e.angle);
  const double s = std::sin(e.angle);
  double u4 = 0, u2v2 = 0, v4 = 0, u2 = 0, v2 = 0;
  for (const Point& p : pts) {
    const double dx = p.x - e.center_x;
    const double dy = p.y - e.center_y;
    const double u = dx * c + dy * s;
    const double v = -dx * s + dy * c;
    u4 += u * u * u * u;
    v4 += v * v * v * v;
    u2v2 += u * u * v * v;
    u2 += u * u;
    v2 += v * v;
  }
  const double det = u4 * v4 - u2v2 * u2v2;
  if (!(std::fabs(det) >= 1e-18)) return e;
  const double P = (u2 * v4 - v2 * u2v2) / det;
  const double Q = (u4 * v2 - u2v2 * u2) / det;
  if (!(P > 0 && Q > 0)) return e;
  e.radius_u = 1 / std::sqrt(P);
  e.radius_v = 1 / std::sqrt(Q);
  e.valid = std::isfinite(e.radius_u) && std::isfinite(e.radius_v);
  return e;
}

std::vector<Point> shaper_ellipse_outline(const ShaperEllipse& e) {
  std::vector<Point> out(128);
  const double c = std::cos(e.angle);
  const double s = std::sin(e.angle);
  for (int i = 0; i < 128; ++i) {
    const double t = i * 2 * kPi / 128;
    const double a = e.radius_u * std::cos(t);
    const double b = e.radius_v * std::sin(t);
    out[static_cast<std::size_t>(i)] =
        Point{e.center_x + a * c - b * s, e.center_y + a * s + b * c};
  }
  return out;
}

std::vector<Point> shaper_polygon_vertices(const std::vector<Point>& loop,
                                           const std::vector<int>& corners, double diagonal) {
  std::vector<Point> out;
  const std::size_t m = corners.size();
  const auto len = static_cast<int>(loop.size());
  if (m == 0 || len == 0) return out;
  std::vector<EdgeFit> fits(m);
  for (std::size_t i = 0; i < m; ++i) {
    const int c0 = corners[i];
    const int c1 = corners[(i + 1) % m];
    const int n = ((c1 - c0) % len + len) % len;
    const int t = n >= 9 ? 2 : (n >= 5 ? 1 : 0);
    if (n - t < t) continue;
    fits[i] = fit_edge(loop, static_cast<std::size_t>((c0 + t) % len),
                       static_cast<std::size_t>(n - 2 * t + 1));
  }
  for (std::size_t i = 0; i < m; ++i) {
    const Point corner = loop[static_cast<std::size_t>(corners[i] % len)];
    const EdgeFit& a = fits[(i + m - 1) % m];
    const EdgeFit& b = fits[i];
    Point v = corner;
    if (a.valid && b.valid) {
      const double cr = a.cos * b.sin - a.sin * b.cos;
      if (std::fabs(cr) >= 0.1) {
        const double wx = b.cx - a.cx;
        const double wy = b.cy - a.cy;
        const double s = (wx * b.sin - wy * b.cos) / cr;
        const Point x{a.cx + s * a.cos, a.cy + s * a.sin};
        if (finite_point(x) && x.dist(corner) <= 0.15 * diagonal) v = x;
      }
    }
    out.push_back(v);
  }
  return out;
}

bool shaper_is_convex(const std::vector<Point>& poly) {
  const std::size_t n = poly.size();
  if (n < 3) return false;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p0 = poly[i];
    const Point& p1 = poly[(i + 1) % n];
    const Point& p2 = poly[(i + 2) % n];
    const Point a{p1.x - p0.x, p1.y - p0.y};
    const Point b{p2.x - p1.x, p2.y - p1.y};
    const double prod = a.length() * b.length();
    if (!(prod > 0)) return false;
    const double cr = a.x * b.y - a.y * b.x;
    if (!(std::fabs(cr) >= 1e-6 * prod)) return false;
    const int s = cr > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

double shaper_polygon_error(const std::vector<Point>& loop, const std::vector<Point>& poly) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::size_t n = poly.size();
  if (n < 3) return inf;
  const double area = std::fabs(shoelace_sum(poly)) / 2;
  if (!(area > 1e-12) || loop.empty()) return inf;
  double sum = 0;
  for (const Point& p : loop) {
    double best = inf;
    for (std::size_t i = 0; i < n; ++i)
      best = std::min(best, dist_to_segment(p, poly[i], poly[(i + 1) % n]));
    sum += best;
  }
  return sum / static_cast<double>(loop.size()) / std::sqrt(area);
}

ShaperShape shaper_fit_rect(const std::vector<Point>& quad, const std::vector<Point>& loop) {
  if (quad.size() != 4) return none_shape();
  double ss = 0, sc = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const Point& a = quad[i];
    const Point& b = quad[(i + 1) % 4];
    const double l = a.dist(b);
    const double phi = std::atan2(b.y - a.y, b.x - a.x);
    ss += l * std::sin(4 * phi);
    sc += l * std::cos(4 * phi);
  }
  double rot = std::atan2(ss, sc) / 4;
  if (std::fabs(rot) <= 10 * kDeg) rot = 0;
  const double c = std::cos(rot);
  const double s = std::sin(rot);
  double us[4], vs[4];
  for (std::size_t i = 0; i < 4; ++i) {
    us[i] = quad[i].x * c + quad[i].y * s;
    vs[i] = quad[i].y * c - quad[i].x * s;
  }
  std::sort(us, us + 4);
  std::sort(vs, vs + 4);
  const double ulo = (us[0] + us[1]) / 2, uhi = (us[2] + us[3]) / 2;
  const double vlo = (vs[0] + vs[1]) / 2, vhi = (vs[2] + vs[3]) / 2;
  double hw = (uhi - ulo) / 2;
  double hh = (vhi - vlo) / 2;
  if (!(hw > 0) || !(hh > 0)) return none_shape();
  const double cu = (ulo + uhi) / 2;
  const double cv = (vlo + vhi) / 2;
  ShaperShape r;
  r.kind = ShaperKind::rect;
  r.center_x = cu * c - cv * s;
  r.center_y = cu * s + cv * c;
  if (std::fabs(hw - hh) / std::max(hw, hh) <= 0.12) {
    hw = hh = (hw + hh) / 2;
    r.uniform = true;
  }
  r.radius_x = hw;
  r.radius_y = hh;
  r.rotation_deg = rot / kDeg;
  std::vector<Point> corners;
  for (const auto& [su, sv] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) {
    const double u = su * hw;
    const double v = sv * hh;
    corners.push_back(Point{r.center_x + u * c - v * s, r.center_y + u * s + v * c});
  }
  r.error = shaper_polygon_error(loop, corners);
  return r;
}

bool shaper_regularize(std::vector<Point>& poly) {
  const std::size_t n = poly.size();
  if (n < 3) return false;
  std::vector<double> sides(n);
  double mean = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sides[i] = poly[i].dist(poly[(i + 1) % n]);
    mean += sides[i] / static_cast<double>(n);
  }
  if (!(mean > 0)) return false;
  for (double s : sides) {
    if (!(std::fabs(s - mean) <= 0.15 * mean)) return false;
  }
  const double ideal = static_cast<double>(n - 2) * 180.0 / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = poly[i];
    const Point& a = poly[(i + n - 1) % n];
    const Point& b = poly[(i + 1) % n];
    const Point u{a.x - p.x, a.y - p.y};
    const Point v{b.x - p.x, b.y - p.y};
    const double ang = std::atan2(std::fabs(u.x * v.y - u.y * v.x), u.x * v.x + u.y * v.y) / kDeg;
    if (!(std::fabs(ang - ideal) <= 15)) return false;
  }
  Point c{0, 0};
  for (const Point& p : poly) {
    c.x += p.x / static_cast<double>(n);
    c.y += p.y / static_cast<double>(n);
  }
  double r = 0;
  for (const Point& p : poly) r += p.dist(c) / static_cast<double>(n);
  const double delta = (shoelace_sum(poly) > 0 ? 2 : -2) * kPi / static_cast<double>(n);
  double phi0 = std::atan2(poly[0].y - c.y, poly[0].x - c.x);
  auto smallest = [&](double offset, double period, double half) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < n; ++k) {
      const double v =
          std::remainder((static_cast<double>(k) + half) * delta + phi0 + offset, period);
      if (std::fabs(v) < std::fabs(best)) best = v;
    }
    return best;
  };
  const double flat = smallest(-kPi / 2, kPi, 0.5);
  if (std::fabs(flat) <= 8 * kDeg) {
    phi0 -= flat;
  } else {
    const double up = smallest(kPi / 2, 2 * kPi, 0.0);
    if (std::fabs(up) <= 8 * kDeg) phi0 -= up;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const double a = static_cast<double>(k) * delta + phi0;
    poly[k] = Point{c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  return true;
}

ShaperShape shaper_ellipse_result(const ShaperEllipse& e, double error) {
  ShaperShape r;
  r.kind = ShaperKind::ellipse;
  r.center_x = e.center_x;
  r.center_y = e.center_y;
  r.radius_x = e.radius_u;
  r.radius_y = e.radius_v;
  double a = std::remainder(e.angle, kPi);
  if (std::fabs(a) >= 80 * kDeg) {
    std::swap(r.radius_x, r.radius_y);
    a = 0;
  } else if (std::fabs(a) <= 10 * kDeg) {
    a = 0;
  }
  const double lo = std::min(r.radius_x, r.radius_y);
  const double hi = std::max(r.radius_x, r.radius_y);
  if (hi > 0 && lo / hi >= 0.88) {
    r.radius_x = r.radius_y = (r.radius_x + r.radius_y) / 2;
    a = 0;
    r.uniform = true;
  }
  r.rotation_deg = a / kDeg;
  r.error = error;
  return r;
}

ShaperShape shaper_recognize(const std::vector<Point>& stroke, double unit) {
  const double u = sane_unit(unit);
  const std::vector<Point> pts = shaper_clean_points(stroke, 0.25 * u);
  if (pts.size() < 2) return none_shape();
  const double L = poly_length(pts);
  if (!std::isfinite(L) || L < 12 * u) return none_shape();

  std::vector<double> cum(pts.size(), 0.0);
  for (std::size_t k = 1; k < pts.size(); ++k) cum[k] = cum[k - 1] + pts[k].dist(pts[k - 1]);
  std::size_t I = pts.size() - 1;
  double G = pts.back().dist(pts.front());
  for (std::size_t k = 1; k < pts.size(); ++k) {
    if (cum[k] < 0.6 * L) continue;
    const double g = pts[k].dist(pts.front());
    if (g < G) {
      G = g;
      I = k;
    }
  }
  const double h = cum[I];
  const bool closed = pts.size() >= 4 && G <= std::max(8 * u, 0.18 * h) && h >= 30 * u;

  if (!closed) {
    const Point A = pts.front();
    const Point B = pts.back();
    const double C = A.dist(B);
    if (C < 12 * u || C / L < 0.92) return none_shape();
    double M = 0;
    for (const Point& p : pts) M = std::max(M, dist_to_segment(p, A, B));
    if (M > std::max(2 * u, 0.06 * C)) return none_shape();
    const double phi = std::atan2(B.y - A.y, B.x - A.x);
    const double s = std::round(phi / (45 * kDeg)) * (45 * kDeg);
    Point end = B;
    if (std::fabs(phi - s) <= 0.06981317007977318)
      end = Point{A.x + C * std::cos(s), A.y + C * std::sin(s)};
    ShaperShape r;
    r.kind = ShaperKind::line;
    r.x1 = A.x;
    r.y1 = A.y;
    r.x2 = end.x;
    r.y2 = end.y;
    r.error = M / C;
    return r;
  }

  const std::vector<Point> loop(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(I) + 1);
  if (loop.size() < 4) return none_shape();
  if (std::fabs(shoelace_sum(loop)) / 2 < 0.01 * h * h) return none_shape();
  const std::vector<Point> R = shaper_resample_closed(loop);
  if (R.size() != 72) return none_shape();
  const Rect rb = bounds_of(R);
  const double D = rb.empty() ? 0 : std::hypot(rb.x1 - rb.x0, rb.y1 - rb.y0);
  if (!(D >= 10 * u)) return none_shape();

  const std::vector<int> corners = shaper_corners(shaper_turn_angles(R, true), true, 35);
  const double inf = std::numeric_limits<double>::infinity();
  const ShaperEllipse ell = shaper_fit_ellipse(R);
  const double eE = ell.valid ? shaper_polygon_error(R, shaper_ellipse_outline(ell)) : inf;
  const bool ellipse_ok = ell.valid && eE <= (corners.size() <= 2 ? 0.07 : 0.045);

  std::vector<Point> poly;
  double eP = inf;
  if (corners.size() >= 3 && corners.size() <= 6) {
    poly = shaper_polygon_vertices(R, corners, D);
    if (shaper_is_convex(poly)) {
      eP = shaper_polygon_error(R, poly);
    } else {
      poly.clear();
    }
  }
  if (!poly.empty() && eP <= 0.06 && !(ellipse_ok && eE < eP)) {
    if (poly.size() == 4) {
      ShaperShape r = shaper_fit_rect(poly, R);
      if (r.kind == ShaperKind::rect && r.error <= 0.07) return r;
    }
    ShaperShape r;
    r.kind = ShaperKind::polygon;
    r.points = poly;
    r.error = eP;
    if (poly.size() != 4) r.regular = shaper_regularize(r.points);
    return r;
  }
  if (ellipse_ok) return shaper_ellipse_result(ell, eE);
  return none_shape();
}

bool shaper_is_scribble(const std::vector<Point>& stroke, double unit) {
  const double u = sane_unit(unit);
  const std::vector<Point> pts = shaper_clean_points(stroke, 0.25 * u);
  if (pts.size() < 4) return false;
  const double L = poly_length(pts);
  if (!std::isfinite(L) || L < 30 * u) return false;
  const double want = std::clamp(std::floor(L / (3 * u)), 16.0, 600.0);
  const int N = static_cast<int>(want);
  const std::vector<Point> r = shaper_resample(pts, N);
  if (r.size() != static_cast<std::size_t>(N)) return false;
  return shaper_corners(shaper_turn_angles(r, false), false, 130).size() >= 3;
}

std::vector<Point> shaper_densify(const std::vector<Point>& stroke, double spacing) {
  std::vector<Point> out;
  if (stroke.empty()) return out;
  out.push_back(stroke.front());
  if (!(spacing > 0)) {
    out.insert(out.end(), stroke.begin() + 1, stroke.end());
    return out;
  }
  for (std::size_t i = 1; i < stroke.size(); ++i) {
    const Point& a = stroke[i - 1];
    const Point& b = stroke[i];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // A non-finite length (a NaN or infinite point) gives no count to convert: skipped.
    if (!std::isfinite(len) || len == 0) continue;
    const double k = std::min(std::ceil(len / spacing), 10000.0);
    const int steps = static_cast<int>(k);
    for (int j = 1; j <= steps; ++j) {
      const double f = static_cast<double>(j) / k;
      out.push_back(Point{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
    }
  }
  return out;
}

}  // namespace svgscene
