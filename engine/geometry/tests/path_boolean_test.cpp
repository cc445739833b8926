#include "geometry/path_boolean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_paths.h"

namespace svgscene {
namespace {

using testing::area_of;

PathData P(const char* d) { return parse_path_d(d); }

PathData square(double x, double y, double s) {
  PathData d;
  auto seg = [&](SegKind k, double px, double py) {
    PathSeg g;
    g.kind = k;
    g.pts[0] = Point{px, py};
    d.segs.push_back(g);
  };
  seg(SegKind::MoveTo, x, y);
  seg(SegKind::LineTo, x + s, y);
  seg(SegKind::LineTo, x + s, y + s);
  seg(SegKind::LineTo, x, y + s);
  seg(SegKind::Close, 0, 0);
  return d;
}

int count(const PathData& d, SegKind k) {
  int n = 0;
  for (const PathSeg& s : d.segs) n += s.kind == k;
  return n;
}

TEST(BoolOp, OperationsAndTheirAreas) {
  const PathData a = square(0, 0, 10), b = square(5, 5, 10);
  struct Case {
    int op;
    double area;
  } cases[] = {{0, 175}, {1, 75}, {2, 25}, {3, 150}, {7, 175}, {-1, 175}};
  for (const Case& c : cases) {
    const PathData r = bool_op(a, b, static_cast<BoolOp>(c.op), false, false);
    EXPECT_NEAR(area_of(r), c.area, 1e-3) << c.op;
    EXPECT_TRUE(r.ok);
  }
}

TEST(BoolOp, DisjointIntersectionIsEmpty) {
  const PathData r = bool_op(square(0, 0, 10), square(20, 0, 10), BoolOp::intersect, false, false);
  EXPECT_TRUE(r.segs.empty());
}

TEST(BoolOp, ArcCircleComesBackAsQuadratics) {
  const PathData circle = P("M 0 -10 A 10 10 0 0 1 0 10 A 10 10 0 0 1 0 -10 Z");
  const PathData r = bool_op(circle, PathData{}, BoolOp::unite, false, false);
  EXPECT_EQ(count(r, SegKind::ArcTo), 0);
  EXPECT_GT(count(r, SegKind::QuadTo), 0);
  EXPECT_EQ(count(r, SegKind::QuadTo) % 8, 0);
  EXPECT_NEAR(area_of(r), std::numbers::pi * 100, 0.1);
}

TEST(BoolOp, ContoursEndWithAnExplicitLineBackToTheirStart) {
  const PathData tri = P("M 0 0 L 10 0 L 10 10 Z");
  const PathData r = bool_op(tri, PathData{}, BoolOp::unite, false, false);
  ASSERT_FALSE(r.segs.empty());
  Point start;
  for (std::size_t i = 0; i < r.segs.size(); ++i) {
    if (r.segs[i].kind == SegKind::MoveTo) start = r.segs[i].pts[0];
    if (r.segs[i].kind != SegKind::Close) continue;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(r.segs[i - 1].kind, SegKind::LineTo);
    EXPECT_EQ(r.segs[i - 1].pts[0].x, start.x);
    EXPECT_EQ(r.segs[i - 1].pts[0].y, start.y);
  }
}

TEST(BoolOp, NonFiniteOperandGivesEmpty) {
  PathData bad = square(0, 0, 10);
  bad.segs[1].pts[0].x = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(bool_op(bad, square(0, 0, 5), BoolOp::unite, false, false).segs.empty());
  bad.segs[1].pts[0].x = 1e300;  // finite, but beyond single precision
  EXPECT_TRUE(bool_op(bad, square(0, 0, 5), BoolOp::unite, false, false).segs.empty());
}

TEST(OffsetShape, GrowsAndShrinksClosedShapes) {
  const PathData sq = square(0, 0, 20);
  EXPECT_NEAR(area_of(offset_shape(sq, -2, "miter", 4, false)), 16 * 16, 0.05);
  EXPECT_NEAR(area_of(offset_shape(sq, 2, "miter", 0, false)), 24 * 24, 0.05);
  // Round joins round the grown corners.
  EXPECT_NEAR(area_of(offset_shape(sq, 2, "round", 4, false)),
              20 * 20 + 4 * 20 * 2 + std::numbers::pi * 4, 0.1);
  EXPECT_NEAR(area_of(offset_shape(sq, 2, "bevel", 4, false)), 24 * 24 - 4 * 2, 0.05);
  for (double d : {0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(offset_shape(sq, d, "miter", 4, false).segs.empty()) << d;
  }
  EXPECT_TRUE(offset_shape(PathData{}, 2, "miter", 4, false).segs.empty());
}

// Shrinking past a curved part's radius leaves nothing of it, not the stroke's inside-out rest;
// a ring shrunk less than its width keeps its inset.
TEST(OffsetShape, ShrinkPastTheRadiusLeavesNothing) {
  const PathData circle = P("M -3 0 A 3 3 0 1 0 3 0 A 3 3 0 1 0 -3 0 Z");
  EXPECT_TRUE(offset_shape(circle, -5, "miter", 4, false).segs.empty());
  EXPECT_NEAR(area_of(offset_shape(circle, -1, "round", 4, false)), std::numbers::pi * 4, 0.4);
  const PathData two = P("M 0 0 H 40 V 40 H 0 Z M 100 0 A 3 3 0 1 0 106 0 A 3 3 0 1 0 100 0 Z");
  EXPECT_NEAR(area_of(offset_shape(two, -5, "miter", 4, false)), 30 * 30, 0.5);
}

TEST(OffsetShape, OpenPathGivesTheSameOutlineEitherWay) {
  const PathData line = P("M 0 0 L 50 0 L 50 50");
  const PathData grow = offset_shape(line, 2, "miter", 4, false);
  const PathData shrink = offset_shape(line, -2, "miter", 4, false);
  // 4 units wide along 100 units, with a mitred corner.
  EXPECT_NEAR(area_of(grow), 400, 0.05);
  EXPECT_NEAR(area_of(shrink), area_of(grow), 1e-6);
  EXPECT_GT(count(grow, SegKind::Close), 0);
}

TEST(StrokeOutline, WidthsAndCaps) {
  const PathData line = P("M 0 0 L 100 0");
  for (double w : {0.0, -1.0, std::nan("")}) {
    EXPECT_TRUE(stroke_outline(line, w, "butt", "miter", 4).segs.empty()) << w;
  }
  EXPECT_NEAR(area_of(stroke_outline(line, 4, "butt", "miter", 4)), 400, 0.05);
  // Square caps extend each end by half the width.
  EXPECT_NEAR(area_of(stroke_outline(line, 4, "square", "miter", 4)), 416, 0.05);
  const Rect box = stroke_outline(line, 4, "square", "miter", 4).bbox();
  EXPECT_NEAR(box.x0, -2, 1e-4);
  EXPECT_NEAR(box.x1, 102, 1e-4);
}

TEST(StrokeOutline, SelfOverlappingStrokeIsSimplified) {
  // A loop crossing itself: the simplified outline has no overlap, so even-odd fills it whole.
  const PathData loop = P("M 0 0 L 100 100 L 100 0 L 0 100");
  const PathData r = stroke_outline(loop, 10, "butt", "round", 4);
  ASSERT_FALSE(r.segs.empty());
  EXPECT_NEAR(area_of(r, true), area_of(r, false), 0.01 * area_of(r, false));
}

TEST(Pathfinder, DivideNestedSquares) {
  const std::vector<PathData> r = divide(square(0, 0, 30), square(10, 10, 10), false, false);
  ASSERT_EQ(r.size(), 2u);  // the ring, then the inner square (b - a is empty)
  EXPECT_NEAR(area_of(r[0]), 800, 1e-3);
  EXPECT_NEAR(area_of(r[1]), 100, 1e-3);
}

TEST(Pathfinder, Crop) {
  EXPECT_TRUE(crop({square(0, 0, 10)}, {}).empty());
  const std::vector<PathData> r =
      crop({square(0, 0, 10), square(50, 50, 5), square(5, 5, 10)}, {false});
  ASSERT_EQ(r.size(), 1u);  // the disjoint square drops out, the crop shape is not returned
  EXPECT_NEAR(area_of(r[0]), 25, 1e-3);
}

TEST(Pathfinder, TrimStackedSquares) {
  const std::vector<PathData> paths = {square(0, 0, 10), square(5, 0, 10), square(10, 0, 10)};
  const std::vector<PathData> r = trim(paths, {});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(area_of(r[0]), 50, 1e-3);
  EXPECT_NEAR(area_of(r[1]), 50, 1e-3);
  EXPECT_NEAR(area_of(r[2]), 100, 1e-3);
  // A path hidden by later ones disappears.
  const std::vector<PathData> hidden = trim({square(2, 2, 2), square(0, 0, 10)}, {});
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_NEAR(area_of(hidden[0]), 100, 1e-3);
}

TEST(Pathfinder, UnionRange) {
  const std::vector<PathData> paths = {square(0, 0, 10), square(5, 0, 10), square(100, 0, 1)};
  EXPECT_TRUE(union_range(paths, {}, 2, 2).empty());
  EXPECT_NEAR(area_of(union_range(paths, {}, 0, 2)), 150, 1e-3);
  EXPECT_NEAR(area_of(union_range(paths, {}, 0, 3)), 151, 1e-3);
}

TEST(Pathfinder, MergeByPaint) {
  // First and last share a paint: their trimmed pieces unite at the first's place.
  const std::vector<PathData> paths = {square(0, 0, 10), square(8, 0, 10), square(16, 0, 10)};
  const std::vector<PathData> r = merge(paths, {"red", "blue", "red"}, {});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(area_of(r[0]), 80 + 100, 1e-3);
  EXPECT_NEAR(area_of(r[1]), 80, 1e-3);
  // A missing paint entry or an empty paint keeps pieces apart.
  EXPECT_EQ(merge(paths, {"red"}, {}).size(), 3u);
  EXPECT_EQ(merge(paths, {"", "blue", ""}, {}).size(), 3u);
}

}  // namespace
}  // namespace svgscene
