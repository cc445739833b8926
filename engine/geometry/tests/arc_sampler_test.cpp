#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/path_effects.h"
#include "geometry/polyline_sampler.h"

namespace svgscene {
namespace {

TEST(PolylineSampler, MeasuresAndInterpolates) {
  const PolylineSampler s({{0, 0}, {3, 4}, {3, 14}});
  EXPECT_DOUBLE_EQ(s.length(), 15);
  ASSERT_EQ(s.cumulative.size(), 3u);
  EXPECT_DOUBLE_EQ(s.cumulative[1], 5);
  struct Case {
    double d, x, y;
  } cases[] = {{-1, 0, 0}, {0, 0, 0},   {2.5, 1.5, 2}, {5, 3, 4},
               {10, 3, 9}, {15, 3, 14}, {99, 3, 14}};
  for (const Case& c : cases) {
    const Point p = s.pointAt(c.d);
    EXPECT_NEAR(p.x, c.x, 1e-12) << c.d;
    EXPECT_NEAR(p.y, c.y, 1e-12) << c.d;
  }
}

TEST(PolylineSampler, DegenerateInputs) {
  const PolylineSampler none({});
  EXPECT_EQ(none.length(), 0);
  EXPECT_EQ(none.pointAt(3).x, 0);
  const PolylineSampler one({{7, 8}});
  EXPECT_EQ(one.pointAt(5).y, 8);
  const PolylineSampler same({{2, 2}, {2, 2}});
  EXPECT_EQ(same.length(), 0);
  for (double d : {-1.0, 0.0, 1.0}) EXPECT_EQ(same.pointAt(d).x, 2);
  const PolylineSampler line({{0, 0}, {10, 0}});
  EXPECT_EQ(line.pointAt(std::numeric_limits<double>::quiet_NaN()).x, 10);
}

TEST(MakeArcSampler, PicksTheSamplerByTheSegments) {
  // Lines only: a polyline over the joined contours, the jump counted.
  auto lines = make_arc_sampler("M 0 0 L 10 0 M 20 0 L 30 0");
  ASSERT_TRUE(lines);
  EXPECT_NE(dynamic_cast<PolylineSampler*>(lines.get()), nullptr);
  EXPECT_NEAR(lines->length(), 30, 1e-9);

  // Curves: contours measured one by one, the gap not counted.
  auto curves = make_arc_sampler("M 0 0 Q 5 5 10 0 M 20 0 Q 25 5 30 0");
  ASSERT_TRUE(curves);
  EXPECT_NE(dynamic_cast<ContourSampler*>(curves.get()), nullptr);
  auto one = make_arc_sampler("M 0 0 Q 5 5 10 0");
  ASSERT_TRUE(one);
  EXPECT_NEAR(curves->length(), 2 * one->length(), 1e-3);
  EXPECT_LT(curves->length(), 30);

  for (const char* nothing : {"", "M 5 5 L 5 5", "M 0 0 Q 0 0 0 0", "garbage", "M 1 1"}) {
    EXPECT_FALSE(make_arc_sampler(nothing)) << nothing;
  }
}

}  // namespace
}  // namespace svgscene
