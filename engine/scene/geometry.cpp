#include "scene/geometry.h"

#include <cmath>

namespace svgscene {

namespace {

// The product with pi first, then the division, so that every caller rounds alike.
double radians(double degrees) { return degrees * 3.141592653589793 / 180.0; }

}  // namespace

Mat3 Mat3::rotate(double degrees) {
  const double t = radians(degrees);
  const double cs = std::cos(t);
  const double sn = std::sin(t);
  return Mat3{cs, sn, -sn, cs, 0, 0};
}

Mat3 Mat3::rotateAbout(double degrees, double cx, double cy) {
  const double t = radians(degrees);
  const double cs = std::cos(t);
  const double sn = std::sin(t);
  return Mat3{cs, sn, -sn, cs, cx - cx * cs + cy * sn, cy - cx * sn - cy * cs};
}

Mat3 Mat3::skewX(double degrees) { return Mat3{1, 0, std::tan(radians(degrees)), 1, 0, 0}; }

Mat3 Mat3::skewY(double degrees) { return Mat3{1, std::tan(radians(degrees)), 0, 1, 0, 0}; }

Rect mapped_bounds(const Rect& r, const Mat3& m) {
  Rect out;
  if (r.empty()) return out;
  out.add(m.apply(Point{r.x0, r.y0}));
  out.add(m.apply(Point{r.x1, r.y0}));
  out.add(m.apply(Point{r.x0, r.y1}));
  out.add(m.apply(Point{r.x1, r.y1}));
  return out;
}

}  // namespace svgscene
