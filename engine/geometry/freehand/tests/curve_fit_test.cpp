#include "geometry/freehand/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/freehand/outline_fit.h"

namespace svgscene {
namespace {

// A wavy stroke: the kind of input the pencil sees.
std::vector<FitPoint> wave(int n, double step = 1.0, double amp = 20.0) {
  std::vector<FitPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double x = i * step;
    pts.push_back({x, amp * std::sin(x / 15.0) + 0.3 * amp * std::sin(x / 4.0)});
  }
  return pts;
}

void expect_joined(const std::vector<CubicSeg>& segs) {
  for (std::size_t i = 1; i < segs.size(); ++i) {
    EXPECT_EQ(segs[i].p0.x, segs[i - 1].p3.x) << i;
    EXPECT_EQ(segs[i].p0.y, segs[i - 1].p3.y) << i;
  }
}

TEST(CurveFit, DegenerateInputGivesNothing) {
  EXPECT_TRUE(fit_curve({}, 1).empty());
  EXPECT_TRUE(fit_curve({{3, 4}}, 1).empty());
  EXPECT_TRUE(fit_curve({{3, 4}, {3, 4}, {3, 4}}, 1).empty());
  EXPECT_EQ(cubics_d({}), "");
  EXPECT_EQ(simplify_points({{1, 1}, {1, 1}}, 2.5), "");
  EXPECT_TRUE(fit_curve_incremental({{1, 1}, {1, 1}}, 2.5).empty());
}

TEST(CurveFit, TwoPointsGiveThirdsOfTheChord) {
  const std::vector<CubicSeg> segs = fit_curve({{0, 0}, {0, 0}, {3, 0}}, 1);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(cubics_d(segs), "M0,0 C1,0 2,0 3,0");
  EXPECT_EQ(simplify_points({{0, 0}, {0, 6}}, 0), "M0,0 C0,2 0,4 0,6");
}

TEST(CurveFit, NumbersAreRoundedHalfUpToThreeDecimals) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {2.0005, "2.001"},
      {1.23449, "1.234"},
      {1.0, "1"},
      {-0.0005, "0"},
      {-1.0005, "-1"},
      {-2.5, "-2.5"},
      {1e-4, "0"},
      {123456.7894, "123456.789"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(r3str(c.v), c.text) << c.v;
  EXPECT_EQ(cubics_d({{{0.0004, -0.0006}, {1.2345, 2}, {3, 4}, {5.5, 6.25}}}),
            "M0,-0.001 C1.235,2 3,4 5.5,6.25");
}

TEST(CurveFit, FitStaysWithinTolerance) {
  for (double tol : {0.25, 2.5, 16.0}) {
    const std::vector<FitPoint> pts = wave(300, 0.7);
    const std::vector<CubicSeg> segs = fit_curve(pts, tol);
    ASSERT_FALSE(segs.empty());
    EXPECT_LT(segs.size(), pts.size() / 4) << tol;
    expect_joined(segs);
    EXPECT_EQ(segs.front().p0.x, pts.front().x);
    EXPECT_EQ(segs.back().p3.y, pts.back().y);
    // The fit is judged at the samples' parameters; the nearest point on the curve is closer.
    EXPECT_LE(fit_deviation(pts, segs), std::sqrt(tol) + 1e-3) << tol;
  }
}

TEST(CurveFit, ZigzagBeyondAnyCubicEndsInStraightPieces) {
  // Alternating spikes force splits down to two-point pieces, which stay exact.
  std::vector<FitPoint> pts;
  for (int i = 0; i < 200; ++i) pts.push_back({i * 1.0, (i % 2) ? 50.0 : -50.0});
  const std::vector<CubicSeg> segs = fit_curve(pts, 1e-6);
  ASSERT_EQ(segs.size(), pts.size() - 1);
  expect_joined(segs);
  EXPECT_LT(fit_deviation(pts, segs), 1e-6);
}

TEST(CurveFit, RecursionStaysBoundedOnHugeInput) {
  // 20,000 spikes that grow along the stroke: the worst point is always near the end, so every
  // split peels off little; past the depth limit the rest is written as straight pieces.
  std::vector<FitPoint> pts;
  for (int i = 0; i < 20000; ++i) pts.push_back({i * 1.0, (i % 2) ? 1.0 + i * 0.005 : 0.0});
  const std::vector<CubicSeg> segs = fit_curve(pts, 0.01);
  ASSERT_EQ(segs.size(), pts.size() - 1);
  EXPECT_EQ(segs.back().p3.y, pts.back().y);
}

TEST(IncrementalFit, RepeatedPointIsRefusedAndKeepsCaches) {
  IncrementalFit fit(2.5);
  EXPECT_TRUE(fit.push({0, 0}));
  EXPECT_TRUE(fit.push({5, 1}));
  EXPECT_FALSE(fit.tail_valid);
  const std::vector<CubicSeg> before = fit.cubics();
  EXPECT_TRUE(fit.tail_valid && fit.all_valid);
  EXPECT_FALSE(fit.push({5, 1}));
  EXPECT_TRUE(fit.tail_valid && fit.all_valid);
  EXPECT_EQ(fit.pts.size(), 2u);
  EXPECT_EQ(cubics_d(fit.cubics()), cubics_d(before));
}

TEST(IncrementalFit, FrozenSegmentsNeverChange) {
  const std::vector<FitPoint> pts = wave(2000, 0.5);
  IncrementalFit fit(0.5);
  std::vector<CubicSeg> seen;
  std::size_t last_start = 0;
  for (const FitPoint& p : pts) {
    fit.push(p);
    ASSERT_GE(fit.frozen.size(), seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      ASSERT_EQ(fit.frozen[i].p3.x, seen[i].p3.x);
      ASSERT_EQ(fit.frozen[i].c1.y, seen[i].c1.y);
    }
    seen = fit.frozen;
    ASSERT_GE(fit.frozen_start, last_start);
    last_start = fit.frozen_start;
  }
  EXPECT_GT(fit.frozen.size(), 5u);
  const std::vector<CubicSeg>& all = fit.cubics();
  ASSERT_EQ(all.size(), fit.frozen.size() + fit.tail().size());
  expect_joined(all);
  EXPECT_EQ(cubics_d(fit_curve_incremental(pts, 0.5)), cubics_d(all));
  EXPECT_LE(fit_deviation(pts, all), std::sqrt(0.5) + 1e-3);
}

TEST(IncrementalFit, FreezesFromTwentyFourPointsWithThreeSegments) {
  // Tight spikes need many segments, so the first chance to freeze is taken.
  IncrementalFit fit(0.01);
  for (int i = 0; i < 23; ++i) fit.push({i * 1.0, (i % 2) ? 5.0 : 0.0});
  EXPECT_TRUE(fit.frozen.empty());
  fit.push({23, 5});
  EXPECT_FALSE(fit.frozen.empty());
  EXPECT_TRUE(fit.has_start_tangent);
  EXPECT_GT(fit.frozen_start, 0u);
  EXPECT_EQ(fit.frozen.back().p3.x, fit.pts[fit.frozen_start].x);
}

TEST(IncrementalFit, StraightStrokeNeverFreezes) {
  IncrementalFit fit(2.5);
  for (int i = 0; i < 1000; ++i) fit.push({i * 0.5, i * 0.25});
  EXPECT_TRUE(fit.frozen.empty());
  EXPECT_EQ(fit.cubics().size(), 1u);
  fit.reset(-1);
  EXPECT_EQ(fit.tol, 1e-9);
  EXPECT_TRUE(fit.pts.empty() && fit.cubics().empty() && !fit.has_start_tangent);
}

TEST(IncrementalFit, LongTailFreezesWithTwoSegments) {
  // One gentle wave fits in two segments, which are not enough to freeze below 512 tail points.
  IncrementalFit fit(4.0);
  std::size_t first_freeze = 0;
  for (int i = 0; i < 700 && first_freeze == 0; ++i) {
    fit.push({i * 1.0, 20 * std::sin(2 * std::numbers::pi * i / 700)});
    if (!fit.frozen.empty()) first_freeze = fit.pts.size();
  }
  EXPECT_EQ(first_freeze, 512u);
  EXPECT_EQ(fit.frozen.size(), 1u);
}

}  // namespace
}  // namespace svgscene
