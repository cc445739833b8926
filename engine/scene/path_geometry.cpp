// Geometric operations on path data: arcs to cubics, the tight box, flattening, containment,
// distance to the outline and affine mapping.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "scene/path_data.h"

namespace svgscene {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

// Subdivision of one cubic stops after this many levels whatever the tolerance.
constexpr int kMaxFlattenDepth = 23;

// A piece with a coordinate beyond this magnitude (or not finite) is not subdivided: only its
// end point is appended. Real drawings stay far below it; without the limit a value such as
// 1e150 or an infinity would split to the full depth, 2^24 points per piece.
constexpr double kMaxFlattenCoordinate = 1e9;

Point lerp(const Point& a, const Point& b, double t) {
  return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Point mid(const Point& a, const Point& b) { return Point{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

Cubic line_piece(const Point& p0, const Point& p1) {
  return Cubic{p0, lerp(p0, p1, kThird), lerp(p0, p1, kTwoThirds), p1};
}

Cubic quad_piece(const Point& cur, const Point& q, const Point& p) {
  return Cubic{cur, lerp(cur, q, kTwoThirds), lerp(p, q, kTwoThirds), p};
}

bool sane(const Point& p) {
  return std::fabs(p.x) <= kMaxFlattenCoordinate && std::fabs(p.y) <= kMaxFlattenCoordinate;
}

bool differs(const Point& a, const Point& b) { return a.x != b.x || a.y != b.y; }

// Perpendicular distance of c from the line through p0 with direction `chord`.
double line_distance(const Point& c, const Point& p0, const Point& chord, double chord_len) {
  return std::fabs((c.x - p0.x) * chord.y - (c.y - p0.y) * chord.x) / chord_len;
}

void flatten_cubic(const Point& p0, const Point& c1, const Point& c2, const Point& p3, double tol,
                   int depth, Polyline& out) {
  const Point chord{p3.x - p0.x, p3.y - p0.y};
  const double len2 = chord.x * chord.x + chord.y * chord.y;
  double d1;
  double d2;
  if (len2 < 1e-18) {
    d1 = c1.dist(p0);
    d2 = c2.dist(p0);
  } else {
    const double len = std::sqrt(len2);
    d1 = line_distance(c1, p0, chord, len);
    d2 = line_distance(c2, p0, chord, len);
  }
  const bool split = d1 > tol || d2 > tol || std::isnan(d1) || std::isnan(d2);
  if (depth <= kMaxFlattenDepth && split) {
    const Point p01 = mid(p0, c1);
    const Point p12 = mid(c1, c2);
    const Point p23 = mid(c2, p3);
    const Point p012 = mid(p01, p12);
    const Point p123 = mid(p12, p23);
    const Point m = mid(p012, p123);
    flatten_cubic(p0, p01, p012, m, tol, depth + 1, out);
    flatten_cubic(m, p123, p23, p3, tol, depth + 1, out);
    return;
  }
  out.push_back(p3);
}

void flatten_piece(const Cubic& c, double tol, Polyline& out) {
  // Every point of the subdivision lies in the hull of the four points, so checking them once
  // bounds the whole piece.
  if (!sane(c.p0) || !sane(c.c1) || !sane(c.c2) || !sane(c.p3)) {
    out.push_back(c.p3);
    return;
  }
  flatten_cubic(c.p0, c.c1, c.c2, c.p3, tol, 0, out);
}

double cubic_coord(double p0, double c1, double c2, double p3, double t) {
  const double s = 1 - t;
  return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3;
}

void add_extremum(const Cubic& c, double t, Rect& box) {
  if (t > 0 && t < 1) {
    box.add(cubic_coord(c.p0.x, c.c1.x, c.c2.x, c.p3.x, t),
            cubic_coord(c.p0.y, c.c1.y, c.c2.y, c.p3.y, t));
  }
}

void add_axis_extrema(const Cubic& c, double p0, double c1, double c2, double p3, Rect& box) {
  const double a = 3 * (-p0 + 3 * c1 - 3 * c2 + p3);
  const double b = 6 * (p0 - 2 * c1 + c2);
  const double cc = 3 * (c1 - p0);
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) add_extremum(c, -cc / b, box);
    return;
  }
  const double disc = b * b - 4 * a * cc;
  if (disc < 0) return;
  const double sq = std::sqrt(disc);
  add_extremum(c, (-b + sq) / (2 * a), box);
  add_extremum(c, (-b - sq) / (2 * a), box);
}

}  // namespace

void arc_to_cubics(const Point& p0, double rx, double ry, double rotation_degrees, bool large_arc,
                   bool sweep, const Point& p1, std::vector<Cubic>& out) {
  if (p0.x == p1.x && p0.y == p1.y) return;
  if (rx == 0 || ry == 0) {
    out.push_back(line_piece(p0, p1));
    return;
  }
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const double phi = std::fmod(rotation_degrees, 360.0) * kPi / 180.0;
  const double cs = std::cos(phi);
  const double sn = std::sin(phi);

  const double dx = (p0.x - p1.x) / 2;
  const double dy = (p0.y - p1.y) / 2;
  const double xp = cs * dx + sn * dy;
  const double yp = -sn * dx + cs * dy;

  const double lambda = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry);
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }

  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double den = rx2 * yp * yp + ry2 * xp * xp;
  double k = 0;
  if (den != 0) k = std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * yp * yp - ry2 * xp * xp) / den));
  if (large_arc == sweep) k = -k;
  const double cxp = k * rx * yp / ry;
  const double cyp = -k * ry * xp / rx;
  const double cx = cs * cxp - sn * cyp + (p0.x + p1.x) / 2;
  const double cy = sn * cxp + cs * cyp + (p0.y + p1.y) / 2;

  const double ux = (xp - cxp) / rx;
  const double uy = (yp - cyp) / ry;
  const double vx = (-xp - cxp) / rx;
  const double vy = (-yp - cyp) / ry;
  const double ulen = std::sqrt(ux * ux + uy * uy);
  const double vlen = std::sqrt(vx * vx + vy * vy);
  double theta1 = std::acos(std::clamp(ux / ulen, -1.0, 1.0));
  if (uy < 0) theta1 = -theta1;
  double dtheta = std::acos(std::clamp((ux * vx + uy * vy) / (ulen * vlen), -1.0, 1.0));
  if (ux * vy - uy * vx < 0) dtheta = -dtheta;
  if (!sweep && dtheta > 0) dtheta -= 2 * kPi;
  if (sweep && dtheta < 0) dtheta += 2 * kPi;

  // Infinite, NaN or overflowing inputs leave no usable ellipse (and a NaN piece count would be
  // undefined behaviour): such an arc is drawn as its chord, as for a zero radius.
  if (!std::isfinite(theta1) || !std::isfinite(dtheta) || !std::isfinite(cx) ||
      !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(cs) ||
      !std::isfinite(sn)) {
    out.push_back(line_piece(p0, p1));
    return;
  }

  // |dtheta| is at most 2·pi here, so n is 1 to 4.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (kPi / 2) - 1e-9)));
  const double delta = dtheta / n;
  const double alpha = 4.0 / 3.0 * std::tan(delta / 4);
  auto ellipse_point = [&](double t) {
    const double ex = rx * std::cos(t);
    const double ey = ry * std::sin(t);
    return Point{cx + cs * ex - sn * ey, cy + sn * ex + cs * ey};
  };
  auto derivative = [&](double t) {
    const double ex = -rx * std::sin(t);
    const double ey = ry * std::cos(t);
    return Point{cs * ex - sn * ey, sn * ex + cs * ey};
  };
  double t1 = theta1;
  for (int i = 0; i < n; ++i) {
    const double t2 = t1 + delta;
    const Point e1 = ellipse_point(t1);
    const Point e2 = ellipse_point(t2);
    const Point d1 = derivative(t1);
    const Point d2 = derivative(t2);
    out.push_back(Cubic{e1, Point{e1.x + alpha * d1.x, e1.y + alpha * d1.y},
                        Point{e2.x - alpha * d2.x, e2.y - alpha * d2.y}, e2});
    t1 = t2;
  }
  out.back().p3 = p1;
}

std::vector<Cubic> PathData::toCubics() const {
  std::vector<Cubic> out;
  out.reserve(segs.size());
  Point cur;
  Point start;
  for (const PathSeg& s : segs) {
    switch (s.kind) {
      case SegKind::MoveTo:
        cur = start = s.pts[0];
        break;
      case SegKind::LineTo:
        out.push_back(line_piece(cur, s.pts[0]));
        cur = s.pts[0];
        break;
      case SegKind::QuadTo:
        out.push_back(quad_piece(cur, s.pts[0], s.pts[1]));
        cur = s.pts[1];
        break;
      case SegKind::CubicTo:
        out.push_back(Cubic{cur, s.pts[0], s.pts[1], s.pts[2]});
        cur = s.pts[2];
        break;
      case SegKind::ArcTo:
        arc_to_cubics(cur, s.rx, s.ry, s.rotation, s.large_arc, s.sweep, s.pts[0], out);
        cur = s.pts[0];
        break;
      case SegKind::Close:
        if (differs(cur, start)) out.push_back(line_piece(cur, start));
        cur = start;
        break;
    }
  }
  return out;
}

Rect PathData::bbox() const {
  Rect box;
  for (const Cubic& c : toCubics()) {
    box.add(c.p0);
    box.add(c.p3);
    add_axis_extrema(c, c.p0.x, c.c1.x, c.c2.x, c.p3.x, box);
    add_axis_extrema(c, c.p0.y, c.c1.y, c.c2.y, c.p3.y, box);
  }
  for (const PathSeg& s : segs) {
    if (s.kind == SegKind::MoveTo) box.add(s.pts[0]);
  }
  return box;
}

std::vector<Polyline> PathData::flatten(double tolerance) const {
  if (!(tolerance > 0)) tolerance = 0.25;
  std::vector<Polyline> result;
  Polyline line;
  Point cur;
  Point start;
  std::vector<Cubic> arc;
  for (const PathSeg& s : segs) {
    switch (s.kind) {
      case SegKind::MoveTo:
        if (line.size() > 1) result.push_back(std::move(line));
        line.clear();
        line.push_back(s.pts[0]);
        cur = start = s.pts[0];
        break;
      case SegKind::LineTo:
        line.push_back(s.pts[0]);
        cur = s.pts[0];
        break;
      case SegKind::QuadTo:
        flatten_piece(quad_piece(cur, s.pts[0], s.pts[1]), tolerance, line);
        cur = s.pts[1];
        break;
      case SegKind::CubicTo:
        flatten_piece(Cubic{cur, s.pts[0], s.pts[1], s.pts[2]}, tolerance, line);
        cur = s.pts[2];
        break;
      case SegKind::ArcTo:
        arc.clear();
        arc_to_cubics(cur, s.rx, s.ry, s.rotation, s.large_arc, s.sweep, s.pts[0], arc);
        for (const Cubic& c : arc) flatten_piece(c, tolerance, line);
        cur = s.pts[0];
        break;
      case SegKind::Close:
        if (differs(cur, start)) line.push_back(start);
        cur = start;
        break;
    }
  }
  if (line.size() > 1) result.push_back(std::move(line));
  return result;
}

bool PathData::contains(const Point& p, bool even_odd) const {
  int crossings = 0;
  int winding = 0;
  for (const Polyline& poly : flatten(0.05)) {
    const std::size_t n = poly.size();
    // Each polyline is closed for the test: the edge from the last point back to the first is
    // the wrap-around pair, and counts only when the two differ.
    const bool closing = differs(poly.back(), poly.front());
    const std::size_t edges = closing ? n : n - 1;
    for (std::size_t e = 0; e < edges; ++e) {
      const Point& a = poly[e];
      const Point& b = poly[e + 1 < n ? e + 1 : 0];
      if ((p.y < a.y) != (p.y < b.y)) {
        const double x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
        if (p.x < x) {
          ++crossings;
          winding += p.y < b.y ? 1 : -1;
        }
      }
    }
  }
  return even_odd ? (crossings & 1) != 0 : winding != 0;
}

double PathData::distanceToOutline(const Point& p) const {
  double best = std::numeric_limits<double>::infinity();
  for (const Polyline& poly : flatten(0.1)) {
    for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
      const Point& a = poly[i];
      const Point& b = poly[i + 1];
      const double ex = b.x - a.x;
      const double ey = b.y - a.y;
      const double len2 = ex * ex + ey * ey;
      double t = ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2;
      t = std::min(t, 1.0);
      if (len2 == 0 || !(t > 0)) t = 0;
      const double d = p.dist(Point{a.x + t * ex, a.y + t * ey});
      if (d < best) best = d;
    }
  }
  return best;
}

void PathData::applyTransform(const Mat3& m) {
  if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) {
    for (PathSeg& s : segs) {
      switch (s.kind) {
        case SegKind::CubicTo:
          s.pts[2] = m.apply(s.pts[2]);
          [[fallthrough]];
        case SegKind::QuadTo:
          s.pts[1] = m.apply(s.pts[1]);
          [[fallthrough]];
        case SegKind::MoveTo:
        case SegKind::LineTo:
        case SegKind::ArcTo:
          s.pts[0] = m.apply(s.pts[0]);
          break;
        case SegKind::Close:
          break;
      }
    }
    return;
  }
  std::vector<PathSeg> out;
  out.reserve(segs.size());
  Point cur;
  Point start;
  std::vector<Cubic> arc;
  for (const PathSeg& s : segs) {
    PathSeg t = s;
    switch (s.kind) {
      case SegKind::MoveTo:
        cur = start = s.pts[0];
        t.pts[0] = m.apply(s.pts[0]);
        break;
      case SegKind::LineTo:
        cur = s.pts[0];
        t.pts[0] = m.apply(s.pts[0]);
        break;
      case SegKind::QuadTo:
        cur = s.pts[1];
        t.pts[0] = m.apply(s.pts[0]);
        t.pts[1] = m.apply(s.pts[1]);
        break;
      case SegKind::CubicTo:
        cur = s.pts[2];
        t.pts = {m.apply(s.pts[0]), m.apply(s.pts[1]), m.apply(s.pts[2])};
        break;
      case SegKind::ArcTo: {
        arc.clear();
        arc_to_cubics(cur, s.rx, s.ry, s.rotation, s.large_arc, s.sweep, s.pts[0], arc);
        cur = s.pts[0];
        if (arc.empty()) {
          PathSeg line;
          line.kind = SegKind::LineTo;
          line.pts[0] = m.apply(s.pts[0]);
          out.push_back(line);
        }
        for (const Cubic& c : arc) {
          PathSeg piece;
          piece.kind = SegKind::CubicTo;
          piece.pts = {m.apply(c.c1), m.apply(c.c2), m.apply(c.p3)};
          out.push_back(piece);
        }
        continue;
      }
      case SegKind::Close:
        cur = start;
        break;
    }
    out.push_back(t);
  }
  segs = std::move(out);
}

}  // namespace svgscene
