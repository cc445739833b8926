#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/shape_builder/arrangement.h"
#include "geometry/shape_builder/tests/test_shapes.h"

namespace svgscene {
namespace {

using test::circle;
using test::has_curves;
using test::line;
using test::rect;
using Ops = std::vector<std::int32_t>;

constexpr double kMin = 0.02;

ShapeBuilderArrangement build(const std::vector<PathData>& paths, const std::vector<bool>& open) {
  return shape_builder_arrangement(paths, {}, open, kMin);
}

double tol_for(double w, double h) { return std::clamp(0.0001 * std::hypot(w, h), 1e-6, 0.05); }

TEST(CutLines, NoCutLineIsTheOverlay) {
  const auto a = build({rect(0, 0, 10, 10), rect(5, 0, 10, 10)}, {false, false});
  ASSERT_TRUE(a.valid);
  EXPECT_EQ(a.regions.size(), 3u);
}

TEST(CutLines, LineAcrossASquareDividesIt) {
  const auto a = build({rect(0, 0, 10, 10), line(-5, 4, 15, 4)}, {false, true});
  ASSERT_TRUE(a.valid);
  ASSERT_EQ(a.regions.size(), 2u);
  double total = 0;
  for (const auto& r : a.regions) {
    EXPECT_EQ(r.operands, Ops{0});
    EXPECT_EQ(r.paint_operand, 0);
    total += r.area;
  }
  EXPECT_NEAR(total, 100, 0.01);
  EXPECT_NEAR(std::min(a.regions[0].area, a.regions[1].area), 40, 0.01);
}

TEST(CutLines, LineEndingInsideDividesNothing) {
  const auto a = build({rect(0, 0, 10, 10), line(-5, 4, 5, 4)}, {false, true});
  EXPECT_FALSE(a.valid);
  EXPECT_FALSE(a.overflow);
  EXPECT_TRUE(a.regions.empty());
}

TEST(CutLines, DanglingEndsSnapWithinTwoAndAHalfTolerances) {
  const double tol = tol_for(110, 100);  // joint bounds of the square and the line
  struct Case {
    double short_by;
    bool divides;
  };
  for (const Case& c : {Case{1.5 * tol, true}, Case{3 * tol, false}, Case{1e-9, true}}) {
    SCOPED_TRACE(c.short_by);
    const auto a =
        build({rect(0, 0, 100, 100), line(-10, 50, 100 - c.short_by, 50)}, {false, true});
    EXPECT_EQ(a.valid, c.divides);
    EXPECT_EQ(a.regions.size(), c.divides ? 2u : 0u);
  }
}

TEST(CutLines, LinesAlone) {
  // Two crossing lines close nothing.
  const auto crossing = build({line(0, 0, 10, 10), line(0, 10, 10, 0)}, {true, true});
  EXPECT_FALSE(crossing.valid);
  EXPECT_TRUE(crossing.regions.empty());
  // Three lines forming a triangle: one region enclosed by cut lines alone.
  const auto tri =
      build({line(-1, 0, 11, 0), line(10, -1, 4, 11), line(5, 11, -1, -1)}, {true, true, true});
  ASSERT_TRUE(tri.valid);
  ASSERT_EQ(tri.regions.size(), 1u);
  EXPECT_TRUE(tri.regions[0].operands.empty());
  EXPECT_EQ(tri.regions[0].paint_operand, -1);
}

TEST(CutLines, CircleHalvesKeepTheArcs) {
  const auto a = build({circle(0, 0, 10), line(-15, 1, 15, 1)}, {false, true});
  ASSERT_EQ(a.regions.size(), 2u);
  for (const auto& r : a.regions) EXPECT_TRUE(has_curves(r.path));
  EXPECT_NEAR(a.regions[0].area + a.regions[1].area, subpath_area(circle(0, 0, 10)), 0.15);
}

TEST(CutLines, OnlyTheCutRegionIsDividedInPlace) {
  const double tol = tol_for(30, 20);
  const double y = std::sqrt(75.0) - tol;  // the lens reaches ±√75 at x = 5
  const auto a =
      build({circle(0, 0, 10), circle(10, 0, 10), line(5, -y, 5, y)}, {false, false, true});
  ASSERT_TRUE(a.valid);
  ASSERT_EQ(a.regions.size(), 4u);
  EXPECT_EQ(a.regions[0].operands, Ops{0});
  EXPECT_EQ(a.regions[1].operands, (Ops{0, 1}));
  EXPECT_EQ(a.regions[2].operands, (Ops{0, 1}));
  EXPECT_EQ(a.regions[3].operands, Ops{1});
  EXPECT_NEAR(a.regions[1].area, a.regions[2].area, 0.15);  // halves of the lens
}

TEST(CutLines, LoopOutsideTheShapeBecomesItsOwnRegion) {
  // An open path crossing itself at (8, 3): its loop spans x 8..14, half outside the square.
  const auto a =
      build({rect(0, 0, 10, 10), parse_path_d("M2,3 L14,3 L14,7 L8,7 L8,1")}, {false, true});
  ASSERT_TRUE(a.valid);
  ASSERT_EQ(a.regions.size(), 3u);
  EXPECT_EQ(a.regions[0].operands, Ops{0});
  EXPECT_EQ(a.regions[1].operands, Ops{0});
  EXPECT_TRUE(a.regions[2].operands.empty());
  EXPECT_NEAR(a.regions[2].area, 16, 0.05);
  EXPECT_NEAR(a.regions[0].area + a.regions[1].area, 100, 0.05);
}

TEST(CutLines, LimitsAndFailures) {
  std::vector<PathData> many(64, rect(0, 0, 1, 1));
  many.push_back(line(0, 0, 5, 5));
  std::vector<bool> open(65, false);
  open[64] = true;
  auto a = build(many, open);
  EXPECT_FALSE(a.valid);
  EXPECT_FALSE(a.overflow);

  // A grid of 24 by 24 lines over a square: 529 faces.
  std::vector<PathData> grid{rect(0, 0, 30, 30)};
  std::vector<bool> flags{false};
  for (int i = 0; i < 24; ++i) {
    grid.push_back(line(i + 1.5, -1, i + 1.5, 31));
    grid.push_back(line(-1, i + 1.5, 31, i + 1.5));
    flags.insert(flags.end(), {true, true});
  }
  a = build(grid, flags);
  EXPECT_TRUE(a.overflow);
  EXPECT_FALSE(a.valid);
  EXPECT_TRUE(a.regions.empty());

  // The kernel cannot take coordinates beyond single precision: the cut fails, and the
  // arrangement says so rather than offering the square with a piece missing.
  a = build({rect(0, 0, 1e39, 1e39), line(-1e38, 5e38, 2e39, 5e38)}, {false, true});
  EXPECT_TRUE(a.failed);
  EXPECT_FALSE(a.valid);
  EXPECT_TRUE(a.regions.empty());

  // No usable bounds.
  PathData nan_line = line(0, 0, 1, 1);
  nan_line.segs[1].pts[0].x = std::nan("");
  nan_line.segs[0].pts[0].x = std::nan("");
  a = build({PathData{}, nan_line}, {false, true});
  EXPECT_FALSE(a.valid);
}

}  // namespace
}  // namespace svgscene
