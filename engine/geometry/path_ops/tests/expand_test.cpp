#include "geometry/path_ops/expand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/path_ops/offset_path.h"
#include "geometry/path_ops/selection_effects.h"
#include "path_ops_fixture.h"
#include "scene/path_data.h"

namespace svgscene {
namespace {

using ExpandTest = PathOpsFixture;

std::size_t rings(const std::string& d) {
  std::size_t n = 0;
  for (char c : d) n += c == 'M';
  return n;
}

TEST_F(ExpandTest, ShapeBecomesPathWithoutOutlining) {
  load(
      "<rect id='r' width='10' height='10' fill='red' stroke='blue' opacity='0.5' "
      "transform='rotate(10)'/>");
  const ExpandResult r = expand_selection(*scene_, {nid("r")}, ids(), false, {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 1);
  const Node& p = svg().children[0];
  EXPECT_EQ(p.nid, r.ids[0]);
  EXPECT_EQ(p.tag, "path");
  EXPECT_EQ(p.attr("id"), "r");
  EXPECT_EQ(p.attr("stroke"), "blue");
  EXPECT_EQ(p.attr("opacity"), "0.5");
  EXPECT_EQ(p.attr("transform"), "rotate(10)");
  EXPECT_EQ(p.find("width"), nullptr);
  EXPECT_EQ(scene_->selection, r.ids);
  expect_undo_restores();
}

TEST_F(ExpandTest, FilledCircleBecomesFillAndOutlineGroup) {
  load(
      "<circle id='c' cx='20' cy='20' r='10' fill='green' stroke='red' stroke-width='4' "
      "opacity='0.7' clip-path='url(#k)'/>");
  const ExpandResult r = expand_selection(*scene_, {nid("c")}, ids(), true, {});
  ASSERT_TRUE(r.ok);
  const Node& g = svg().children[0];
  EXPECT_EQ(g.tag, "g");
  EXPECT_EQ(g.find("id"), nullptr);
  EXPECT_EQ(g.attr("opacity"), "0.7");
  EXPECT_EQ(g.attr("fill"), "green");
  EXPECT_EQ(g.find("clip-path"), nullptr);
  ASSERT_EQ(g.children.size(), 2u);
  const Node& fill = g.children[0];
  EXPECT_EQ(fill.attr("stroke"), "none");
  EXPECT_EQ(fill.find("stroke-width"), nullptr);
  EXPECT_EQ(fill.find("opacity"), nullptr);
  EXPECT_EQ(fill.attr("clip-path"), "url(#k)");
  const Node& outline = g.children[1];
  EXPECT_EQ(outline.attr("fill"), "red");
  EXPECT_EQ(outline.attr("fill-rule"), "evenodd");
  EXPECT_EQ(outline.find("clip-path"), nullptr);
  EXPECT_EQ(rings(outline.attr("d")), 2u);
  const Rect box = parse_path_d(outline.attr("d")).bbox();
  // The rings are simplified within 0.6 of the offset polygon.
  EXPECT_NEAR(box.x0, 8, 0.6);
  EXPECT_NEAR(box.x1, 32, 0.6);
  expect_undo_restores();
}

TEST_F(ExpandTest, StrokeVariants) {
  struct Case {
    const char* shape;
    const char* tag;     // what replaces it
    const char* stroke;  // the replacement's stroke attribute ("" when absent)
  };
  const Case cases[] = {
      // Unfilled: the outline alone, with the shape's id and opacity.
      {"<polyline id='s' points='0,0 10,0 10,10' fill='none' stroke='red' opacity='0.4'/>", "path",
       "none"},
      // Gradient strokes and zero widths are kept as strokes.
      {"<rect id='s' width='9' height='9' stroke='url(#g)'/>", "path", "url(#g)"},
      {"<rect id='s' width='9' height='9' stroke='red' stroke-width='0'/>", "path", "red"},
  };
  for (const Case& c : cases) {
    load(c.shape);
    const ExpandResult r = expand_selection(*scene_, {nid("s")}, ids(), true, {});
    ASSERT_TRUE(r.ok) << c.shape;
    const Node& n = svg().children[0];
    EXPECT_EQ(n.tag, c.tag) << c.shape;
    EXPECT_EQ(n.attr("stroke"), c.stroke) << c.shape;
    EXPECT_EQ(n.attr("id"), "s") << c.shape;
  }
  EXPECT_EQ(svg().children[0].attr("fill"), "");
  load("<polyline id='s' points='0,0 10,0' fill='none' stroke='red' opacity='0.4'/>");
  ASSERT_TRUE(expand_selection(*scene_, {nid("s")}, ids(), true, {}).ok);
  EXPECT_EQ(svg().children[0].attr("opacity"), "0.4");
  EXPECT_EQ(svg().children[0].attr("fill"), "red");
}

TEST_F(ExpandTest, StyleStrokeDeclarationsLeaveTheFillCopy) {
  load("<rect id='r' width='10' height='10' style='fill:red; stroke:blue;\n stroke-width:3;;'/>");
  const ExpandResult r = expand_selection(*scene_, {nid("r")}, ids(), true, {});
  ASSERT_TRUE(r.ok);
  const Node& g = svg().children[0];
  ASSERT_EQ(g.children.size(), 2u);
  EXPECT_EQ(g.children[0].attr("style"), "fill:red");
  EXPECT_EQ(g.children[1].attr("fill"), "blue");
}

TEST_F(ExpandTest, TransformedShapeKeepsItsStrokeWidth) {
  load(
      "<path id='p' d='M0 0L10 0' fill='none' stroke='red' stroke-width='2' "
      "transform='scale(2)'/>");
  const ExpandResult r = expand_selection(*scene_, {nid("p")}, ids(), true, {});
  ASSERT_TRUE(r.ok);
  const Node& outline = svg().children[0];
  EXPECT_EQ(outline.attr("d"), "M0,-1L10,-1L10,1L0,1Z");
  EXPECT_EQ(outline.attr("transform"), "scale(2)");
}

TEST_F(ExpandTest, DashedStrokeIsDashedAndCurvesAreFlattened) {
  load("<circle id='c' r='10' fill='none' stroke='red' stroke-dasharray='5 5'/>");
  const ExpandResult r = expand_selection(*scene_, {nid("c")}, ids(), true, {});
  ASSERT_TRUE(r.ok);
  // About 62.8 units of circumference in 10-unit periods: six or seven dashes.
  const std::size_t n = rings(svg().children[0].attr("d"));
  EXPECT_GE(n, 6u);
  EXPECT_LE(n, 7u);
}

TEST_F(ExpandTest, BlendsTextsAndUntouchedElements) {
  load(
      "<g id='b' data-fnwa-blendobj='1' data-fnwa-blendobj-steps='2'>"
      "<rect id='r1' width='4' height='4' data-fnwa-blendobj-start='1'/>"
      "<rect id='r2' x='9' width='4' height='4' data-fnwa-blendobj-step='1'/></g>"
      "<text id='t'>Hi</text><image id='i' width='4' height='4'/><use id='u' href='#r1'/>");
  std::vector<std::uint64_t> seen;
  const ExpandTextOutliner outliner = [&](Transaction&, const std::vector<std::uint64_t>& texts) {
    seen = texts;
    return std::vector<std::uint64_t>{4242};
  };
  const ExpandResult r = expand_selection(
      *scene_, {nid("t"), nid("b"), nid("r1"), nid("i"), nid("u")}, ids(), false, outliner);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.ids.size(), 3u);
  EXPECT_EQ(r.ids.back(), 4242u);
  EXPECT_EQ(seen, std::vector<std::uint64_t>{nid("t")});
  const Node& b = node(nid("b"));
  EXPECT_EQ(b.find("data-fnwa-blendobj"), nullptr);
  EXPECT_EQ(b.find("data-fnwa-blendobj-steps"), nullptr);
  ASSERT_EQ(b.children.size(), 2u);
  for (const Node& c : b.children) {
    EXPECT_EQ(c.tag, "path");
    EXPECT_EQ(c.find("data-fnwa-blendobj-step"), nullptr);
    EXPECT_EQ(c.find("data-fnwa-blendobj-start"), nullptr);
  }
  EXPECT_EQ(node(nid("i")).tag, "image");
  EXPECT_EQ(node(nid("u")).tag, "use");

  load("<text id='t'>Hi</text><image id='i' width='4' height='4'/>");
  EXPECT_FALSE(expand_selection(*scene_, {nid("t"), nid("i")}, ids(), true, {}).ok);
  EXPECT_FALSE(expand_selection(*scene_, {nid("t")}, IdSource(), true, outliner).ok);
  EXPECT_FALSE(scene_->history.can_undo());
}

// The collectors walk with explicit stacks: a deep nest of groups does not overflow.
TEST_F(ExpandTest, DeepGroupsAreWalked) {
  std::string doc = "<g id='top'>";
  for (int i = 0; i < 100000; ++i) doc += "<g>";
  doc += "<rect id='r' width='4' height='4' stroke='red'/>";
  for (int i = 0; i < 100000; ++i) doc += "</g>";
  load(doc + "</g>");
  const std::uint64_t top = nid("top");
  EXPECT_EQ(collect_shape_targets(*scene_, {top}), std::vector<std::uint64_t>{nid("r")});
  EXPECT_TRUE(can_offset_path(*scene_, {top}, false));
  const ExpandResult r = expand_selection(*scene_, {top}, ids(), true, {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 1);
}

}  // namespace
}  // namespace svgscene
