#include "geometry/shape_builder/arrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/path_boolean.h"
#include "geometry/shape_builder/tests/test_shapes.h"

namespace svgscene {
namespace {

using test::circle;
using test::has_curves;
using test::rect;
using Ops = std::vector<std::int32_t>;

constexpr double kMin = 0.02;

double area_sum(const ShapeBuilderArrangement& a) {
  double s = 0;
  for (const auto& r : a.regions) s += r.area;
  return s;
}

TEST(OverlayArrangement, OperandCountOutsideTwoTo64IsEmpty) {
  EXPECT_FALSE(overlay_arrangement({rect(0, 0, 1, 1)}, {}, kMin).valid);
  std::vector<PathData> many(65, rect(0, 0, 1, 1));
  const auto a = overlay_arrangement(many, {}, kMin);
  EXPECT_FALSE(a.valid);
  EXPECT_FALSE(a.overflow);
  EXPECT_TRUE(a.regions.empty());
  // An empty path is skipped but counts towards the range.
  EXPECT_FALSE(overlay_arrangement({rect(0, 0, 1, 1), PathData{}}, {}, kMin).valid);
}

struct OverlayCase {
  const char* name;
  std::vector<PathData> paths;
  std::vector<bool> even_odd;
  std::vector<Ops> operands;  // per region, in order
  std::vector<double> areas;  // per region (0: not checked)
  double total;               // area of the union of the operands
};

TEST(OverlayArrangement, Cases) {
  const double pi = std::numbers::pi;
  PathData ring = circle(0, 0, 10);
  const PathData inner = circle(0, 0, 5);
  ring.segs.insert(ring.segs.end(), inner.segs.begin(), inner.segs.end());
  const std::vector<OverlayCase> cases = {
      {"disjoint squares",
       {rect(0, 0, 10, 10), rect(20, 0, 10, 10)},
       {},
       {{0}, {1}},
       {100, 100},
       200},
      {"overlapping circles",
       {circle(0, 0, 10), circle(10, 0, 10)},
       {},
       {{0}, {0, 1}, {1}},
       {0, 0, 0},
       // Two unit-10 discs 10 apart: twice the disc minus the lens.
       2 * pi * 100 - (200 * std::acos(0.5) - 5 * std::sqrt(300.0))},
      // The second square overlaps the first by a sliver of area 0.01: below the minimum.
      {"sliver",
       {rect(0, 0, 10, 10), rect(9.999, 0, 10, 10)},
       {},
       {{0}, {1}},
       {99.99, 99.99},
       199.99},
      {"even-odd ring beside a square",
       {ring, rect(30, 0, 5, 5)},
       {true},
       {{0}, {1}},
       {pi * 75, 25},
       pi * 75 + 25},
  };
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = overlay_arrangement(c.paths, c.even_odd, kMin);
    ASSERT_TRUE(a.valid);
    ASSERT_EQ(a.regions.size(), c.operands.size());
    for (std::size_t i = 0; i < a.regions.size(); ++i) {
      EXPECT_EQ(a.regions[i].operands, c.operands[i]);
      EXPECT_EQ(a.regions[i].paint_operand, c.operands[i].back());
      if (c.areas[i] > 0) {
        EXPECT_NEAR(a.regions[i].area, c.areas[i], c.areas[i] * 2e-3);
      }
    }
    // The regions tile the union of the operands.
    EXPECT_NEAR(area_sum(a), c.total, c.total * 3e-3);
  }
}

TEST(OverlayArrangement, CircleRegionsKeepTheirArcs) {
  const auto a = overlay_arrangement({circle(0, 0, 10), circle(10, 0, 10)}, {}, kMin);
  ASSERT_EQ(a.regions.size(), 3u);
  for (const auto& r : a.regions) EXPECT_TRUE(has_curves(r.path));
}

TEST(OverlayArrangement, RingWithIslandGivesTwoRegions) {
  OverlayFragment f;
  f.path = circle(0, 0, 10);
  for (const PathData& p : {circle(0, 0, 6), circle(0, 0, 2)})
    f.path.segs.insert(f.path.segs.end(), p.segs.begin(), p.segs.end());
  f.operands = {0, 2};
  f.bounds = f.path.bbox();
  std::vector<ShapeBuilderRegion> out;
  fragment_regions(f, out, kMin);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(split_subpaths(out[0].path).size(), 2u);  // outer plus its hole
  EXPECT_NEAR(out[0].area, std::numbers::pi * (100 - 36), 0.5);
  EXPECT_EQ(split_subpaths(out[1].path).size(), 1u);  // the island
  EXPECT_NEAR(out[1].area, std::numbers::pi * 4, 0.05);
  EXPECT_EQ(out[1].paint_operand, 2);
}

TEST(OverlayArrangement, FragmentOverflowKeepsRegionsSoFar) {
  // Horizontal and vertical bars: each new bar crosses every earlier one.
  std::vector<PathData> paths;
  for (int i = 0; i < 24; ++i) {
    paths.push_back(rect(0, i * 4.0, 100, 2));
    paths.push_back(rect(i * 4.0, 0, 2, 100));
  }
  const auto a = overlay_arrangement(paths, {}, kMin);
  EXPECT_TRUE(a.overflow);
  EXPECT_TRUE(a.valid);
  EXPECT_GT(a.regions.size(), 1u);
}

TEST(OverlayArrangement, FailedBooleanGivesNoRegions) {
  // Coordinates past single precision become infinite in the kernel: its operations fail. The
  // overlay must not pass that off as an empty intersection and offer regions missing area.
  const auto a =
      overlay_arrangement({rect(0, 0, 1e39, 1e39), rect(5e38, 5e38, 1e39, 1e39)}, {}, kMin);
  EXPECT_TRUE(a.failed);
  EXPECT_FALSE(a.valid);
  EXPECT_TRUE(a.regions.empty());
}

TEST(OverlayArrangement, NonFiniteOperandIsSkipped) {
  PathData bad = rect(0, 0, 10, 10);
  bad.segs[1].pts[0].x = std::nan("");
  const auto a = overlay_arrangement({bad, rect(0, 0, 10, 10), rect(20, 0, 5, 5)}, {}, kMin);
  ASSERT_TRUE(a.valid);
  ASSERT_EQ(a.regions.size(), 2u);
  EXPECT_EQ(a.regions[0].operands, Ops{1});
}

TEST(ShapeBuilderQueries, RegionAtAndUnion) {
  // Two squares sharing the edge x = 10.
  const auto a =
      overlay_arrangement({rect(0, 0, 10, 10), rect(10, 0, 10, 10), rect(40, 0, 5, 5)}, {}, kMin);
  ASSERT_EQ(a.regions.size(), 3u);
  EXPECT_EQ(shape_builder_region_at(a, {5, 5}), 0);
  EXPECT_EQ(shape_builder_region_at(a, {10, 5}), 1);  // on the shared edge: the later region
  EXPECT_EQ(shape_builder_region_at(a, {30, 5}), -1);

  const PathData same = shape_builder_union(a, {7, -1, 0});
  EXPECT_EQ(same.toDString(), a.regions[0].path.toDString());
  EXPECT_TRUE(shape_builder_union(a, {-1, 3}).segs.empty());

  // The union of the neighbours is one outline without the shared edge.
  const PathData u = shape_builder_union(a, {0, 1});
  ASSERT_EQ(split_subpaths(u).size(), 1u);
  EXPECT_NEAR(subpath_area(u), 200, 1e-3);
  for (const PathSeg& s : u.segs) {
    if (s.kind == SegKind::LineTo || s.kind == SegKind::MoveTo) {
      const bool corner = s.pts[0].x == 0 || s.pts[0].x == 20;
      EXPECT_TRUE(corner) << "vertex on the old shared edge at x = " << s.pts[0].x;
    }
  }
}

TEST(ShapeBuilderQueries, RegionsInRect) {
  const auto a = overlay_arrangement({rect(0, 0, 10, 10), rect(20, 0, 10, 10)}, {}, kMin);
  EXPECT_TRUE(shape_builder_regions_in_rect(a, Rect{0, 0, 100, 0}, kMin).empty());
  EXPECT_EQ(shape_builder_regions_in_rect(a, Rect{-1, -1, 11, 11}, kMin), Ops{0});
  // Overlap by 0.01 is not enough, by 0.03 it is.
  EXPECT_TRUE(shape_builder_regions_in_rect(a, Rect{9.99, 0, 15, 1}, kMin).empty());
  EXPECT_EQ(shape_builder_regions_in_rect(a, Rect{9.97, 0, 15, 1}, kMin), Ops{0});
  EXPECT_EQ(shape_builder_regions_in_rect(a, Rect{5, 5, 25, 6}, kMin), (Ops{0, 1}));
}

TEST(ShapeBuilderQueries, CachedOutlinesGiveTheSameMarqueeAnswers) {
  std::vector<PathData> paths;
  for (int i = 0; i < 12; ++i) paths.push_back(circle((i % 4) * 30.0, (i / 4) * 30.0, 20));
  const auto cached = overlay_arrangement(paths, {}, kMin);
  ASSERT_EQ(cached.outlines.size(), cached.regions.size());
  ShapeBuilderArrangement plain = cached;
  plain.outlines.clear();
  for (int k = 0; k < 30; ++k) {
    const double x = std::fmod(k * 13.7, 110.0) - 20, y = std::fmod(k * 7.3, 70.0) - 20;
    // Rectangles from large down to slivers near the minimum area.
    const double w = k < 15 ? 40 : 0.05, h = k < 15 ? 25 : 2;
    const Rect r{x, y, x + w, y + h};
    EXPECT_EQ(shape_builder_regions_in_rect(cached, r, kMin),
              shape_builder_regions_in_rect(plain, r, kMin))
        << x << "," << y;
  }
}

}  // namespace
}  // namespace svgscene
