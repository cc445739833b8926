#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/path_ops/offset_path.h"
#include "geometry/path_ops/outline_stroke.h"
#include "path_ops_fixture.h"
#include "scene/path_data.h"

namespace svgscene {
namespace {

using OutlineTest = PathOpsFixture;
using OffsetTest = PathOpsFixture;

std::vector<Point> square() { return {{0, 0}, {10, 0}, {10, 10}, {0, 10}}; }

void expect_points(const std::vector<Point>& got, const std::vector<Point>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST(PolylineHelpers, OffsetAndSimplify) {
  expect_points(offset_polyline(square(), true, 1), {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
  const std::vector<Point> forward = square();
  const std::vector<Point> reversed(forward.rbegin(), forward.rend());
  expect_points(offset_polyline(reversed, true, 1), {{-1, 11}, {11, 11}, {11, -1}, {-1, -1}});
  expect_points(offset_polyline(square(), true, -1), {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
  // A turn sharper than the miter cut-off keeps the incoming normal.
  const std::vector<Point> sharp = offset_polyline({{0, 0}, {10, 0}, {0, 1}}, false, 1);
  EXPECT_NEAR(sharp[1].x, 10, 1e-9);
  EXPECT_NEAR(sharp[1].y, -1, 1e-9);
  expect_points(offset_polyline({{0, 0}, {5, 0}, {5, 0}, {10, 0}}, false, 1),
                {{0, -1}, {5, -1}, {5, -1}, {10, -1}});
  expect_points(offset_polyline({{3, 4}}, false, 1), {{3, 4}});

  EXPECT_EQ(simplified_polyline_d(offset_polyline(square(), true, 1), true),
            "M-1,-1L11,-1L11,11L-1,11Z");
  EXPECT_EQ(simplified_polyline_d({{0, 0}, {5, 0.5}, {10, 0}}, false), "M0,0L10,0");
  EXPECT_EQ(simplified_polyline_d({{0, 0}, {5, 1}, {10, 0}}, false), "M0,0L5,1L10,0");
  EXPECT_EQ(simplified_polyline_d({{0, 0}}, true), "");
  EXPECT_EQ(format_point3({10.5, 1.23456}), "10.5,1.235");
  EXPECT_EQ(format_point3({2.0, -0.0001}), "2,0");
}

TEST(PolylineHelpers, ContourOutlines) {
  const std::vector<Point> line{{0, 0}, {10, 0}};
  EXPECT_EQ(contour_outline_d(line, false, "butt", 1), "M0,-1L10,-1L10,1L0,1Z");
  EXPECT_EQ(contour_outline_d(line, false, "round", 1),
            "M0,-1L10,-1A1,1 0 0,1 10,1L0,1A1,1 0 0,1 0,-1Z");
  EXPECT_EQ(contour_outline_d(line, false, "square", 1),
            "M0,-1L10,-1L11,-1L11,1L10,1L0,1L-1,1L-1,-1Z");
  EXPECT_EQ(contour_outline_d({{0, 0}, {10, 0}, {10, 10}}, true, "butt", 1),
            "M-2.414,-1L11,-1L11,12.414ZM2.414,1L9,1L9,7.586Z");
}

TEST_F(OutlineTest, PolylineBecomesFillAndOutlineGroup) {
  load(
      "<polyline id='p' points='0,0 10,0' stroke='#FF0000' stroke-width='2'/>"
      "<line id='l' x2='10' stroke='red' stroke-width='2' opacity='0.5'/>");
  const SelectionEditResult r = outline_stroke(*scene_, {nid("l"), nid("p")}, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 2);
  const Node& group = svg().children[0];
  EXPECT_EQ(group.tag, "g");
  EXPECT_EQ(group.nid, r.ids[0]);
  ASSERT_EQ(group.children.size(), 2u);
  EXPECT_EQ(group.children[0].attr("fill"), "rgb(0, 0, 0)");
  EXPECT_EQ(group.children[0].attr("stroke"), "none");
  const Node& outline = group.children[1];
  EXPECT_EQ(outline.attr("d"), "M0,-1L10,-1L10,1L0,1Z");
  EXPECT_EQ(outline.attr("fill"), "rgb(255, 0, 0)");
  EXPECT_EQ(outline.attr("fill-rule"), "evenodd");
  // The line has no fill path: its outline alone takes its id and opacity.
  const Node& line = svg().children[1];
  EXPECT_EQ(line.tag, "path");
  EXPECT_EQ(line.attr("id"), "l");
  EXPECT_EQ(line.attr("opacity"), "0.5");
  EXPECT_EQ(scene_->selection, r.ids);
  expect_undo_restores();
}

TEST_F(OutlineTest, IneligibleShapesStayAndLeaveNoStep) {
  load(
      "<rect id='r' rx='4' width='10' height='10' stroke='red'/>"
      "<circle id='c' r='4' stroke='red'/><path id='q' d='M0 0C1 1 2 2 3 3' stroke='red'/>"
      "<path id='u' d='M0 0L9 0' stroke='url(#g)'/><path id='z' d='M0 0L9 0' stroke='red' "
      "stroke-width='0px'/><g stroke='red'><path id='i' d='M0 0L9 0'/></g>");
  const SelectionEditResult r = outline_stroke(
      *scene_, {nid("r"), nid("c"), nid("q"), nid("u"), nid("z"), nid("i"), 999999}, ids());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.unchanged, 7);
  EXPECT_TRUE(r.ids.empty());
  EXPECT_FALSE(scene_->history.can_undo());
  EXPECT_TRUE(unchanged());
  EXPECT_FALSE(outline_stroke(*scene_, {nid("i")}, IdSource()).ok);
}

TEST_F(OutlineTest, InlineStrokeWinsAndTransformIsKept) {
  load(
      "<path id='p' d='M0 0L10 0' style='stroke: #0F0' stroke='none' fill='none' "
      "transform='scale(2)' stroke-width='2'/>");
  ASSERT_TRUE(outline_eligible(node(nid("p"))));
  const SelectionEditResult r = outline_stroke(*scene_, {nid("p")}, ids());
  ASSERT_TRUE(r.ok);
  const Node& outline = node(r.ids.front());
  EXPECT_EQ(outline.attr("fill"), "rgb(0, 255, 0)");
  // Outlined in the shape's own units and drawn through its transform, as the stroke was.
  EXPECT_EQ(outline.attr("d"), "M0,-1L10,-1L10,1L0,1Z");
  EXPECT_EQ(outline.attr("transform"), "scale(2)");
}

TEST_F(OutlineTest, DashedStrokeOutlinesEachDash) {
  struct Case {
    const char* dash;
    std::size_t rings;
  };
  const Case cases[] = {
      {"stroke-dasharray='2 3'", 4},  // dashes at 0, 5, 10, 15 on a 20 long line
      {"style='stroke-dasharray: 2,3' stroke-dashoffset='5'", 4},
      {"stroke-dasharray='2'", 5},  // odd list repeated: 2 on, 2 off
      {"stroke-dasharray='none'", 1},
      {"stroke-dasharray='2 -1'", 1},  // a negative length makes the stroke solid
      {"stroke-dasharray='0 0'", 1},
      {"stroke-dasharray='10%'", 1},
  };
  for (const Case& c : cases) {
    load(std::string("<path id='p' d='M0 0L20 0' stroke='red' fill='none' ") + c.dash + "/>");
    const SelectionEditResult r = outline_stroke(*scene_, {nid("p")}, ids());
    ASSERT_TRUE(r.ok) << c.dash;
    const std::string d = node(r.ids.front()).attr("d");
    std::size_t rings = 0;
    for (char ch : d) rings += ch == 'M';
    EXPECT_EQ(rings, c.rings) << c.dash << " " << d;
  }
}

// A zigzag turning back sharply keeps its whole stroke under the even-odd rule: no holes where
// the band would twist.
TEST_F(OutlineTest, SharpTurnsLeaveNoHoles) {
  load("<polyline id='z' points='0,0 2,12 4,0 6,12' fill='none' stroke='red' stroke-width='2'/>");
  const SelectionEditResult r = outline_stroke(*scene_, {nid("z")}, ids());
  ASSERT_TRUE(r.ok);
  const PathData d = parse_path_d(node(r.ids.front()).attr("d"));
  for (const Point p : {Point{1, 6}, Point{3, 6}, Point{5, 6}, Point{2, 11.5}, Point{4, 0.5},
                        Point{1.4, 8.5}, Point{2.6, 8.5}})
    EXPECT_TRUE(d.contains(p, true)) << p.x << "," << p.y;
  EXPECT_FALSE(d.contains({2, 4}, true));
}

TEST_F(OffsetTest, RectGrowsWithRoundJoin) {
  load(
      "<rect id='r' x='10' y='10' width='20' height='10' fill='red' stroke='blue' "
      "transform='translate(5,0)' class='k'/>");
  const OffsetResult r = offset_selection(*scene_, {nid("r")}, "round", ids(), {}, 5);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 1);
  const Node& p = svg().children[1];
  EXPECT_EQ(p.nid, r.created.front());
  EXPECT_EQ(p.attr("fill-rule"), "evenodd");
  EXPECT_EQ(p.attr("fill"), "red");
  EXPECT_EQ(p.attr("stroke"), "blue");
  EXPECT_EQ(p.attr("stroke-linejoin"), "round");
  EXPECT_EQ(p.attr("id"), "n1");
  EXPECT_EQ(p.find("transform"), nullptr);
  EXPECT_EQ(p.find("class"), nullptr);
  const Rect box = parse_path_d(p.attr("d")).bbox();
  EXPECT_NEAR(box.x0, 10, 0.2);
  EXPECT_NEAR(box.x1, 40, 0.2);
  EXPECT_NEAR(box.y0, 5, 0.2);
  EXPECT_NEAR(box.y1, 25, 0.2);
  EXPECT_EQ(scene_->selection, r.created);
  expect_undo_restores();
}

TEST_F(OffsetTest, RefusalsAndSkips) {
  load("<rect id='r' width='20' height='20'/><circle id='c' r='3'/>");
  EXPECT_FALSE(offset_selection(*scene_, {nid("r")}, "miter", ids(), {}, 0).ok);
  EXPECT_FALSE(offset_selection(*scene_, {nid("r")}, "miter", IdSource(), {}, 2).ok);
  const OffsetResult c = offset_selection(*scene_, {nid("c")}, "miter", ids(), {}, -5);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.skipped, 1);
  EXPECT_FALSE(scene_->history.can_undo());
  const OffsetResult arcs = offset_selection(*scene_, {nid("r")}, "arcs", ids(), {}, -5);
  ASSERT_TRUE(arcs.ok);
  EXPECT_EQ(node(arcs.created.front()).find("stroke-linejoin"), nullptr);
}

TEST_F(OffsetTest, GroupsOnceAndTextThroughTheOutliner) {
  load(
      "<g id='g'><rect id='a' width='10' height='10'/><rect id='b' x='20' width='10' "
      "height='10'/></g><text id='t'>A</text>");
  const TextOutliner outliner = [](const Node&) {
    return std::vector<std::string>{"M0 0H10V10H0Z", "", "M20 0H30V10H20Z"};
  };
  EXPECT_FALSE(can_offset_path(*scene_, {nid("t")}, false));
  EXPECT_TRUE(can_offset_path(*scene_, {nid("t")}, true));
  const OffsetResult r =
      offset_selection(*scene_, {nid("a"), nid("g"), nid("t")}, "miter", ids(), outliner, 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 3);
  const Node& g = node(nid("g"));
  ASSERT_EQ(g.children.size(), 4u);
  EXPECT_EQ(g.children[1].nid, r.created[0]);
  EXPECT_EQ(g.children[3].nid, r.created[1]);
  EXPECT_EQ(svg().children.back().nid, r.created[2]);
  const OffsetResult no_text = offset_selection(*scene_, {nid("t")}, "miter", ids(), {}, 1);
  EXPECT_FALSE(no_text.ok);
}

// A ring with its rule declared inline offsets its hole as drawn (the hole grows outward into
// the hole's own inner ring) rather than as a filled square.
TEST_F(OffsetTest, InlineFillRuleIsRead) {
  for (const char* rule : {"fill-rule=' EvenOdd '", "style='fill-rule:evenodd'"}) {
    load(std::string("<path id='p' d='M0 0H40V40H0Z M10 10H30V30H10Z' ") + rule + "/>");
    const OffsetResult r = offset_selection(*scene_, {nid("p")}, "miter", ids(), {}, 2);
    ASSERT_TRUE(r.ok);
    const std::string d = node(r.created.front()).attr("d");
    std::size_t rings = 0;
    for (char ch : d) rings += ch == 'M';
    EXPECT_EQ(rings, 2u) << rule << " " << d;
  }
}

TEST_F(OffsetTest, StraightOffsetPath) {
  load(
      "<polygon id='p' points='0,0 10,0 10,10 0,10' stroke-linejoin='bevel' "
      "transform='translate(1,1)'/><circle id='c' r='4'/>");
  const OffsetResult r = offset_path(*scene_, {nid("p"), nid("c")}, 1, "round", ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 1);
  const Node& p = node(r.created.front());
  EXPECT_EQ(p.attr("d"), "M0,0L12,0L12,12L0,12Z");
  EXPECT_EQ(p.attr("stroke-linejoin"), "round");
  EXPECT_FALSE(offset_path(*scene_, {nid("c")}, 1, "round", ids()).ok);
}

}  // namespace
}  // namespace svgscene
