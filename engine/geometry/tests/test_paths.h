// Path builders shared by the geometry tests.
#pragma once

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "geometry/float_path.h"
#include "geometry/path_ops.h"
#include "scene/path_data.h"

namespace svgscene::testing {

inline FloatPath rect_path(float x, float y, float w, float h, bool ccw = false) {
  FloatPath p;
  p.move_to({x, y});
  if (ccw) {
    p.line_to({x, y + h});
    p.line_to({x + w, y + h});
    p.line_to({x + w, y});
  } else {
    p.line_to({x + w, y});
    p.line_to({x + w, y + h});
    p.line_to({x, y + h});
  }
  p.close();
  return p;
}

inline FloatPath circle_path(float cx, float cy, float r) {
  // Four cubic quarters.
  const float k = 0.5522847498f * r;
  FloatPath p;
  p.move_to({cx + r, cy});
  p.cubic_to({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
  p.cubic_to({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
  p.cubic_to({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
  p.cubic_to({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
  p.close();
  return p;
}

// A closed blob around (cx, cy): `n` cubic pieces through points at rising angles and random
// radii; control points stay close to the outline, so the blob does not cross itself.
inline FloatPath random_blob(std::mt19937& rng, float cx, float cy, float r, int n) {
  std::uniform_real_distribution<double> rad(0.55, 1.0);
  std::vector<Point> pts;
  const double step = 2 * std::numbers::pi / n;
  for (int i = 0; i < n; ++i) {
    const double a = i * step;
    const double rr = r * rad(rng);
    pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  FloatPath p;
  auto f = [](Point q) { return FPoint{float(q.x), float(q.y)}; };
  p.move_to(f(pts[0]));
  for (int i = 0; i < n; ++i) {
    const Point a = pts[i], b = pts[(i + 1) % n];
    const Point prev = pts[(i + n - 1) % n], next = pts[(i + 2) % n];
    // Catmull-Rom tangents, shortened.
    const Point c1{a.x + (b.x - prev.x) / 8, a.y + (b.y - prev.y) / 8};
    const Point c2{b.x - (next.x - a.x) / 8, b.y - (next.y - a.y) / 8};
    p.cubic_to(f(c1), f(c2), f(b));
  }
  p.close();
  return p;
}

// A closed polygon of random points: usually crosses itself.
inline FloatPath random_tangle(std::mt19937& rng, float size, int n, bool even_odd) {
  std::uniform_real_distribution<float> u(0, size);
  FloatPath p;
  p.move_to({u(rng), u(rng)});
  for (int i = 1; i < n; ++i) p.line_to({u(rng), u(rng)});
  p.close();
  p.set_fill_type(even_odd ? FillType::even_odd : FillType::winding);
  return p;
}

inline double area_of(const FloatPath& p) { return filled_area(p); }

inline double area_of(const PathData& d, bool even_odd = false) {
  return filled_area(to_float_path(d, even_odd));
}

}  // namespace svgscene::testing
