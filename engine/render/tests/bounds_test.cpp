// Render bounds: the inherited stroke state, containers and non-rendering tags, `use` bounds,
// non-scaling strokes, geometry boxes, node paint bounds and save-layer bounds.
#include <gtest/gtest.h>

#include "render/paint_bounds.h"
#include "render/render_bounds.h"
#include "render/tests/paint_test_util.h"

namespace svgscene {
namespace {

using paint_test::Fixture;
using paint_test::svg;

Node element(const std::string& text) {
  Document d = parse(svg(text));
  for (Node& c : d.root.children)
    if (c.is_element())
      for (Node& k : c.children)
        if (k.is_element()) return k;
  return Node{};
}

TEST(StrokeState, WidthsUnitsAndMarkers) {
  const StrokeState parent{true, 3, 4, false};
  struct Case {
    const char* attrs;
    double width;
  } cases[] = {{"stroke-width='2em'", 16},      {"stroke-width='2px'", 2}, {"stroke-width='2'", 2},
               {"stroke-width='2.'", 2},        {"stroke-width=''", 24},   {"stroke-width='-1'", 3},
               {"style='stroke-width:5mm'", 40}};
  for (const Case& c : cases) {
    const Node n = element(std::string("<rect ") + c.attrs + "/>");
    EXPECT_DOUBLE_EQ(strokeStateFor(parent, n).width, c.width) << c.attrs;
  }
  EXPECT_DOUBLE_EQ(strokeStateFor(parent, element("<rect stroke-miterlimit='0.5'/>")).miter_limit,
                   1);
  EXPECT_FALSE(strokeStateFor(parent, element("<rect stroke='none'/>")).has_stroke);
  EXPECT_TRUE(strokeStateFor(parent, element("<rect stroke='inherit'/>")).has_stroke);
  EXPECT_FALSE(strokeStateFor(parent, element("<rect marker-mid='none'/>")).has_markers);
  EXPECT_TRUE(strokeStateFor(parent, element("<rect style='marker-mid:url(#m)'/>")).has_markers);
}

TEST(BoundsHelpers, TagsAndNonScalingStroke) {
  EXPECT_TRUE(isNonRenderingTag("metadata"));
  EXPECT_TRUE(isNonRenderingTag("flowroot"));
  EXPECT_FALSE(isNonRenderingTag("foo"));
  EXPECT_TRUE(isBoundsContainer(element("<foo/>"), "foo"));
  EXPECT_FALSE(isBoundsContainer(element("<metadata/>"), "metadata"));
  EXPECT_FALSE(isBoundsContainer(element("<rect/>"), "rect"));
  EXPECT_TRUE(hasNonScalingStroke(element("<path vector-effect='NON-SCALING-STROKE'/>")));
  EXPECT_TRUE(hasNonScalingStroke(element("<path style='vector-effect: non-scaling-stroke'/>")));
  EXPECT_FALSE(hasNonScalingStroke(element("<path/>")));
}

TEST(PaintBounds, ShapesGroupsAndCompositing) {
  Fixture f(
      svg("<rect id='r' width='10' height='10' stroke='black' stroke-width='2'/>"
          "<rect id='out' width='10' height='10' stroke='black' stroke-width='2' "
          "stroke-miterlimit='1' data-fnwa-stroke-align='outside'/>"
          "<g id='g'><rect width='10' height='10'/><rect transform='translate(100 0)' width='10' "
          "height='10'/></g>"
          "<g id='dst'><rect width='1' height='1' data-fnwa-blend='dst-in'/></g>"
          "<g id='mul'><rect width='1' height='1' style='mix-blend-mode:multiply'/></g>"
          "<svg id='nowidth'/><rect id='hidden' width='5' height='5' display='none'/>"
          "<path id='mk' d='M0 0 L5 5' marker-end='url(#m)'/>"
          "<metadata id='meta'><rect width='5' height='5'/></metadata>"
          "<rect id='clipped' width='50' height='50' clip-path='url(#c)'/>"
          "<clipPath id='c'><rect x='40' y='40' width='100' height='100'/></clipPath>"
          "<g id='cg' clip-path='url(#c)'><rect width='1' height='1'/></g>"
          "<rect id='filtered' x='10' y='10' width='20' height='10' filter='url(#f)'/>"
          "<filter id='f'><feGaussianBlur stdDeviation='1'/></filter>"));
  const StrokeState none;
  auto b = [&](const char* id) { return node_paint_bounds(f.ctx, f.node(id), none, 0); };
  BoundsResult r = b("r");
  EXPECT_TRUE(r.bounded);
  EXPECT_DOUBLE_EQ(r.rect.x0, -4);
  EXPECT_DOUBLE_EQ(r.rect.y1, 14);
  r = b("out");
  EXPECT_DOUBLE_EQ(r.rect.x0, -2);
  r = b("g");
  EXPECT_DOUBLE_EQ(r.rect.x1, 110);
  EXPECT_FALSE(b("dst").bounded);
  EXPECT_TRUE(b("mul").bounded);
  EXPECT_FALSE(b("nowidth").bounded);
  EXPECT_TRUE(b("hidden").rect.empty());
  EXPECT_TRUE(b("hidden").bounded);
  EXPECT_FALSE(b("mk").bounded);
  EXPECT_TRUE(b("meta").rect.empty());
  r = b("clipped");
  EXPECT_DOUBLE_EQ(r.rect.x0, 40);
  EXPECT_DOUBLE_EQ(r.rect.x1, 50);
  r = b("cg");
  EXPECT_DOUBLE_EQ(r.rect.x1, 140);  // a group takes the clip's reach
  r = b("filtered");
  EXPECT_DOUBLE_EQ(r.rect.x0, 8);
  EXPECT_DOUBLE_EQ(r.rect.y1, 21);
  Rect out;
  ASSERT_NE(layerBounds(f.ctx, f.node("g"), ComputedStyle{}, out), nullptr);
  EXPECT_DOUBLE_EQ(out.x0, -1);
  EXPECT_DOUBLE_EQ(out.x1, 111);
  EXPECT_EQ(layerBounds(f.ctx, f.node("dst"), ComputedStyle{}, out), nullptr);
}

TEST(PaintBounds, UsesAndTheCache) {
  std::string chain = "<rect id='u0' width='5' height='5'/>";
  for (int i = 1; i <= 10; ++i)
    chain += "<use id='u" + std::to_string(i) + "' href='#u" + std::to_string(i - 1) + "'/>";
  Fixture f(svg("<defs>" + chain +
                "<symbol id='s' width='100' height='50'><rect width='500' height='500'/></symbol>"
                "<symbol id='v' overflow='visible' viewBox='0 0 10 10'><rect width='10' "
                "height='5'/></symbol></defs>"
                "<use id='missing' href='#nothing'/><use id='sym' href='#s' x='3' y='4'/>"
                "<use id='vis' href='#v' width='20' height='20'/>"
                "<use id='moved' href='#u0' x='10'/>"));
  const StrokeState none;
  auto b = [&](const char* id, int depth = 0) {
    return node_paint_bounds(f.ctx, f.node(id), none, depth);
  };
  EXPECT_FALSE(b("u10").bounded);  // the innermost use is nine levels deep
  EXPECT_TRUE(b("u9").bounded);
  EXPECT_TRUE(b("missing").bounded);
  EXPECT_TRUE(b("missing").rect.empty());
  BoundsResult r = b("sym");
  EXPECT_DOUBLE_EQ(r.rect.x0, 3);
  EXPECT_DOUBLE_EQ(r.rect.x1, 103);
  EXPECT_DOUBLE_EQ(r.rect.y1, 54);
  r = b("vis");
  EXPECT_DOUBLE_EQ(r.rect.x1, 20);
  EXPECT_DOUBLE_EQ(r.rect.y1, 10);
  r = b("moved");
  EXPECT_DOUBLE_EQ(r.rect.x0, 10);

  // Top-level answers are kept by node id; answers inside `use` expansions are not.
  std::unordered_map<std::uint64_t, BoundsResult> table;
  f.ctx.paint_bounds = &table;
  const_cast<Node&>(f.node("moved")).nid = 5;
  const_cast<Node&>(f.node("u0")).nid = 6;
  b("moved");
  EXPECT_EQ(table.count(5), 1u);
  EXPECT_EQ(table.count(6), 0u);
  table[5] = BoundsResult{Rect{0, 0, 1, 1}, true};
  EXPECT_DOUBLE_EQ(b("moved").rect.x1, 1);
  EXPECT_DOUBLE_EQ(b("moved", 3).rect.x1, 15);  // deeper: computed again
}

TEST(PaintBounds, GeometryBoxes) {
  Fixture f(
      svg("<image id='i' x='2' y='3' width='10' height='20'/><image id='z'/>"
          "<circle id='c' cx='5' cy='5' r='5'/>"));
  GeometryBounds g = geometryBoundsLocal(f.ctx, f.node("i"));
  EXPECT_TRUE(g.valid);
  EXPECT_DOUBLE_EQ(g.box.y1, 23);
  g = geometryBoundsLocal(f.ctx, f.node("z"));
  EXPECT_TRUE(g.valid);
  EXPECT_TRUE(g.box.empty());
  g = geometryBoundsLocal(f.ctx, f.node("c"));
  EXPECT_DOUBLE_EQ(g.box.x1, 10);
  EXPECT_TRUE(mapped_bounds(Rect{}, Mat3{2, 0, 0, 2, 0, 0}).empty());
}

}  // namespace
}  // namespace svgscene
