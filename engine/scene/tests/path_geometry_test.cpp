#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene/path_data.h"

namespace svgscene {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

PathData d(const char* text) {
  PathData p = parse_path_d(text);
  EXPECT_TRUE(p.ok) << text;
  return p;
}

std::size_t point_count(const std::vector<Polyline>& lines) {
  std::size_t n = 0;
  for (const Polyline& l : lines) n += l.size();
  return n;
}

TEST(ArcToCubics, DegenerateArcs) {
  std::vector<Cubic> out;
  arc_to_cubics({3, 4}, 5, 5, 0, false, true, {3, 4}, out);
  EXPECT_TRUE(out.empty());

  arc_to_cubics({0, 0}, 0, 5, 0, false, true, {9, 3}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].c1.x, 3);
  EXPECT_EQ(out[0].c1.y, 1);
  EXPECT_EQ(out[0].c2.x, 6);
  EXPECT_EQ(out[0].c2.y, 2);
  EXPECT_EQ(out[0].p3.x, 9);

  // Appends: the vector is not cleared.
  arc_to_cubics({0, 0}, 1, 1, 0, false, true, {10, 0}, out);
  EXPECT_EQ(out.size(), 3u);
}

TEST(ArcToCubics, SmallRadiiGiveAHalfCircleInTwoPieces) {
  std::vector<Cubic> out;
  arc_to_cubics({0, 0}, 1, 1, 0, false, true, {10, 0}, out);
  ASSERT_EQ(out.size(), 2u);
  // Radius 5 about (5, 0); sweep true runs through (5, -5).
  EXPECT_NEAR(out[0].p3.y, -5, 1e-9);
  EXPECT_NEAR(out[0].p3.x, 5, 1e-9);
  EXPECT_EQ(out[1].p3.x, 10);
  EXPECT_EQ(out[1].p3.y, 0);
  // The control points of a circular quarter lie at radius·sqrt(1 + (4/3·tan(pi/8))²).
  const double alpha = 4.0 / 3 * std::tan(M_PI / 8);
  for (const Cubic& c : out) {
    EXPECT_NEAR((Point{c.c1.x - 5, c.c1.y}.length()), 5 * std::sqrt(1 + alpha * alpha), 1e-9);
  }
}

TEST(ArcToCubics, QuarterCircleIsOnePiece) {
  std::vector<Cubic> out;
  arc_to_cubics({10, 0}, 10, 10, 0, false, true, {0, 10}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].c1.x, 10, 1e-12);
  EXPECT_NEAR(out[0].c1.y, 10 * 4.0 / 3 * std::tan(M_PI / 8), 1e-12);
  std::vector<Cubic> large;
  arc_to_cubics({10, 0}, 10, 10, 0, true, true, {0, -10}, large);
  EXPECT_EQ(large.size(), 3u);  // three quarters
}

TEST(ArcToCubics, NonFiniteOrAbsurdInputsStayBounded) {
  const struct {
    Point p0, p1;
    double rx, ry, rot;
  } cases[] = {
      {{0, 0}, {10, 0}, kInf, kInf, 0},     {{0, 0}, {10, 0}, kNaN, 5, 0},
      {{0, 0}, {10, 0}, 5, 5, kInf},        {{0, 0}, {10, 0}, 5, 5, kNaN},
      {{0, 0}, {10, 0}, 1e300, 1e300, 0},   {{0, 0}, {1e300, 0}, 5, 5, 0},
      {{kNaN, 0}, {10, 0}, 5, 5, 0},        {{0, 0}, {kInf, 0}, 5, 5, 0},
      {{0, 0}, {10, 0}, 1e-320, 1e-320, 0},
  };
  for (const auto& c : cases) {
    std::vector<Cubic> out;
    arc_to_cubics(c.p0, c.rx, c.ry, c.rot, true, false, c.p1, out);
    EXPECT_GE(out.size(), 1u);
    EXPECT_LE(out.size(), 4u);
  }
}

TEST(ToCubics, ElevatesLinesAndQuadsAndClosesBack) {
  const std::vector<Cubic> c = d("M0 0 L3 0 Q6 3 9 0 Z").toCubics();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].c1.x, 1);
  EXPECT_EQ(c[0].c2.x, 2);
  EXPECT_EQ(c[1].c1.x, 5);  // 3 + (6 - 3)·2/3
  EXPECT_EQ(c[1].c1.y, 2);
  EXPECT_EQ(c[1].c2.x, 7);                                 // 9 + (6 - 9)·2/3
  EXPECT_EQ(c[2].p3.x, 0);                                 // closing piece back to the start
  EXPECT_EQ(d("M0 0 L5 5 L0 0 Z").toCubics().size(), 2u);  // already at the start: no piece
  EXPECT_EQ(d("L5 5").toCubics()[0].p0.x, 0);              // no moveto: from (0, 0)
}

TEST(BBox, TightBoxes) {
  const struct {
    const char* path;
    Rect box;
  } cases[] = {
      {"M 10 20", {10, 20, 10, 20}},
      {"M0 0 C0 10 10 10 10 0", {0, 0, 10, 7.5}},
      {"M0 0 L10 0 M 50 50", {0, 0, 50, 50}},
      {"M0 0 Q5 10 10 0", {0, 0, 10, 5}},
  };
  for (const auto& c : cases) {
    const Rect b = d(c.path).bbox();
    EXPECT_NEAR(b.x0, c.box.x0, 1e-12) << c.path;
    EXPECT_NEAR(b.y0, c.box.y0, 1e-12) << c.path;
    EXPECT_NEAR(b.x1, c.box.x1, 1e-12) << c.path;
    EXPECT_NEAR(b.y1, c.box.y1, 1e-12) << c.path;
  }
  EXPECT_TRUE(PathData{}.bbox().empty());
  const Rect circle = d("M10 0 A10 10 0 0 1 -10 0 A10 10 0 0 1 10 0 Z").bbox();
  EXPECT_NEAR(circle.y0, -10, 1e-3);
  EXPECT_NEAR(circle.y1, 10, 1e-3);
}

TEST(Flatten, SubpathsAndCloses) {
  EXPECT_TRUE(d("M 10 20").flatten(0.25).empty());
  const auto lines = d("M0 0 L10 0 L10 10 Z L0 20 M5 5 M6 6 L7 7").flatten(0.25);
  ASSERT_EQ(lines.size(), 2u);
  // The close appends the start and the polyline stays open for what follows.
  EXPECT_EQ(lines[0].size(), 5u);
  EXPECT_EQ(lines[0][3].x, 0);
  EXPECT_EQ(lines[0][4].y, 20);
  EXPECT_EQ(lines[1].size(), 2u);  // M5 5 alone made no polyline
  EXPECT_EQ(lines[1][0].x, 6);
}

TEST(Flatten, ToleranceBoundsTheDeviation) {
  const PathData p = d("M0 0 C0 100 100 100 100 0");
  const auto coarse = p.flatten(1);
  const auto fine = p.flatten(0.01);
  ASSERT_EQ(coarse.size(), 1u);
  EXPECT_LT(coarse[0].size(), fine[0].size());
  EXPECT_EQ(p.flatten(0).front().size(), p.flatten(0.25).front().size());
  EXPECT_EQ(p.flatten(-3).front().size(), p.flatten(0.25).front().size());
}

TEST(Flatten, NonFiniteOrAbsurdValuesStayBounded) {
  const char* paths[] = {
      "M0 0 C0 1e999 10 10 20 0",           "M0 0 A1e999 1e999 0 0 1 10 0", "M0 0 Q1e300 1e300 5 5",
      "M0 0 C1e150 1e150 -1e150 1e150 5 0", "M0 0 A5 5 1e999 0 1 10 0",     "M1e999 0 C0 1 1 1 1 0",
  };
  for (const char* text : paths) {
    PathData p = parse_path_d(text);
    EXPECT_LE(point_count(p.flatten(0.25)), 16u) << text;
    // Everything that flattens runs bounded too.
    p.contains(Point{1, 1}, false);
    p.distanceToOutline(Point{1, 1});
    p.bbox();
    EXPECT_LE(p.toCubics().size(), 4u) << text;
    PathData q = p;
    q.applyTransform(Mat3{2, 0, 0, 2, 0, 0});
    EXPECT_LE(q.segs.size(), 5u) << text;
  }
  PathData nan_path;
  PathSeg c;
  c.kind = SegKind::CubicTo;
  c.pts = {Point{kNaN, 0}, Point{1, kNaN}, Point{2, 2}};
  nan_path.segs.push_back(c);
  EXPECT_LE(point_count(nan_path.flatten(0.25)), 2u);
}

TEST(Contains, HalfOpenSquare) {
  const PathData sq = d("M0 0 L10 0 L10 10 L0 10 Z");
  for (bool eo : {false, true}) {
    EXPECT_TRUE(sq.contains({0, 5}, eo));
    EXPECT_TRUE(sq.contains({5, 0}, eo));
    EXPECT_FALSE(sq.contains({10, 5}, eo));
    EXPECT_FALSE(sq.contains({5, 10}, eo));
    EXPECT_TRUE(sq.contains({5, 5}, eo));
    EXPECT_FALSE(sq.contains({-1, 5}, eo));
  }
  // An open subpath is closed for the test.
  EXPECT_TRUE(d("M0 0 L10 0 L10 10 L0 10").contains({5, 5}, false));
}

TEST(Contains, FillRules) {
  const PathData same = d("M0 0 L10 0 L10 10 L0 10 Z M2 2 L8 2 L8 8 L2 8 Z");
  EXPECT_FALSE(same.contains({5, 5}, true));
  EXPECT_TRUE(same.contains({5, 5}, false));
  const PathData opposite = d("M0 0 L10 0 L10 10 L0 10 Z M2 2 L2 8 L8 8 L8 2 Z");
  EXPECT_FALSE(opposite.contains({5, 5}, false));
  EXPECT_TRUE(opposite.contains({1, 5}, false));
  const PathData circle = d("M10 0 A10 10 0 0 1 -10 0 A10 10 0 0 1 10 0 Z");
  EXPECT_TRUE(circle.contains({0, 9.9}, false));
  EXPECT_FALSE(circle.contains({7.2, 7.2}, false));
}

TEST(DistanceToOutline, NearestEdge) {
  const PathData seg = d("M0 0 L10 0");
  EXPECT_DOUBLE_EQ(seg.distanceToOutline({15, 0}), 5);
  EXPECT_DOUBLE_EQ(seg.distanceToOutline({5, 3}), 3);
  EXPECT_DOUBLE_EQ(seg.distanceToOutline({-3, 4}), 5);
  EXPECT_EQ(PathData{}.distanceToOutline({0, 0}), kInf);
  // No closing edge: (0, 5) is 5 from the open "L" shape's ends, not 0.
  EXPECT_NEAR(d("M0 0 L10 0 L10 10 L0 10").distanceToOutline({0, 5}), 5, 1e-12);
  EXPECT_NEAR(d("M10 0 A10 10 0 0 1 -10 0").distanceToOutline({0, 0}), 10, 0.1);
}

TEST(ApplyTransform, TranslationKeepsArcs) {
  PathData p = d("M0 0 A5 5 0 0 1 10 0 Q1 1 2 2 C1 1 2 2 3 3 Z");
  p.applyTransform(Mat3{1, 0, 0, 1, 5, 7});
  ASSERT_EQ(p.segs.size(), 5u);
  EXPECT_EQ(p.segs[1].kind, SegKind::ArcTo);
  EXPECT_EQ(p.segs[1].pts[0].x, 15);
  EXPECT_EQ(p.segs[1].rx, 5);
  EXPECT_EQ(p.segs[1].pts[1].x, 0);  // unused points stay zero
  EXPECT_EQ(p.segs[2].pts[1].y, 9);
  EXPECT_EQ(p.segs[3].pts[2].x, 8);
  EXPECT_EQ(p.toDString(), "M 5 7 A 5 5 0 0 1 15 7 Q 6 8 7 9 C 6 8 7 9 8 10 Z");
}

TEST(ApplyTransform, ScaleTurnsArcsIntoCubics) {
  PathData p = d("M0 0 A5 5 0 0 1 10 0 L10 10 A3 3 0 0 1 10 10 Z");
  p.ok = false;
  p.error_offset = 9;
  p.applyTransform(Mat3{2, 0, 0, 2, 0, 0});
  std::vector<SegKind> kinds;
  for (const PathSeg& s : p.segs) kinds.push_back(s.kind);
  using K = SegKind;
  EXPECT_EQ(kinds,
            (std::vector<K>{K::MoveTo, K::CubicTo, K::CubicTo, K::LineTo, K::LineTo, K::Close}));
  EXPECT_EQ(p.segs[2].pts[2].x, 20);
  EXPECT_EQ(p.segs[4].pts[0].x, 20);  // the zero-length arc is a line to its mapped end
  EXPECT_EQ(p.segs[4].pts[0].y, 20);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error_offset, 9u);
  EXPECT_TRUE(p.aux_flag);
  const Rect b = p.bbox();
  EXPECT_NEAR(b.x1, 20, 1e-9);
  EXPECT_NEAR(b.y1, 20, 1e-9);
}

}  // namespace
}  // namespace svgscene
