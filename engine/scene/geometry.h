// The 2-D value types that the whole engine shares: points, rectangles that carry their own
// emptiness, affine matrices in SVG's (a..f) convention, cubic pieces and path segments.
// Plain aggregates of doubles: copied by value, never allocating, never checking their inputs.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace svgscene {

struct Point {
  double x = 0;
  double y = 0;

  double length() const { return std::sqrt(x * x + y * y); }
  double dist(const Point& o) const {
    const double dx = x - o.x;
    const double dy = y - o.y;
    return std::sqrt(dx * dx + dy * dy);
  }
};

// Minimum corner (x0, y0), maximum corner (x1, y1). Empty when x0 > x1 or y0 > y1; the engine's
// empty value, and the default, is (1, 1, 0, 0). A point or a line is not empty. Test emptiness
// with empty(), never by comparing with (1, 1, 0, 0).
struct Rect {
  double x0 = 1;
  double y0 = 1;
  double x1 = 0;
  double y1 = 0;

  // NaN compares false, so a rectangle holding NaN is not empty.
  bool empty() const { return x0 > x1 || y0 > y1; }

  void add(double x, double y) {
    if (empty()) {
      x0 = x1 = x;
      y0 = y1 = y;
      return;
    }
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  }
  void add(const Point& p) { add(p.x, p.y); }
  void unite(const Rect& o) {
    if (o.empty()) return;
    add(o.x0, o.y0);
    add(o.x1, o.y1);
  }
};

// Maps (x, y) to (a·x + c·y + e, b·x + d·y + f). A.mul(B) applies B first, so a parent's matrix
// composed with a child's is parent.mul(child). Angles are degrees; with y pointing down a
// positive angle turns clockwise on screen.
struct Mat3 {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;

  static Mat3 rotate(double degrees);
  static Mat3 rotateAbout(double degrees, double cx, double cy);
  static Mat3 skewX(double degrees);
  static Mat3 skewY(double degrees);

  Mat3 mul(const Mat3& o) const {
    return Mat3{a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
  }
  // Exact: no tolerance; -0 counts as 0; NaN anywhere gives false.
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }

  Point apply(const Point& p) const { return Point{a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};

struct Cubic {
  Point p0;
  Point c1;
  Point c2;
  Point p3;
};

enum class SegKind : std::uint8_t {
  MoveTo = 0,
  LineTo = 1,
  QuadTo = 2,
  CubicTo = 3,
  ArcTo = 4,
  Close = 5,
};

// One segment of path data; every point absolute. Points used by kind: MoveTo, LineTo, ArcTo the
// first (the end); QuadTo control then end; CubicTo two controls then end; Close none. Fields a
// kind does not use hold zero. Arc radii keep the sign they were written with.
struct PathSeg {
  SegKind kind = SegKind::MoveTo;
  std::array<Point, 3> pts{};
  double rx = 0;
  double ry = 0;
  double rotation = 0;  // degrees
  bool large_arc = false;
  bool sweep = false;

  // The end point; (0, 0) for Close (and any kind value beyond ArcTo): callers that need the
  // point after a close keep the subpath start themselves.
  Point target() const {
    switch (kind) {
      case SegKind::MoveTo:
      case SegKind::LineTo:
      case SegKind::ArcTo:
        return pts[0];
      case SegKind::QuadTo:
        return pts[1];
      case SegKind::CubicTo:
        return pts[2];
      default:
        return Point{};
    }
  }
};

// The point of the segment a→b nearest to p (a itself when the segment has no length).
inline Point nearest_on_segment(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return a;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return Point{a.x + dx * t, a.y + dy * t};
}

// The smallest axis-aligned rectangle holding the four mapped corners; empty for an empty `r`.
Rect mapped_bounds(const Rect& r, const Mat3& m);

}  // namespace svgscene
