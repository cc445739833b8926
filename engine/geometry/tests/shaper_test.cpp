#include "geometry/shaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace svgscene {
namespace {

constexpr double kPi = std::numbers::pi;
using Stroke = std::vector<Point>;

// Points every unit or so along the polyline through `corners`.
Stroke along(const std::vector<Point>& corners) {
  Stroke s;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const Point& a = corners[i];
    const Point& b = corners[i + 1];
    const int n = std::max(1, static_cast<int>(a.dist(b)));
    for (int k = 0; k < n; ++k) s.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
  }
  s.push_back(corners.back());
  return s;
}

Stroke ellipse(double rx, double ry, double deg, int n = 240) {
  Stroke s;
  const double c = std::cos(deg * kPi / 180), sn = std::sin(deg * kPi / 180);
  for (int i = 0; i <= n; ++i) {
    const double t = 2 * kPi * i / n;
    const double u = rx * std::cos(t), v = ry * std::sin(t);
    s.push_back({200 + u * c - v * sn, 200 + u * sn + v * c});
  }
  return s;
}

std::vector<Point> polygon(int n, double r, double deg, double stretch = 1) {
  std::vector<Point> v;
  for (int i = 0; i <= n; ++i) {
    const double a = (deg + 360.0 * i / n) * kPi / 180;
    v.push_back({200 + r * stretch * std::cos(a), 200 + r * std::sin(a)});
  }
  return v;
}

std::vector<Point> rect_corners(double w, double h, double deg) {
  const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  std::vector<Point> v;
  for (const auto& [x, y] : {std::pair{-w / 2, -h / 2},
                             {w / 2, -h / 2},
                             {w / 2, h / 2},
                             {-w / 2, h / 2},
                             {-w / 2, -h / 2}})
    v.push_back({200 + x * c - y * s, 200 + x * s + y * c});
  return v;
}

TEST(Shaper, RejectsTooLittle) {
  EXPECT_EQ(shaper_recognize({}, 1).kind, ShaperKind::none);
  EXPECT_EQ(shaper_recognize({{1, 1}}, 1).kind, ShaperKind::none);
  EXPECT_EQ(shaper_recognize({{0, 0}, {0.1, 0}, {0.2, 0.1}}, 1).kind, ShaperKind::none);
  EXPECT_EQ(shaper_recognize(along({{0, 0}, {11, 0}}), 1).kind, ShaperKind::none);
  // A doubled-back line is too thin to be a shape and never falls back to a line.
  EXPECT_EQ(shaper_recognize(along({{0, 0}, {100, 0}, {100, 1}, {0, 1}}), 1).kind,
            ShaperKind::none);
}

TEST(Shaper, Lines) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double r43 = 43 * kPi / 180, r40 = 40 * kPi / 180;
  Stroke s43 = along({{10, 10}, {10 + 100 * std::cos(r43), 10 + 100 * std::sin(r43)}});
  s43.insert(s43.begin() + 5, Point{nan, 3});  // ignored as if not drawn
  s43.push_back({std::numeric_limits<double>::infinity(), 0});
  ShaperShape l = shaper_recognize(s43, 1);
  ASSERT_EQ(l.kind, ShaperKind::line);
  EXPECT_EQ(l.x1, 10);
  EXPECT_NEAR(l.x2 - 10, 100 / std::sqrt(2.0), 1e-9);  // snapped to 45 degrees
  EXPECT_NEAR(l.y2 - 10, 100 / std::sqrt(2.0), 1e-9);

  l = shaper_recognize(along({{0, 0}, {100 * std::cos(r40), 100 * std::sin(r40)}}), 1);
  ASSERT_EQ(l.kind, ShaperKind::line);
  EXPECT_NEAR(l.x2, 100 * std::cos(r40), 1e-12);

  // A bowed stroke: deviation 5 on a chord of 100 is a line, 7 is not.
  for (const auto& [dev, kind] : {std::pair{5.0, ShaperKind::line}, {7.0, ShaperKind::none}}) {
    Stroke bow;
    for (int i = 0; i <= 100; ++i)
      bow.push_back({double(i), 4 * dev * (i / 100.0) * (1 - i / 100.0)});
    EXPECT_EQ(shaper_recognize(bow, 1).kind, kind) << dev;
  }
}

TEST(Shaper, Ellipses) {
  ShaperShape c = shaper_recognize(ellipse(50, 50, 0), 1);
  ASSERT_EQ(c.kind, ShaperKind::ellipse);
  EXPECT_TRUE(c.uniform);
  EXPECT_NEAR(c.radius_x, 50, 0.5);
  EXPECT_EQ(c.rotation_deg, 0);

  ShaperShape e = shaper_recognize(ellipse(100, 60, 30), 1);
  ASSERT_EQ(e.kind, ShaperKind::ellipse);
  EXPECT_FALSE(e.uniform);
  EXPECT_NEAR(e.radius_x, 100, 1);
  EXPECT_NEAR(e.radius_y, 60, 1);
  EXPECT_NEAR(e.rotation_deg, 30, 0.5);

  e = shaper_recognize(ellipse(100, 60, 85), 1);
  ASSERT_EQ(e.kind, ShaperKind::ellipse);
  EXPECT_NEAR(e.radius_x, 60, 1);
  EXPECT_NEAR(e.radius_y, 100, 1);
  EXPECT_EQ(e.rotation_deg, 0);
}

TEST(Shaper, Rectangles) {
  struct Case {
    double w, h, deg, rotation;
    bool uniform;
  };
  for (const Case& c : {Case{100, 100, 5, 0, true}, Case{100, 100, 20, 20, true},
                        Case{110, 100, 0, 0, true}, Case{160, 80, 0, 0, false}}) {
    SCOPED_TRACE(c.deg);
    const ShaperShape r = shaper_recognize(along(rect_corners(c.w, c.h, c.deg)), 1);
    ASSERT_EQ(r.kind, ShaperKind::rect);
    EXPECT_EQ(r.uniform, c.uniform);
    EXPECT_NEAR(r.rotation_deg, c.rotation, 0.5);
    EXPECT_NEAR(r.center_x, 200, 1);
    EXPECT_NEAR(r.center_y, 200, 1);
  }
}

TEST(Shaper, Polygons) {
  // A nearly equilateral triangle comes out regular, with its near-horizontal edge exactly flat.
  const ShaperShape t = shaper_recognize(along(polygon(3, 80, 93, 1.05)), 1);
  ASSERT_EQ(t.kind, ShaperKind::polygon);
  ASSERT_EQ(t.points.size(), 3u);
  EXPECT_TRUE(t.regular);
  const double s0 = t.points[0].dist(t.points[1]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(t.points[i].dist(t.points[(i + 1) % 3]), s0, 1e-9);
  int flat = 0;
  for (int i = 0; i < 3; ++i) flat += std::fabs(t.points[i].y - t.points[(i + 1) % 3].y) < 1e-9;
  EXPECT_EQ(flat, 1);

  const ShaperShape h = shaper_recognize(along(polygon(6, 80, 0)), 1);
  ASSERT_EQ(h.kind, ShaperKind::polygon);
  EXPECT_EQ(h.points.size(), 6u);

  // Seven corners cannot be a polygon.
  EXPECT_NE(shaper_recognize(along(polygon(7, 80, 0)), 1).kind, ShaperKind::polygon);
}

TEST(Shaper, Scribble) {
  // Sharp reversals along a zigzag of 40-unit legs.
  auto zigzag = [](int legs) {
    std::vector<Point> c{{0, 0}};
    for (int i = 1; i <= legs; ++i) c.push_back({i * 4.0, i % 2 ? 40.0 : 0.0});
    return along(c);
  };
  EXPECT_TRUE(shaper_is_scribble(zigzag(4), 1));   // three reversals
  EXPECT_FALSE(shaper_is_scribble(zigzag(3), 1));  // two
  EXPECT_FALSE(shaper_is_scribble(along({{0, 0}, {10, 0}}), 1));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(shaper_is_scribble({{nan, nan}, {nan, 0}, {0, nan}, {1, 1}}, nan));
}

TEST(Shaper, Densify) {
  const Stroke d = shaper_densify({{0, 0}, {10, 0}}, 1.5);
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d.back().x, 10);
  EXPECT_NEAR(d[1].x, 10.0 / 7, 1e-12);
  // Repeated points vanish; segments to or from a non-finite point add nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Stroke n = shaper_densify({{0, 0}, {0, 0}, {nan, 1}, {3, 0}, {inf, 0}, {3, 3}}, 1);
  EXPECT_EQ(n.size(), 1u);
  EXPECT_EQ(shaper_densify({{0, 0}, {1e300, 0}}, 1e-300).size(), 10001u);  // capped
  EXPECT_EQ(shaper_densify({{0, 0}, {5, 0}}, nan).size(), 2u);
}

}  // namespace
}  // namespace svgscene
