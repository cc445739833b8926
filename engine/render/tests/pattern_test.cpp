// Pattern shaders: tile geometry in both unit systems, viewBox and alignment, the href chain,
// content that does not inherit, and content that refers back to its own pattern.
#include <gtest/gtest.h>

#include "render/pattern_shader.h"
#include "render/tests/paint_test_util.h"
#include "render/view_box.h"

namespace svgscene {
namespace {

using paint_test::Fixture;
using paint_test::render;
using paint_test::svg;

TEST(PatternAspectRatio, Parses) {
  struct Case {
    const char* text;
    double ax, ay;
    bool none, slice;
  } cases[] = {{"", 0.5, 0.5, false, false},         {"xMinYMin slice", 0, 0, false, true},
               {"xminymin", 0.5, 0.5, false, false}, {"defer xMaxYMax", 1, 1, false, false},
               {" none ", 0.5, 0.5, true, false},    {"xMidYMax meet", 0.5, 1, false, false}};
  for (const Case& c : cases) {
    const AspectRatio r = parse_preserve_aspect_ratio(c.text);
    EXPECT_EQ(r.ax, c.ax) << c.text;
    EXPECT_EQ(r.ay, c.ay) << c.text;
    EXPECT_EQ(r.none, c.none) << c.text;
    EXPECT_EQ(r.slice, c.slice) << c.text;
  }
}

TEST(PatternTile, GeometryAndContentMatrix) {
  Fixture f(
      svg("<defs>"
          "<pattern id='big' width='10' height='10'><rect width='1' height='1'/></pattern>"
          "<pattern id='small' width='0.1' height='0.1' x='10%'><rect/></pattern>"
          "<pattern id='user' patternUnits='userSpaceOnUse' width='10px' height='50%'>"
          "<rect/></pattern>"
          "<pattern id='vb' patternUnits='userSpaceOnUse' width='20' height='40' "
          "viewBox='0 0 10 10'><rect/></pattern>"
          "<pattern id='slice' href='#vb' preserveAspectRatio='xMinYMin slice'/>"
          "<pattern id='none' href='#vb' preserveAspectRatio='none'/>"
          "<pattern id='badvb' href='#vb' viewBox='0 0 0 10' "
          "patternContentUnits='objectBoundingBox'/>"
          "<pattern id='own' href='#vb' width='5'><circle r='1'/></pattern>"
          "</defs>"));
  const Rect box{50, 0, 250, 100};
  PatternTile t;
  ASSERT_TRUE(pattern_tile(&f.ids, f.node("big"), box, t));
  EXPECT_DOUBLE_EQ(t.width, 2000);
  EXPECT_DOUBLE_EQ(t.height, 1000);
  ASSERT_TRUE(pattern_tile(&f.ids, f.node("small"), box, t));
  EXPECT_DOUBLE_EQ(t.width, 20);
  EXPECT_DOUBLE_EQ(t.height, 10);
  EXPECT_DOUBLE_EQ(t.placement.e, 70);  // 50 + 10 % of 200
  ASSERT_TRUE(pattern_tile(&f.ids, f.node("user"), box, t));
  EXPECT_DOUBLE_EQ(t.width, 10);
  EXPECT_DOUBLE_EQ(t.height, 50);
  ASSERT_TRUE(pattern_tile(&f.ids, f.node("vb"), box, t));
  EXPECT_DOUBLE_EQ(t.content.a, 2);
  EXPECT_DOUBLE_EQ(t.content.d, 2);
  EXPECT_DOUBLE_EQ(t.content.f, 10);
  ASSERT_TRUE(pattern_tile(&f.ids, f.node("slice"), box, t));
  EXPECT_DOUBLE_EQ(t.content.a, 4);
  EXPECT_DOUBLE_EQ(t.content.f, 0);
  ASSERT_TRUE(pattern_tile(&f.ids, f.node("none"), box, t));
  EXPECT_DOUBLE_EQ(t.content.a, 2);
  EXPECT_DOUBLE_EQ(t.content.d, 4);
  ASSERT_TRUE(pattern_tile(&f.ids, f.node("badvb"), box, t));
  EXPECT_DOUBLE_EQ(t.content.a, 200);  // viewBox ignored: bounding-box content
  ASSERT_TRUE(pattern_tile(&f.ids, f.node("own"), box, t));
  EXPECT_EQ(t.content_element, &f.node("own"));
  EXPECT_DOUBLE_EQ(t.width, 5);
  // A horizontal line's box has no height: no tile.
  EXPECT_FALSE(pattern_tile(&f.ids, f.node("big"), Rect{0, 5, 100, 5}, t));
}

TEST(PatternShader, TilesRepeatAndContentDoesNotInherit) {
  const std::string doc =
      svg("<defs><pattern id='p' patternUnits='userSpaceOnUse' width='20' height='20'>"
          "<rect width='10' height='10'/></pattern>"
          "<pattern id='t' patternUnits='userSpaceOnUse' width='20' height='20' "
          "patternTransform='translate(10 0)'><rect width='10' height='10' fill='lime'/></pattern>"
          "</defs>"
          "<g stroke='red' stroke-width='8'><rect width='100' height='50' fill='url(#p)' "
          "stroke='none'/></g>"
          "<rect y='50' width='100' height='50' fill='url(#t)'/>");
  for (int threads : {0, 3}) {
    const auto r = render(doc, 100, threads);
    EXPECT_EQ(r.at(5, 5), 0xFF000000u);  // black fill, no inherited stroke
    EXPECT_EQ(r.at(15, 5), 0u);
    EXPECT_EQ(r.at(45, 25), 0xFF000000u);
    EXPECT_EQ(r.at(11, 12), 0u);
    EXPECT_EQ(r.at(5, 65), 0u);  // moved right by 10
    EXPECT_EQ(r.at(15, 65), 0xFF00FF00u);
    EXPECT_EQ(r.stats.patterns_used, 2);
  }
}

TEST(PatternShader, ContentReferringToItsPatternStops) {
  // Directly, through a marker, a clip path's `use`, a mask and a `use`: each cycle ends, and
  // what is not cyclic still draws.
  const auto r = render(
      svg("<defs><pattern id='p' patternUnits='userSpaceOnUse' width='20' height='20'>"
          "<rect width='10' height='10' fill='blue'/><rect x='10' width='10' height='10' "
          "fill='url(#p)'/></pattern>"
          "<marker id='m' markerUnits='userSpaceOnUse'><rect width='3' height='3' fill='url(#q)'/>"
          "</marker>"
          "<pattern id='q' patternUnits='userSpaceOnUse' width='20' height='20'>"
          "<rect width='10' height='10' fill='lime'/><path d='M0 15 L10 15' stroke='black' "
          "marker-start='url(#m)'/><use href='#qr'/></pattern>"
          "<rect id='qr' x='12' y='12' width='4' height='4' fill='url(#q)'/>"
          "<mask id='k'><rect width='100' height='100' fill='url(#w)'/></mask>"
          "<pattern id='w' patternUnits='userSpaceOnUse' width='20' height='20'>"
          "<rect width='20' height='20' fill='white' mask='url(#k)'/></pattern>"
          "</defs>"
          "<rect width='40' height='40' fill='url(#p)'/>"
          "<rect x='50' width='40' height='40' fill='url(#q)'/>"
          "<rect y='50' width='40' height='40' fill='red' mask='url(#k)'/>"));
  EXPECT_EQ(r.at(5, 5), 0xFF0000FFu);
  EXPECT_EQ(r.at(15, 5), 0u);  // the cyclic part draws nothing
  EXPECT_EQ(r.at(62, 5), 0xFF00FF00u);
  EXPECT_EQ(r.at(74, 14), 0u);           // the marker and the use lead back to the pattern
  EXPECT_EQ(r.at(20, 70), 0xFFFF0000u);  // the mask's pattern content draws unmasked inside
}

TEST(PatternShader, TilesInsideTilesAreBoundedByTheInstanceBudget) {
  // Each level fills 40 rectangles with the level below: 40^8 tile contents.
  std::string defs = "<pattern id='p0' width='1' height='1'><rect width='1' height='1'/></pattern>";
  for (int i = 1; i <= 8; ++i) {
    defs += "<pattern id='p" + std::to_string(i) + "' width='1' height='1'>";
    for (int k = 0; k < 40; ++k)
      defs += "<rect width='2' height='2' fill='url(#p" + std::to_string(i - 1) + ")'/>";
    defs += "</pattern>";
  }
  const auto r = render(svg("<defs>" + defs +
                            "</defs><rect width='10' height='10' "
                            "fill='url(#p8)'/>"),
                        100, 0, 1, 20000);
  EXPECT_GE(r.stats.use_budget_exceeded, 1);
}

}  // namespace
}  // namespace svgscene
