#include "geometry/freehand/outline_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace svgscene {
namespace {

// Points every `step` along the closed polygon through `corners`.
std::vector<FitPoint> sample_polygon(const std::vector<FitPoint>& corners, double step,
                                     bool closed) {
  std::vector<FitPoint> out;
  const std::size_t n = corners.size();
  const std::size_t edges = closed ? n : n - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const FitPoint a = corners[i], b = corners[(i + 1) % n];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const int k = static_cast<int>(std::round(len / step));
    for (int j = 0; j < k; ++j) {
      out.push_back({a.x + (b.x - a.x) * j / k, a.y + (b.y - a.y) * j / k});
    }
  }
  if (!closed) out.push_back(corners.back());
  return out;
}

std::vector<FitPoint> circle(int n, double r) {
  std::vector<FitPoint> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

TEST(FitPath, ClosedNeedsThreeDistinctPoints) {
  const FitPathResult r = fit_path({{0, 0}, {5, 0}, {5, 0}, {0, 0}}, 0.5, true);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.closed);
  EXPECT_TRUE(r.segs.empty());
  EXPECT_FALSE(fit_path({{1, 1}}, 0.5, false).ok);
  EXPECT_TRUE(fit_path({{0, 0}, {5, 0}}, 0.5, false).ok);
}

TEST(FitPath, ClosedLoopEndsExactlyWhereItStarts) {
  const std::vector<FitPoint> pts = circle(97, 30.3);
  const FitPathResult r = fit_path(pts, 0.05, true);
  ASSERT_TRUE(r.ok);
  ASSERT_GE(r.segs.size(), 2u);
  EXPECT_EQ(r.segs.back().p3.x, r.segs.front().p0.x);
  EXPECT_EQ(r.segs.back().p3.y, r.segs.front().p0.y);
  EXPECT_LE(r.max_error, 0.05);
  EXPECT_LE(fit_deviation(pts, r.segs), 0.05 + 1e-3);
}

TEST(DetectCorners, FindsTurnsAndNothingOnStraightOrSmoothOutlines) {
  EXPECT_TRUE(detect_corners(sample_polygon({{0, 0}, {50, 10}}, 1, false), false, 4, 30).empty());
  EXPECT_TRUE(detect_corners(circle(200, 50), true, 4, 30).empty());
  EXPECT_TRUE(detect_corners({{0, 0}, {1, 0}}, false, 4, 30).empty());

  // An open L: the corner point alone survives among its sharp neighbours.
  const std::vector<FitPoint> l = sample_polygon({{0, 0}, {20, 0}, {20, 20}}, 1, false);
  EXPECT_EQ(detect_corners(l, false, 4, 30), std::vector<int>{20});

  // A closed square: one corner per vertex, the one at index 0 included.
  const std::vector<FitPoint> sq = sample_polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 1, true);
  EXPECT_EQ(detect_corners(sq, true, 4, 30), (std::vector<int>{0, 20, 40, 60}));
  // A higher threshold than the turn finds nothing.
  EXPECT_TRUE(detect_corners(sq, true, 4, 95).empty());
}

TEST(DetectCorners, SharperCandidateWinsWithinOneWindow) {
  // A 90 degree turn and, 3 units on, a 40 degree turn: within one window of 3 only the sharper
  // survives; with a window of 1 both do.
  std::vector<FitPoint> pts = sample_polygon({{0, 0}, {20, 0}, {20, 3}}, 1, false);
  const double a = 50 * std::numbers::pi / 180;
  for (int j = 1; j <= 20; ++j) pts.push_back({20 + j * std::cos(a), 3 + j * std::sin(a)});
  EXPECT_EQ(detect_corners(pts, false, 3, 30), std::vector<int>{20});
  EXPECT_EQ(detect_corners(pts, false, 1, 30), (std::vector<int>{20, 23}));
}

TEST(ResampleForFit, ThinsAndFills) {
  EXPECT_TRUE(resample_for_fit({}, 1, 1).empty());
  // max_step 0 only thins; the last point always stays.
  const std::vector<FitPoint> thin =
      resample_for_fit({{0, 0}, {0.1, 0}, {1, 0}, {1.05, 0}, {1.1, 0}}, 0, 0.5);
  ASSERT_EQ(thin.size(), 3u);
  EXPECT_EQ(thin[1].x, 1);
  EXPECT_EQ(thin[2].x, 1.1);
  // A gap of 10 at steps of 3 gets ceil(10/3) = 4 pieces.
  const std::vector<FitPoint> fill = resample_for_fit({{0, 0}, {10, 0}}, 3, 0);
  ASSERT_EQ(fill.size(), 5u);
  EXPECT_DOUBLE_EQ(fill[1].x, 2.5);
  EXPECT_DOUBLE_EQ(fill[3].x, 7.5);
  // A gap of 100 at 0.01 is capped at 4097 pieces: 4096 points inserted, not 9999.
  EXPECT_EQ(resample_for_fit({{0, 0}, {100, 0}}, 0.01, 0).size(), 4098u);
}

TEST(SimplifyPath, ClosedSquareFitsOnePiecePerSide) {
  // The outline starts mid-side, so the loop is rotated to its first corner.
  std::vector<FitPoint> sq = sample_polygon({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, 1, true);
  std::rotate(sq.begin(), sq.begin() + 10, sq.end());
  const FitPathResult r = simplify_path(sq, 0.5, true, 30);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.closed);
  ASSERT_EQ(r.segs.size(), 4u);
  const FitPoint corners[] = {{30, 0}, {30, 30}, {0, 30}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(r.segs[i].p0.x, corners[i].x) << i;
    EXPECT_DOUBLE_EQ(r.segs[i].p0.y, corners[i].y) << i;
  }
  EXPECT_EQ(r.segs.back().p3.x, r.segs.front().p0.x);
  EXPECT_EQ(r.segs.back().p3.y, r.segs.front().p0.y);
  EXPECT_LT(fit_deviation(sq, r.segs), 1e-9);
}

TEST(SimplifyPath, OpenOutlineKeepsItsCornerAndTolerance) {
  std::vector<FitPoint> pts;
  for (int i = 0; i <= 60; ++i) pts.push_back({i * 1.0, 6 * std::sin(i / 10.0)});
  const FitPoint corner = pts.back();
  for (int i = 1; i <= 40; ++i) pts.push_back({corner.x - i * 0.2, corner.y + i});
  const FitPathResult r = simplify_path(resample_for_fit(pts, 2, 0.01), 0.2, false, 30);
  ASSERT_TRUE(r.ok);
  bool anchored = false;
  for (const CubicSeg& s : r.segs) anchored |= (s.p3.x == corner.x && s.p3.y == corner.y);
  EXPECT_TRUE(anchored);
  EXPECT_LE(r.max_error, 0.2);
  EXPECT_LE(fit_deviation(pts, r.segs), 0.2 + 1e-3);
}

TEST(SimplifyPath, TooFewPoints) {
  EXPECT_FALSE(simplify_path({{0, 0}, {1, 1}}, 0.5, true, 30).ok);
  EXPECT_FALSE(simplify_path({{2, 2}, {2, 2}}, 0.5, false, 30).ok);
  EXPECT_TRUE(simplify_path({{0, 0}, {1, 1}}, 0.5, false, 30).ok);
}

TEST(FitDeviation, MeasuresDistanceToTheCurve) {
  const std::vector<CubicSeg> line{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}};
  EXPECT_EQ(fit_deviation({}, line), 0);
  EXPECT_EQ(fit_deviation({{1, 1}}, {}), 0);
  EXPECT_NEAR(fit_deviation({{0.5, 0}, {2, 0}}, line), 0, 1e-12);
  EXPECT_NEAR(fit_deviation({{1.5, 2}, {1, -0.5}}, line), 2, 1e-12);
  EXPECT_NEAR(fit_deviation({{6, 4}}, line), 5, 1e-12);  // beyond the end
}

}  // namespace
}  // namespace svgscene
