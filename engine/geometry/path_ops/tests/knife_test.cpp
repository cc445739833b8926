#include "geometry/path_ops/knife.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace svgscene {
namespace {

PathData d(const char* text) { return parse_path_d(text); }

std::string kinds(const PathData& p) {
  std::string out;
  for (const PathSeg& s : p.segs) out += "MLQCAZ"[static_cast<int>(s.kind)];
  return out;
}

const PathData kCircle =
    d("M-10,0C-10,-5.523 -5.523,-10 0,-10C5.523,-10 10,-5.523 10,0C10,5.523 5.523,10 0,10C-5.523,"
      "10 -10,5.523 -10,0Z");

TEST(KnifeRegion, Shapes) {
  // Open stroke: continued at both ends and extended to the chord's left-hand normal side.
  const PathData open = knife_region({{0, 0}, {10, 0}}, 5, 1);
  EXPECT_EQ(kinds(open), "MLLLLLZ");
  const Rect b = open.bbox();
  EXPECT_EQ(b.x0, -5);
  EXPECT_EQ(b.x1, 15);
  EXPECT_EQ(b.y0, 0);
  EXPECT_EQ(b.y1, 10);
  // A loop of four points whose ends meet is the polygon itself; three points are not a loop.
  EXPECT_EQ(kinds(knife_region({{0, 0}, {10, 0}, {10, 10}, {0, 0.1}}, 5, 1)), "MLLLZ");
  EXPECT_EQ(kinds(knife_region({{0, 0}, {10, 0}, {0, 0.1}}, 5, 1)), "MLLLLLLZ");
  // NaN and repeated points are skipped.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(knife_region({{0, 0}, {nan, 1}, {0, 1e-7}, {10, 0}}, 5, 1).toDString(),
            open.toDString());
  EXPECT_TRUE(knife_region({{0, 0}, {0, 1e-7}}, 5, 1).segs.empty());
  EXPECT_TRUE(knife_region({{0, 0}, {10, 0}}, 0, 1).segs.empty());
}

TEST(KnifeTouches, CrossingOrInside) {
  const PathData square = d("M0,0L10,0L10,10L0,10Z");
  EXPECT_TRUE(knife_touches(square, {{-5, 5}, {15, 5}}, true, false, 0));
  EXPECT_TRUE(knife_touches(square, {{2, 2}, {3, 3}}, true, false, 0));
  EXPECT_FALSE(knife_touches(square, {{2, 2}, {3, 3}}, false, false, 0));
  EXPECT_FALSE(knife_touches(square, {{20, 20}, {30, 30}}, true, false, 0));
  EXPECT_FALSE(knife_touches(square, {{2, 2}}, true, false, 0));
}

TEST(KnifeCutFilled, CircleSplitInHalves) {
  const std::vector<std::vector<Point>> strokes = {
      {{-20, 0}, {20, 0}},  // straight across
      {{-20, 0}, {0, 0}},   // stops inside: the region continues along the end direction
  };
  for (const std::vector<Point>& stroke : strokes) {
    const CutResult r = knife_cut_filled(kCircle, knife_region(stroke, 160, 1), false, 0);
    ASSERT_EQ(r.status, kEraseChanged);
    ASSERT_EQ(r.pieces.size(), 2u);
    for (const PathData& half : r.pieces) {
      const Rect b = half.bbox();
      EXPECT_NEAR(b.x1 - b.x0, 20, 0.05);
      EXPECT_NEAR(b.y1 - b.y0, 10, 0.05);
    }
  }
  // A miss leaves it alone.
  EXPECT_EQ(knife_cut_filled(kCircle, knife_region({{-20, 30}, {20, 30}}, 160, 1), false, 0).status,
            kEraseUntouched);
}

TEST(KnifeCutFilled, LoopCutsOutAHole) {
  const PathData rect = d("M0,0L20,0L20,20L0,20Z");
  const PathData loop = knife_region({{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5.01}}, 80, 0.5);
  const CutResult r = knife_cut_filled(rect, loop, false, 0);
  ASSERT_EQ(r.status, kEraseChanged);
  ASSERT_EQ(r.pieces.size(), 2u);
  std::size_t moves = 0;
  for (const PathSeg& s : r.pieces[1].segs) moves += s.kind == SegKind::MoveTo;
  EXPECT_EQ(moves, 2u);  // the rectangle keeps a hole
}

TEST(KnifeCutOpen, SplitsAtCrossings) {
  const PathData line = d("M0,0L10,0");
  const std::vector<PathData> once = knife_cut_open(line, {{5, -5}, {5, 5}}, 0);
  ASSERT_EQ(once.size(), 2u);
  EXPECT_EQ(once[0].toDString(), d("M0,0L5,0").toDString());
  EXPECT_EQ(once[1].toDString(), d("M5,0L10,0").toDString());
  EXPECT_EQ(knife_cut_open(line, {{3, -5}, {3, 5}, {7, 5}, {7, -5}}, 0).size(), 3u);
  // At a vertex: one cut, not two.
  EXPECT_EQ(knife_cut_open(d("M0,0L5,0L10,0"), {{5, -5}, {5, 5}}, 0).size(), 2u);
  // Near an end, missing, or a closed contour: nothing is cut.
  EXPECT_TRUE(knife_cut_open(line, {{1e-6, -5}, {1e-6, 5}}, 0.001).empty());
  EXPECT_TRUE(knife_cut_open(line, {{5, 1}, {5, 5}}, 0).empty());
  EXPECT_TRUE(knife_cut_open(d("M0,0L10,0L10,10L0,10Z"), {{5, -5}, {5, 5}}, 0).empty());
  // A quadratic is cut as its cubic.
  const std::vector<PathData> quad = knife_cut_open(d("M0,0Q5,10 10,0"), {{5, -5}, {5, 20}}, 0);
  ASSERT_EQ(quad.size(), 2u);
  EXPECT_EQ(kinds(quad[0]), "MC");
  EXPECT_NEAR(quad[0].segs.back().pts[2].x, 5, 1e-6);
  EXPECT_NEAR(quad[0].segs.back().pts[2].y, 5, 1e-6);
}

TEST(KnifeSegments, HitsAndSplits) {
  EXPECT_DOUBLE_EQ(segment_hit({0, 0}, {10, 0}, {5, -1}, {5, 1}), 0.5);
  EXPECT_EQ(segment_hit({0, 0}, {10, 0}, {0, 1}, {10, 1}), -1);
  EXPECT_EQ(segment_hit({0, 0}, {0, 0}, {0, 1}, {10, 1}), -1);
  const CurvePiece cubic{false, {0, 0}, {0, 10}, {10, 10}, {10, 0}};
  std::vector<double> hits;
  curve_hits(cubic, {-1, 5}, {11, 5}, 0, hits, 0, 1, 1e-4);
  ASSERT_EQ(hits.size(), 2u);
  const auto [a, b] = split_piece(cubic, 0.5);
  EXPECT_DOUBLE_EQ(a.p3.x, 5);
  EXPECT_DOUBLE_EQ(a.p3.y, 7.5);
  EXPECT_DOUBLE_EQ(chord_distance({0, 3}, {0, 0}, {10, 0}, 10), 3);
  // A knife segment whose box covers the curve, at a tolerance far below any flatness: only the
  // pieces straddling its line are subdivided, so this finishes at once with the one crossing.
  hits.clear();
  curve_hits({false, {0, 0}, {3, 5}, {7, 5}, {10, 0}}, {-55, 10}, {10, 0}, 0, hits, 0, 1, 1e-30);
  EXPECT_EQ(hits.size(), 1u);
}

}  // namespace
}  // namespace svgscene
