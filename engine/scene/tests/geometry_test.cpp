#include "scene/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace svgscene {
namespace {

void expect_rect(const Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_EQ(r.x0, x0);
  EXPECT_EQ(r.y0, y0);
  EXPECT_EQ(r.x1, x1);
  EXPECT_EQ(r.y1, y1);
}

TEST(Rect, DefaultIsTheEmptyValue) {
  Rect r;
  expect_rect(r, 1, 1, 0, 0);
  EXPECT_TRUE(r.empty());
  EXPECT_FALSE((Rect{0, 0, 0, 0}.empty()));  // a point is not empty
  EXPECT_FALSE((Rect{0, 0, 5, 0}.empty()));  // nor is a line
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE((Rect{nan, 0, 0, 0}.empty()));
}

TEST(Rect, AddStartsFromEmptyAndWidensEachEdge) {
  Rect r;
  r.add(5, 7);
  expect_rect(r, 5, 7, 5, 7);
  EXPECT_FALSE(r.empty());
  r.add(Point{2, 9});
  expect_rect(r, 2, 7, 5, 9);
  r.add(8, 1);
  expect_rect(r, 2, 1, 8, 9);

  Rect empty_in_y{0, 3, 10, 2};
  empty_in_y.add(4, 4);
  expect_rect(empty_in_y, 4, 4, 4, 4);  // reset, not widened
}

TEST(Rect, UniteIgnoresEmptyOperands) {
  Rect r{0, 0, 2, 2};
  r.unite(Rect{});
  expect_rect(r, 0, 0, 2, 2);
  Rect e;
  e.unite(Rect{0, 0, 4, 4});
  expect_rect(e, 0, 0, 4, 4);
  r.unite(Rect{-1, 1, 1, 5});
  expect_rect(r, -1, 0, 2, 5);
}

TEST(Mat3, RotationsAndSkews) {
  const Mat3 r90 = Mat3::rotate(90);
  EXPECT_NE(r90.a, 0.0);  // cos(pi/2) is about 6.1e-17
  EXPECT_NEAR(r90.a, 6.1e-17, 1e-18);
  EXPECT_EQ(r90.b, 1.0);
  EXPECT_EQ(r90.c, -1.0);
  EXPECT_FALSE(Mat3::rotate(360).isIdentity());

  const Mat3 about = Mat3::rotateAbout(90, 10, 10);
  EXPECT_NEAR(about.e, 20, 1e-12);
  EXPECT_NEAR(about.f, 0, 1e-12);
  const Point p = about.apply(Point{10, 10});
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 10, 1e-12);

  const Mat3 sx = Mat3::skewX(45);
  EXPECT_NEAR(sx.c, 1, 1e-15);
  EXPECT_EQ(sx.b, 0);
  const Mat3 sy = Mat3::skewY(45);
  EXPECT_NEAR(sy.b, 1, 1e-15);
  EXPECT_EQ(sy.c, 0);
}

TEST(Mat3, MulAppliesTheArgumentFirst) {
  const Mat3 t{1, 0, 0, 1, 10, 0};
  const Mat3 s{2, 0, 0, 2, 0, 0};
  EXPECT_EQ(t.mul(s).apply(Point{1, 0}).x, 12);
  EXPECT_EQ(s.mul(t).apply(Point{1, 0}).x, 22);
  const Mat3 m = Mat3{1, 2, 3, 4, 5, 6}.mul(Mat3{7, 8, 9, 10, 11, 12});
  EXPECT_EQ(m.a, 1 * 7 + 3 * 8);
  EXPECT_EQ(m.b, 2 * 7 + 4 * 8);
  EXPECT_EQ(m.c, 1 * 9 + 3 * 10);
  EXPECT_EQ(m.d, 2 * 9 + 4 * 10);
  EXPECT_EQ(m.e, 1 * 11 + 3 * 12 + 5);
  EXPECT_EQ(m.f, 2 * 11 + 4 * 12 + 6);
}

TEST(Mat3, IsIdentityIsExact) {
  EXPECT_TRUE(Mat3{}.isIdentity());
  EXPECT_TRUE((Mat3{1, -0.0, -0.0, 1, -0.0, 0}.isIdentity()));
  EXPECT_FALSE((Mat3{1, 0, 0, 1, 0, 1e-300}.isIdentity()));
  EXPECT_FALSE((Mat3{1, 0, 0, 1, std::nan(""), 0}.isIdentity()));
}

TEST(Point, LengthAndDistance) {
  EXPECT_EQ((Point{3, 4}.length()), 5);
  EXPECT_EQ((Point{1, 1}.dist(Point{4, 5})), 5);
}

TEST(PathSeg, TargetByKind) {
  PathSeg s;
  s.pts = {Point{1, 2}, Point{3, 4}, Point{5, 6}};
  const struct {
    SegKind kind;
    double x;
  } cases[] = {{SegKind::MoveTo, 1},        {SegKind::LineTo, 1},  {SegKind::ArcTo, 1},
               {SegKind::QuadTo, 3},        {SegKind::CubicTo, 5}, {SegKind::Close, 0},
               {static_cast<SegKind>(9), 0}};
  for (const auto& c : cases) {
    s.kind = c.kind;
    EXPECT_EQ(s.target().x, c.x) << static_cast<int>(c.kind);
  }
}

}  // namespace
}  // namespace svgscene
