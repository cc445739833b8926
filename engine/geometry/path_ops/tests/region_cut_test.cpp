#include "geometry/path_ops/region_cut.h"

#include <gtest/gtest.h>

#include <cmath>

namespace svgscene {
namespace {

PathData d(const char* text) { return parse_path_d(text); }

const PathData kRegion = d("M0,0L10,0L10,10L0,10Z");

TEST(RegionCut, BorderStrokeSurvives) {
  EXPECT_EQ(cut_open_by_region(d("M0,0L10,0"), kRegion, 0.01).status, kEraseUntouched);
}

TEST(RegionCut, CrossingLosesItsInside) {
  const double m = 0.01;
  const CutResult r = cut_open_by_region(d("M-5,5L15,5"), kRegion, m);
  ASSERT_EQ(r.status, kEraseChanged);
  ASSERT_EQ(r.pieces.size(), 2u);
  const double left_end = r.pieces[0].segs.back().pts[0].x;
  const double right_start = r.pieces[1].segs.front().pts[0].x;
  // The cut ends lie within the margin of the outline, not inside it.
  EXPECT_GT(left_end, 0);
  EXPECT_LE(left_end, m + 1e-3);
  EXPECT_LT(right_start, 10);
  EXPECT_GE(right_start, 10 - m - 1e-3);
}

TEST(RegionCut, ClosedSquareRunsThroughItsStart) {
  // The region covers the corner (20,20); the square starts at (0,0).
  const CutResult r =
      cut_open_by_region(d("M0,0L20,0L20,20L0,20Z"), d("M15,15L25,15L25,25L15,25Z"), 0.01);
  ASSERT_EQ(r.status, kEraseChanged);
  ASSERT_EQ(r.pieces.size(), 1u);
  bool through_start = false;
  for (std::size_t i = 1; i < r.pieces[0].segs.size(); ++i) {
    const Point p = r.pieces[0].segs[i].pts[0];
    through_start = through_start || (p.x == 0 && p.y == 0);
  }
  EXPECT_TRUE(through_start);
}

TEST(RegionCut, EmptyRegionAndFullCover) {
  EXPECT_EQ(cut_open_by_region(d("M-5,5L15,5"), d("M0,0L10,0"), 0.01).status, kEraseUntouched);
  EXPECT_EQ(cut_open_by_region(d("M2,5L8,5"), kRegion, 0.01).status, kEraseGone);
  EXPECT_EQ(cut_open_by_region(PathData{}, kRegion, 0.01).status, kEraseUntouched);
}

TEST(RegionCut, InsideBeyondMargin) {
  const std::vector<Polyline> polys = kRegion.flatten(0.01);
  const Rect box = kRegion.bbox();
  EXPECT_TRUE(inside_beyond_margin(box, 0.1, polys, {5, 5}));
  EXPECT_FALSE(inside_beyond_margin(box, 0.1, polys, {0.05, 5}));
  EXPECT_FALSE(inside_beyond_margin(box, 0.1, polys, {20, 5}));
}

}  // namespace
}  // namespace svgscene
