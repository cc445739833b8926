#include "trace/fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace svgtrace {
namespace {

bool near_point(Point a, Point b, double eps = 1e-9) {
  return std::hypot(a.x - b.x, a.y - b.y) <= eps;
}

TracePath polygon(const std::vector<Point>& points) {
  TracePath path;
  for (Point p : points) path.nodes.push_back(PathNode{p, p, p, 0});
  return path;
}

void expect_straight_polygon(const TracePath& path, const std::vector<Point>& corners) {
  ASSERT_EQ(path.nodes.size(), corners.size());
  for (std::size_t i = 0; i < corners.size(); ++i) {
    EXPECT_TRUE(near_point(path.nodes[i].anchor, corners[i], 1e-6)) << i;
    EXPECT_TRUE(near_point(path.nodes[i].in, path.nodes[i].anchor)) << i;
    EXPECT_TRUE(near_point(path.nodes[i].out, path.nodes[i].anchor)) << i;
    EXPECT_EQ(path.nodes[i].smooth, 0);
  }
}

TEST(CubicFit, StraightSamplesGiveOneCubicWithHandlesAtThirds) {
  std::vector<Point> samples;
  for (int i = 0; i <= 9; ++i) samples.push_back({i * 1.0, 0});
  std::vector<Cubic> out;
  fit_cubics(samples.data(), samples.size(), out, 0, {1, 0}, {1, 0}, 0.1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(near_point(out[0][1], {3, 0}, 1e-9));
  EXPECT_TRUE(near_point(out[0][2], {6, 0}, 1e-9));
}

TEST(CubicFit, SingularSystemUsesAThirdOfTheChord) {
  // Three samples: only the middle one weighs in, so the least-squares system is singular.
  std::vector<Point> samples = {{0, 0}, {1, 0}, {2, 0}};
  std::vector<Cubic> out;
  fit_cubics(samples.data(), samples.size(), out, 0, {0, 1}, {0, 1}, 10);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(near_point(out[0][1], {0, 2.0 / 3}, 1e-12));
  EXPECT_TRUE(near_point(out[0][2], {2, -2.0 / 3}, 1e-12));
}

TEST(CubicFit, SplitsUntilTheDepthLimit) {
  std::vector<Point> zigzag;
  for (int i = 0; i < 200; ++i) zigzag.push_back({i * 1.0, (i % 2) * 3.0});
  std::vector<Cubic> capped, deep;
  fit_cubics(zigzag.data(), zigzag.size(), capped, 0, {1, 0}, {1, 0}, 1e-9, 0);
  EXPECT_EQ(capped.size(), 2u);
  fit_cubics(zigzag.data(), zigzag.size(), deep, 0, {1, 0}, {1, 0}, 1e-9);
  EXPECT_GT(deep.size(), 50u);
  EXPECT_TRUE(near_point(deep.front()[0], zigzag.front()));
  EXPECT_TRUE(near_point(deep.back()[3], zigzag.back()));
  for (std::size_t i = 1; i < deep.size(); ++i) EXPECT_TRUE(near_point(deep[i - 1][3], deep[i][0]));
}

TEST(ArcLength, ChordWhenHandlesLieOnAnchorsElseAccurate) {
  EXPECT_EQ(cubic_arc_length({Point{0, 0}, {0, 0}, {3, 4}, {3, 4}}), 5.0);
  EXPECT_NEAR(cubic_arc_length({Point{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 3.0, 1e-9);
  // A quarter circle of radius 1 by the usual cubic: its length is within 3e-4 of pi/2.
  const double k = 0.5522847498;
  EXPECT_NEAR(cubic_arc_length({Point{1, 0}, {1, k}, {k, 1}, {0, 1}}), 1.5708, 5e-4);
}

TEST(Refit, SquareKeepsItsCorners) {
  const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  FitParams fit{0.55, 0.2, 80, 0};
  std::optional<TracePath> out = refit_path(polygon(square), fit);
  ASSERT_TRUE(out);
  expect_straight_polygon(*out, square);
}

TEST(Refit, TurnOfExactlyTheCornerAngleIsNoCorner) {
  TracePath square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < 4; ++i) segments.push_back(segment_at(square.nodes, i));
  EXPECT_TRUE(find_corners(segments, true, 90).empty());
  EXPECT_EQ(find_corners(segments, true, 89.9), (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(Refit, MoreNodesThanThePolygonReturnsThePolygon) {
  TracePath triangle = polygon({{0, 0}, {20, 0}, {10, 15}});
  FitParams fit{0.55, 1e-7, 179, 0};  // no corners, and no cubic fits this tightly
  std::optional<TracePath> out = refit_path(triangle, fit);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->nodes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(near_point(out->nodes[i].anchor, triangle.nodes[i].anchor));
}

TEST(Refit, StartsAtTheFirstCorner) {
  // A square whose first node lies mid-edge: the rebuilt path starts at the corner (10, 0).
  const std::vector<Point> ring = {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  std::optional<TracePath> out = refit_path(polygon(ring), FitParams{0.55, 0.2, 60, 0});
  ASSERT_TRUE(out);
  expect_straight_polygon(*out, {{10, 0}, {10, 10}, {0, 10}, {0, 0}});
}

TEST(ContourFit, UnitSquareStaysASquare) {
  const IntPoint square[] = {{3, 4}, {4, 4}, {4, 5}, {3, 5}};
  for (double tol : {0.55, 1.3}) {
    std::optional<TracePath> out = fit_contour(square, 4, FitParams{tol, 0.2, 35, 0});
    ASSERT_TRUE(out);
    expect_straight_polygon(*out, {{3, 4}, {4, 4}, {4, 5}, {3, 5}});
  }
}

TEST(ContourFit, TooFewPointsGiveNothing) {
  const IntPoint two[] = {{0, 0}, {1, 0}};
  EXPECT_FALSE(fit_contour(two, 2, FitParams{}));
  EXPECT_FALSE(fit_contour(two, 0, FitParams{}));
}

TEST(ContourFit, StaircaseBecomesAStraightEdge) {
  // A right triangle of pixels whose hypotenuse is a staircase of unit steps.
  std::vector<IntPoint> contour = {{0, 0}, {1, 0}};
  for (int i = 1; i < 12; ++i) {
    contour.push_back({i, i});
    contour.push_back({i + 1, i});
  }
  contour.push_back({12, 12});
  contour.push_back({0, 12});
  std::optional<TracePath> out =
      fit_contour(contour.data(), contour.size(), FitParams{0.55, 0.2, 35, 0});
  ASSERT_TRUE(out);
  ASSERT_EQ(out->nodes.size(), 3u);
  for (const PathNode& node : out->nodes) {
    EXPECT_TRUE(near_point(node.in, node.anchor));
    EXPECT_TRUE(near_point(node.out, node.anchor));
  }
}

TEST(ContourFit, TurnSignAndPolylineTies) {
  const std::vector<Point> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(turn_sign(square, i), 1);
  // Two points equally far from the chord: the earlier one is kept.
  const std::vector<Point> line = {{0, 0}, {1, 2}, {2, 2}, {3, 0}};
  std::vector<std::uint8_t> keep(4, 0);
  simplify_polyline(line, keep, 0, 3, 1.9);
  EXPECT_EQ(keep, (std::vector<std::uint8_t>{0, 1, 0, 0}));
}

TEST(ContourFit, SnapLinesStraightensNearlyFlatCurves) {
  // A long bar with cut corners: without corners the refit bends along its sides.
  const std::vector<IntPoint> bar = {{1, 0},  {39, 0}, {40, 1}, {40, 5},
                                     {39, 6}, {1, 6},  {0, 5},  {0, 1}};
  FitParams fit{0.55, 1.0, 50, 0};
  std::optional<TracePath> curved = fit_contour(bar.data(), bar.size(), fit);
  fit.snap_lines = 1;
  std::optional<TracePath> snapped = fit_contour(bar.data(), bar.size(), fit);
  ASSERT_TRUE(curved && snapped);
  ASSERT_EQ(curved->nodes.size(), snapped->nodes.size());
  EXPECT_EQ(curved->nodes[1].smooth, 1);
  for (const PathNode& node : snapped->nodes) EXPECT_EQ(node.smooth, 0);
  // The segment along the right end was within reach of its chord and is now a line.
  EXPECT_TRUE(near_point(snapped->nodes[1].out, snapped->nodes[1].anchor));
  EXPECT_TRUE(near_point(snapped->nodes[2].in, snapped->nodes[2].anchor));
  for (std::size_t i = 0; i < curved->nodes.size(); ++i)
    EXPECT_TRUE(near_point(curved->nodes[i].anchor, snapped->nodes[i].anchor));
}

}  // namespace
}  // namespace svgtrace
