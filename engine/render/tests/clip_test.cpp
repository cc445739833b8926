// Clip paths: outlines and fill rules, bounding-box units, `use` inside clip paths, nested clips,
// what leaves a node unclipped, the clip reach for bounds, reference cycles and the budget.
#include <gtest/gtest.h>

#include "render/clip_mask.h"
#include "render/render_bounds.h"
#include "render/tests/paint_test_util.h"

namespace svgscene {
namespace {

using paint_test::Fixture;
using paint_test::render;
using paint_test::svg;

TEST(Clip, OutlinesAndFillRules) {
  const auto r = render(
      svg("<defs><clipPath id='one'><rect x='10' y='10' width='20' height='20'/></clipPath>"
          // Opposite directions under the non-zero rule: the overlap is left out.
          "<clipPath id='nz'><path d='M40 0 h30 v30 h-30 Z'/><path d='M50 10 v10 h10 v-10 Z'/>"
          "</clipPath>"
          // One even-odd shape: the union of the filled areas.
          "<clipPath id='mixed'><path d='M0 50 h40 v40 h-40 Z M10 60 h20 v20 h-20 Z' "
          "style='clip-rule:evenodd'/><rect x='35' y='65' width='20' height='10'/></clipPath>"
          "</defs>"
          "<rect width='40' height='40' fill='red' clip-path='url(#one)'/>"
          "<rect x='40' width='40' height='40' fill='red' clip-path='url(#nz)'/>"
          "<rect y='50' width='60' height='50' fill='red' clip-path=' url(#mixed) '/>"));
  EXPECT_EQ(r.at(20, 20), 0xFFFF0000u);
  EXPECT_EQ(r.at(5, 5), 0u);
  EXPECT_EQ(r.at(32, 20), 0u);
  EXPECT_EQ(r.at(45, 5), 0xFFFF0000u);
  EXPECT_EQ(r.at(55, 15), 0u);
  EXPECT_EQ(r.at(5, 55), 0xFFFF0000u);
  EXPECT_EQ(r.at(20, 70), 0u);  // the even-odd hole stays open
  EXPECT_EQ(r.at(50, 70), 0xFFFF0000u);
  EXPECT_EQ(r.at(50, 60), 0u);
  EXPECT_EQ(r.stats.clips_applied, 3);
}

TEST(Clip, BoundingBoxUnitsUseAndNesting) {
  const auto r = render(
      svg("<defs><clipPath id='half' clipPathUnits='objectBoundingBox'>"
          "<rect width='0.5' height='1'/></clipPath>"
          "<rect id='shape' width='10' height='10'/>"
          "<clipPath id='moved'><use href='#shape' x='5' transform='translate(0 60)'/></clipPath>"
          "<clipPath id='top'><rect width='100' height='30'/></clipPath>"
          "<clipPath id='text'><text>hi</text></clipPath>"
          "<clipPath id='none'/></defs>"
          "<rect x='10' y='20' width='40' height='5' fill='red' clip-path='url(#half)'/>"
          "<rect y='50' width='30' height='30' fill='lime' clip-path='url(#moved)'/>"
          "<g clip-path='url(#top)'><rect x='60' width='30' height='60' fill='blue' "
          "clip-path='url(#half)'/></g>"
          "<rect x='60' y='70' width='10' height='10' fill='red' clip-path='url(#text)'/>"
          "<rect x='80' y='70' width='10' height='10' fill='red' clip-path='url(#none)'/>"));
  EXPECT_EQ(r.at(20, 22), 0xFFFF0000u);
  EXPECT_EQ(r.at(40, 22), 0u);
  EXPECT_EQ(r.at(7, 65), 0xFF00FF00u);  // the use's x moves the outline by 5
  EXPECT_EQ(r.at(3, 65), 0u);
  EXPECT_EQ(r.at(70, 10), 0xFF0000FFu);  // both clips apply
  EXPECT_EQ(r.at(80, 10), 0u);
  EXPECT_EQ(r.at(70, 40), 0u);
  EXPECT_EQ(r.at(65, 75), 0u);  // text clips to its glyphs, which lie elsewhere
  EXPECT_EQ(r.at(85, 75), 0u);  // an empty clip path clips everything away
}

TEST(Clip, BoundingBoxMatrixOfAnEmptyBox) {
  const Mat3 m = bounding_box_matrix(Rect{5, 7, 4, 7});
  EXPECT_DOUBLE_EQ(m.a, 1);
  EXPECT_DOUBLE_EQ(m.d, 1);
  EXPECT_DOUBLE_EQ(m.e, 5);
  EXPECT_DOUBLE_EQ(m.f, 7);
  const Mat3 b = bounding_box_matrix(Rect{10, 20, 110, 70});
  EXPECT_DOUBLE_EQ(b.a, 100);
  EXPECT_DOUBLE_EQ(b.d, 50);
}

TEST(Clip, ReachForBounds) {
  Fixture f(
      svg("<defs><clipPath id='c' transform='scale(9)'><rect x='1' y='2' width='3' "
          "height='4'/><g transform='translate(10 0)'><circle r='1'/></g></clipPath>"
          "<clipPath id='b' clipPathUnits='objectBoundingBox'><rect width='1' "
          "height='1'/></clipPath>"
          "<clipPath id='t'><text>x</text></clipPath>"
          "<clipPath id='loop'><use href='#loop'/></clipPath></defs>"
          "<rect id='n1' clip-path='url(#c)'/><rect id='n2' clip-path='url(#b)'/>"
          "<rect id='n3' clip-path='url(#t)'/><rect id='n4' clip-path='none'/>"
          "<rect id='n5' clip-path='url(#loop)'/>"));
  Rect out;
  ASSERT_TRUE(clipRegionLocal(f.ctx, f.node("n1"), out));
  EXPECT_DOUBLE_EQ(out.x0, 9);  // the clipPath's own transform applies; a group adds nothing
  EXPECT_DOUBLE_EQ(out.y0, 18);
  EXPECT_DOUBLE_EQ(out.x1, 36);
  EXPECT_DOUBLE_EQ(out.y1, 54);
  EXPECT_FALSE(clipRegionLocal(f.ctx, f.node("n2"), out));
  EXPECT_FALSE(clipRegionLocal(f.ctx, f.node("n3"), out));
  EXPECT_FALSE(clipRegionLocal(f.ctx, f.node("n4"), out));
  EXPECT_FALSE(clipRegionLocal(f.ctx, f.node("n5"), out));
  // With a table, the answer is kept per clip path.
  std::unordered_map<std::uint64_t, BoundsResult> table;
  f.ctx.clip_bounds = &table;
  const_cast<Node&>(f.node("c")).nid = 7;
  ASSERT_TRUE(clipRegionLocal(f.ctx, f.node("n1"), out));
  ASSERT_EQ(table.count(7), 1u);
  table[7].rect = Rect{0, 0, 1, 1};
  ASSERT_TRUE(clipRegionLocal(f.ctx, f.node("n1"), out));
  EXPECT_DOUBLE_EQ(out.x1, 1);
}

TEST(Clip, OnlyDirectShownShapesContribute) {
  // Groups, a `use` of a group and a `use` leading back to the clip path are no clip content;
  // hidden children contribute nothing; clip-rule is inherited from the clipPath element.
  const auto r =
      render(svg("<defs><g id='outer'><clipPath id='c' clip-rule='evenodd'>"
                 "<path d='M0 0h20v20h-20zM5 5h10v10h-10z'/><use href='#outer'/><use href='#c'/>"
                 "<g><rect x='30' width='10' height='10'/></g>"
                 "<rect x='40' y='40' width='10' height='10' visibility='hidden'/>"
                 "<rect x='25' y='25' width='5' height='5' style='display:none'/>"
                 "</clipPath></g></defs>"
                 "<rect width='50' height='50' fill='red' clip-path='url(#c)'/>"));
  EXPECT_EQ(r.at(2, 2), 0xFFFF0000u);
  EXPECT_EQ(r.at(10, 10), 0u);  // the even-odd hole
  EXPECT_EQ(r.at(35, 5), 0u);
  EXPECT_EQ(r.at(45, 45), 0u);
  EXPECT_EQ(r.at(27, 27), 0u);
}

}  // namespace
}  // namespace svgscene
