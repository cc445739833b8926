#include "geometry/path_ops/eraser.h"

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

std::size_t count_moves(const PathData& p) {
  std::size_t n = 0;
  for (const PathSeg& s : p.segs) n += s.kind == SegKind::MoveTo;
  return n;
}

// A vertical band from x 4 to 6, tall enough to cross everything below.
const PathData kBand = d("M4,-100L6,-100L6,100L4,100Z");

TEST(Eraser, Width) {
  EXPECT_EQ(eraser_width(0, 1.5), 20);
  EXPECT_EQ(eraser_width(12, 1.5), 12);
  EXPECT_EQ(eraser_width(-1, 3), 30);
}

TEST(Eraser, TapIsCircle) {
  const PathData area = eraser_shape({{5, 5}, {5, 5}}, 2);
  EXPECT_EQ(kinds(area), "MCCCCZ");
  const Rect b = area.bbox();
  EXPECT_NEAR(b.x0, 3, 1e-9);
  EXPECT_NEAR(b.x1, 7, 1e-9);
  EXPECT_NEAR(b.y0, 3, 1e-9);
  EXPECT_NEAR(b.y1, 7, 1e-9);
  EXPECT_TRUE(eraser_shape({}, 2).segs.empty());
  EXPECT_TRUE(eraser_shape({{0, 0}, {10, 0}}, 0).segs.empty());
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(eraser_shape({{0, 0}}, inf).segs.empty());
  EXPECT_TRUE(eraser_shape({{0, 0}, {inf, 0}}, 2).segs.empty());
}

TEST(Eraser, StrokeAreaIsRoundCappedOutline) {
  const PathData area = eraser_shape({{0, 0}, {5, 0}, {10, 0}}, 2);
  ASSERT_FALSE(area.segs.empty());
  const Rect b = area.bbox();
  EXPECT_NEAR(b.x0, -2, 0.05);
  EXPECT_NEAR(b.x1, 12, 0.05);
  EXPECT_NEAR(b.y0, -2, 0.05);
  EXPECT_NEAR(b.y1, 2, 0.05);
  EXPECT_TRUE(area.contains({5, 1.5}, false));
  EXPECT_FALSE(area.contains({5, 2.5}, false));
}

TEST(EraseFilled, StatusByCoverage) {
  const PathData square = d("M0,0L10,0L10,10L0,10Z");
  EXPECT_EQ(erase_filled(square, d("M-1,-1L11,-1L11,11L-1,11Z"), false, 0).status, kEraseGone);
  EXPECT_EQ(erase_filled(square, d("M20,20L30,20L30,30Z"), false, 0).status, kEraseUntouched);
  const EraseResult cut = erase_filled(square, kBand, false, 0);
  ASSERT_EQ(cut.status, kEraseChanged);
  const std::vector<PathData> shapes = separate_shapes(cut.path);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_NEAR(shapes[0].bbox().x1 - shapes[0].bbox().x0, 4, 1e-3);
  EXPECT_NEAR(shapes[1].bbox().x1 - shapes[1].bbox().x0, 4, 1e-3);
}

// A failing kernel must leave the target alone, never report it erased.
TEST(EraseFilled, KernelFailureLeavesTargetUntouched) {
  const PathData square = d("M0,0L10,0L10,10L0,10Z");
  const PathOpFn fail_difference = [](const FloatPath& a, const FloatPath& b, PathOp op) {
    if (op == PathOp::difference) return kernel_error(KernelError::failed);
    return path_op(a, b, op);
  };
  const PathOpFn fail_all = [](const FloatPath&, const FloatPath&, PathOp) {
    return kernel_error(KernelError::failed);
  };
  EXPECT_EQ(erase_filled(square, kBand, false, 0, fail_difference).status, kEraseUntouched);
  EXPECT_EQ(erase_filled(square, kBand, false, 0, fail_all).status, kEraseUntouched);
  PathData broken = square;
  broken.segs[1].pts[0].x = std::numeric_limits<double>::infinity();
  EXPECT_EQ(erase_filled(broken, kBand, false, 0).status, kEraseUntouched);
}

TEST(EraseFilled, SliversDisappear) {
  // The band leaves a 0.001-wide strip on the right: far below 0.001·c² for c = 5.
  const PathData square = d("M0,0L10,0L10,10L0,10Z");
  const EraseResult r = erase_filled(square, d("M4,-1L9.999,-1L9.999,11L4,11Z"), false, 5);
  ASSERT_EQ(r.status, kEraseChanged);
  EXPECT_EQ(count_moves(r.path), 1u);
  EXPECT_NEAR(r.path.bbox().x1, 4, 1e-3);
}

TEST(SeparateShapes, RingKeepsItsHole) {
  const PathData ring = d("M0,0L10,0L10,10L0,10ZM3,3L7,3L7,7L3,7Z");
  const PathData nick = d("M-1,4L1,4L1,6L-1,6Z");
  const EraseResult nicked = erase_filled(ring, nick, true, 0);
  ASSERT_EQ(nicked.status, kEraseChanged);
  const std::vector<PathData> one = separate_shapes(nicked.path);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(count_moves(one[0]), 2u);
  const EraseResult halved = erase_filled(ring, kBand, true, 0);
  ASSERT_EQ(halved.status, kEraseChanged);
  EXPECT_EQ(separate_shapes(halved.path).size(), 2u);
  EXPECT_TRUE(separate_shapes(PathData{}).empty());
  EXPECT_EQ(separate_shapes(ring.segs.empty() ? ring : d("M0,0L1,1")).size(), 1u);
}

TEST(DropSmallContours, KeepsLargeOnes) {
  const PathData p = d("M0,0L10,0L10,10L0,10ZM20,20L20.1,20L20.1,20.1Z");
  EXPECT_EQ(count_moves(drop_small_contours(p, 1)), 1u);
  EXPECT_EQ(drop_small_contours(p, 0).segs.size(), p.segs.size());
}

TEST(EraseOpen, LineCutInTheMiddle) {
  const CutResult r = erase_open(d("M0,0L10,0"), kBand, 1, 0);
  ASSERT_EQ(r.status, kEraseChanged);
  ASSERT_EQ(r.pieces.size(), 2u);
  EXPECT_EQ(kinds(r.pieces[0]), "ML");
  EXPECT_EQ(kinds(r.pieces[1]), "ML");
  EXPECT_NEAR(r.pieces[0].segs.back().pts[0].x, 4, 1e-3);
  EXPECT_NEAR(r.pieces[1].segs.front().pts[0].x, 6, 1e-3);
}

TEST(EraseOpen, ClosedOutlineJoinsThroughItsStart) {
  const CutResult r = erase_open(d("M0,0L10,0L10,10L0,10Z"), kBand, 1, 0);
  ASSERT_EQ(r.status, kEraseChanged);
  ASSERT_EQ(r.pieces.size(), 2u);  // left and right halves, the left one through (0,0)
  bool through_start = false;
  for (const PathData& p : r.pieces) {
    for (const PathSeg& s : p.segs) {
      through_start = through_start || (s.kind != SegKind::Close && s.pts[0].x == 0 &&
                                        s.pts[0].y == 0 && &s != &p.segs.front());
    }
  }
  EXPECT_TRUE(through_start);
}

TEST(EraseOpen, StatusesAndKinds) {
  // Runs shorter than the minimum length vanish; when all do, the target is gone.
  EXPECT_EQ(erase_open(d("M3,0L7,0"), kBand, 1, 5).status, kEraseGone);
  EXPECT_EQ(erase_open(d("M20,0L30,0"), kBand, 1, 0).status, kEraseUntouched);
  EXPECT_EQ(erase_open(PathData{}, kBand, 1, 0).status, kEraseUntouched);
  const CutResult curved = erase_open(d("M0,0C3,5 7,5 10,0"), kBand, 1, 0);
  ASSERT_EQ(curved.status, kEraseChanged);
  for (const PathData& p : curved.pieces) EXPECT_NE(kinds(p).find('C'), std::string::npos);
  const CutResult two = erase_open(d("M0,0L10,0M0,50L3,50"), d("M4,-1L6,-1L6,1L4,1Z"), 1, 0);
  ASSERT_EQ(two.status, kEraseChanged);
  ASSERT_EQ(two.pieces.size(), 3u);
  EXPECT_EQ(two.pieces[2].toDString(), d("M0,50L3,50").toDString());
  EXPECT_EQ(path_erase(d("M0,0L10,0"), kBand, 0, 0).pieces.size(), 2u);
}

TEST(RefitRun, StraightThinsCollinearPoints) {
  EXPECT_TRUE(refit_run({{0, 0}}, true, 0.1, 0.1).segs.empty());
  EXPECT_EQ(kinds(refit_run({{0, 0}, {1, 0}, {2, 0}, {2, 2}}, true, 0.1, 0.1)), "MLL");
}

}  // namespace
}  // namespace svgscene
