#include "geometry/path_ops/selection_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/corners/live_corner_edits.h"
#include "path_ops_fixture.h"
#include "scene/path_data.h"

namespace svgscene {
namespace {

using SelectionEffectsTest = PathOpsFixture;

TEST_F(SelectionEffectsTest, RoughenReplacesShapesAndRewritesPaths) {
  load(
      "<g><rect id='r' x='0' y='0' width='50' height='40' fill='red' stroke='blue' "
      "transform='translate(5,5)'/><path id='p' d='M0 0L40 0L40 40Z' data-fnwa-corners='x' "
      "data-fnwa-corner-src='M0 0L40 0L40 40Z'/></g>");
  const std::uint64_t p = nid("p");
  const SelectionEditResult r = roughen_selection(*scene_, {p, nid("r")}, 5, 2, 7, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 2);
  ASSERT_EQ(r.ids.size(), 2u);
  const Node& g = svg().children.front();
  const Node& path = g.children[0];
  EXPECT_EQ(path.tag, "path");
  EXPECT_EQ(path.nid, r.ids[0]);
  EXPECT_EQ(path.attr("id"), "r");
  EXPECT_EQ(path.attr("fill"), "red");
  EXPECT_EQ(path.attr("transform"), "translate(5,5)");
  for (const char* a : {"x", "y", "width", "height"}) EXPECT_EQ(path.find(a), nullptr) << a;
  EXPECT_EQ(r.ids[1], p);
  EXPECT_EQ(node(p).find("data-fnwa-corners"), nullptr);
  EXPECT_NE(node(p).attr("d"), "M0 0L40 0L40 40Z");
  EXPECT_EQ(scene_->selection, r.ids);
  expect_undo_restores();
}

TEST_F(SelectionEffectsTest, PathSelectedWithItsGroupIsProcessedOnce) {
  load("<g id='g'><path id='p' d='M0 0L40 0L40 40Z'/></g>");
  const SelectionEditResult r = roughen_selection(*scene_, {nid("g"), nid("p")}, 5, 2, 1, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 1);
  EXPECT_EQ(r.ids, std::vector<std::uint64_t>{nid("p")});

  load("<g id='g'><rect id='r' width='20' height='20'/></g>");
  const SelectionEditResult h =
      hatch_selection(*scene_, {nid("r"), nid("g")}, 0, 2, 1, "red", ids());
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.ids.size(), 1u);
  EXPECT_EQ(svg().children.front().children.size(), 2u);
}

TEST_F(SelectionEffectsTest, PreviewKeepsHiddenShapeAndSelection) {
  load("<circle id='c' cx='20' cy='20' r='10'/>");
  scene_->selection = {nid("c")};
  const std::vector<std::uint64_t> selection = scene_->selection;
  Transaction tx = scene_->begin("Distort", true);
  const SelectionEditResult r = roughen_selection_in_tx(*scene_, tx, {nid("c")}, 4, 2, 3, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(svg().children[0].tag, "path");
  EXPECT_EQ(svg().children[1].attr("display"), "none");
  scene_->commit(tx);
  EXPECT_EQ(scene_->selection, selection);
}

TEST_F(SelectionEffectsTest, GroupsAreEnteredAndTextIgnored) {
  load(
      "<g id='g'><text id='t'>x</text><rect id='r' width='10' height='10'/>"
      "<g><ellipse id='e' cx='5' cy='5' rx='4' ry='2'/></g></g>");
  EXPECT_EQ(collect_shape_targets(*scene_, {nid("g")}),
            (std::vector<std::uint64_t>{nid("r"), nid("e")}));
  EXPECT_FALSE(roughen_selection(*scene_, {nid("t")}, 5, 2, 1, ids()).ok);
  EXPECT_FALSE(scene_->history.can_undo());
}

TEST_F(SelectionEffectsTest, TrimRefusesEmptyRangesAndKeepsTheMiddle) {
  load(
      "<line id='l' x1='0' y1='0' x2='100' y2='0' stroke='black'/>"
      "<path id='p' d='M0 0L100 0'/>");
  EXPECT_FALSE(trim_selection(*scene_, {nid("p")}, 0, 1, false, ids()).ok);
  EXPECT_FALSE(trim_selection(*scene_, {nid("p")}, 0.5, 0.5, false, ids()).ok);
  EXPECT_FALSE(trim_selection(*scene_, {nid("p")}, 0, 1, true, ids()).ok);
  EXPECT_FALSE(scene_->history.can_undo());
  const SelectionEditResult r = trim_selection(*scene_, {nid("p")}, 0.25, 0.75, false, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(node(nid("p")).attr("d"), "M 25 0 L 75 0");
}

TEST_F(SelectionEffectsTest, HatchStrokeColour) {
  struct Case {
    const char* colour;
    const char* shape_paint;
    const char* expected;
  };
  const Case cases[] = {
      {"", "stroke='none' fill='#00ff00'", "#00ff00"},
      {"  None ", "stroke='none' fill='#00ff00'", "#00ff00"},
      {"TRANSPARENT", "stroke='none' fill='#00ff00'", "#00ff00"},
      {"", "stroke='none' fill='none'", "#000000"},
      {"#FF0000", "stroke='blue'", "#FF0000"},
  };
  for (const Case& c : cases) {
    load(std::string("<rect id='r' width='20' height='20' ") + c.shape_paint + "/>");
    const SelectionEditResult r = hatch_selection(*scene_, {nid("r")}, 45, 2, 1.5, c.colour, ids());
    ASSERT_TRUE(r.ok) << c.colour;
    const Node& hatch = svg().children[1];
    EXPECT_EQ(hatch.nid, r.ids.front());
    EXPECT_EQ(hatch.attr("stroke"), c.expected) << c.colour;
    EXPECT_EQ(hatch.attr("stroke-width"), "1.5");
    EXPECT_EQ(hatch.attr("fill"), "none");
    EXPECT_EQ(hatch.attr("style"), "pointer-events:inherit");
    EXPECT_EQ(svg().children[0].attr("width"), "20");
    expect_undo_restores();
  }
  load("<rect id='r' width='20' height='20'/>");
  EXPECT_FALSE(hatch_selection(*scene_, {nid("r")}, 0, 2, 0, "red", ids()).ok);
  EXPECT_FALSE(hatch_selection(*scene_, {nid("r")}, 0, 2, 1, "red", IdSource()).ok);
  EXPECT_FALSE(scene_->history.can_undo());
}

// A ring whose contours run the same way shows its hole under even-odd, whether the rule is an
// attribute or an inline declaration; the hatch follows what is drawn.
TEST_F(SelectionEffectsTest, HatchLeavesTheHoleOfAnEvenOddRing) {
  const std::string ring = "d='M0 0H40V40H0Z M10 10H30V30H10Z'";
  for (const std::string rule : {"fill-rule='evenodd'", "style='fill-rule: evenodd'",
                                 "fill-rule='evenodd' style='fill-rule:nonzero'"}) {
    load("<path id='p' " + ring + " " + rule + "/>");
    const SelectionEditResult r = hatch_selection(*scene_, {nid("p")}, 90, 1, 1, "red", ids());
    ASSERT_TRUE(r.ok);
    const Node& hatch = node(r.ids.front());
    // Vertical lines every unit: one crosses the hole's middle only when the hole is filled.
    const PathData d = parse_path_d(hatch.attr("d"));
    bool through_hole = false;
    Point last;
    for (const PathSeg& s : d.segs) {
      const Point p = s.target();
      if (s.kind == SegKind::LineTo && std::abs(p.x - 20) < 5 && std::abs(last.x - 20) < 5 &&
          (last.y - 20) * (p.y - 20) < 0)
        through_hole = true;
      last = p;
    }
    const bool nonzero = rule.find("nonzero") != std::string::npos;
    EXPECT_EQ(through_hole, nonzero) << rule;
  }
}

TEST_F(SelectionEffectsTest, PatternStampsAndInk) {
  load("<path id='p' d='M0 0L100 0' fill='red' stroke='blue'/>");
  const SelectionEditResult r = pattern_along_selection(*scene_, {nid("p")}, PatternStamp(7), 4, 10,
                                                        0, StampStyle::translate, ids());
  ASSERT_TRUE(r.ok);
  const Node& stamps = node(r.ids.front());
  EXPECT_EQ(stamps.attr("fill"), "blue");
  EXPECT_EQ(stamps.attr("fill-rule"), "nonzero");
  EXPECT_EQ(svg().children[1].nid, r.ids.front());

  const Rect bar = pattern_stamp_path(PatternStamp::bar, 3).bbox();
  EXPECT_DOUBLE_EQ(bar.x1 - bar.x0, 3);
  EXPECT_DOUBLE_EQ(bar.y1 - bar.y0, 1);
  const Rect thin = pattern_stamp_path(PatternStamp::bar, 0.3).bbox();
  EXPECT_NEAR(thin.y1 - thin.y0, 0.2, 1e-12);
  const Rect circle = pattern_stamp_path(PatternStamp(7), 4).bbox();
  EXPECT_NEAR(circle.y1 - circle.y0, 4, 1e-9);
}

TEST_F(SelectionEffectsTest, RoundCorners) {
  load(
      "<g id='g'><circle id='c' r='5'/><rect id='r' width='20' height='20' style='rx:1;fill:red'/>"
      "</g><polygon id='pg' points='0,0 30,0 30,30' fill='green'/>"
      "<path id='q' d='M0 0C10 0 20 10 20 20L0 20Z' data-fnwa-corners='x'/>");
  EXPECT_FALSE(round_corners(*scene_, {nid("g")}, 0, ids()).ok);
  const SelectionEditResult r = round_corners(*scene_, {nid("g"), nid("pg"), nid("q")}, 4, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 3);
  EXPECT_EQ(r.unchanged, 1);
  ASSERT_EQ(r.ids.size(), 4u);
  EXPECT_EQ(r.ids[0], nid("c"));
  const Node& rect = node(r.ids[1]);
  EXPECT_EQ(rect.attr("rx"), "4");
  EXPECT_EQ(rect.attr("ry"), "4");
  EXPECT_EQ(rect.attr("style").find("rx"), std::string::npos);
  const Node& poly = svg().children[1];
  EXPECT_EQ(poly.nid, r.ids[2]);
  EXPECT_EQ(poly.tag, "path");
  EXPECT_EQ(poly.attr("id"), "pg");
  EXPECT_EQ(poly.attr("fill"), "green");
  EXPECT_EQ(poly.find("points"), nullptr);
  EXPECT_EQ(node(nid("q")).find("data-fnwa-corners"), nullptr);
  EXPECT_NE(node(nid("q")).attr("d"), "M0 0C10 0 20 10 20 20L0 20Z");
  expect_undo_restores();

  load("<circle id='c' r='5'/><ellipse id='e' rx='5' ry='3'/>");
  EXPECT_FALSE(round_corners(*scene_, {nid("c"), nid("e")}, 3, ids()).ok);
  EXPECT_FALSE(scene_->history.can_undo());
}

TEST_F(SelectionEffectsTest, Subdivide) {
  load(
      "<rect width='10' height='10' fill='red'/><rect id='r' width='10' height='10'/>"
      "<g id='g'><path d='M0 0L10 0'/></g>");
  const std::uint64_t first = svg().children[0].nid;
  const SubdivideResult r = subdivide_selection(*scene_, {nid("r"), first, nid("g")}, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 2);
  ASSERT_EQ(r.ids.size(), 3u);
  const Node& a = svg().children[0];
  EXPECT_EQ(a.tag, "path");
  ASSERT_GE(a.attrs.size(), 3u);
  EXPECT_EQ(a.attrs[a.attrs.size() - 2].name, "id");
  EXPECT_EQ(a.attr("id"), "n1");
  EXPECT_EQ(svg().children[1].attr("id"), "r");
  EXPECT_EQ(r.ids[2], nid("g"));
  EXPECT_EQ(counter_, 1);
  expect_undo_restores();

  load("<g id='g'><path d='M0 0L10 0'/></g>");
  EXPECT_FALSE(subdivide_selection(*scene_, {nid("g")}, ids()).ok);
  EXPECT_FALSE(scene_->history.can_undo());
}

TEST_F(SelectionEffectsTest, SubdivideKeepsLiveCornersLive) {
  load("<path id='p' d='M0 0L20 0L20 20L0 20Z'/>");
  CornerEdit edit;
  edit.radius = 2;
  edit.set_radius = true;
  ASSERT_TRUE(set_live_corners(*scene_, {nid("p")}, edit, "").committed);
  const SubdivideResult r = subdivide_selection(*scene_, {nid("p")}, ids());
  ASSERT_TRUE(r.ok);
  const Node& p = node(nid("p"));
  ASSERT_NE(p.find("data-fnwa-corners"), nullptr);
  // The sharp source got the new anchors; the drawn outline was rebuilt from it with corners.
  EXPECT_EQ(p.attr("data-fnwa-corner-src"), "M0,0L10,0L20,0L20,10L20,20L10,20L0,20L0,10z");
  EXPECT_EQ(p.attr("data-fnwa-corners"), "0:2,2:2,4:2,6:2");  // still on the four corners
  EXPECT_TRUE(corner_model_coherent(p));
  EXPECT_NE(p.attr("d").find('A'), std::string::npos);
}

TEST_F(SelectionEffectsTest, FillRuleAsDrawn) {
  struct Case {
    const char* attrs;
    bool even_odd;
  };
  const Case cases[] = {
      {"fill-rule='evenodd'", true},
      {"fill-rule=' EvenOdd\t'", true},
      {"style='fill-rule:evenodd'", true},
      {"fill-rule='evenodd' style='fill-rule:nonzero'", false},
      {"", false},
  };
  for (const Case& c : cases) {
    load(std::string("<path id='p' d='M0 0' ") + c.attrs + "/>");
    EXPECT_EQ(uses_evenodd(node(nid("p"))), c.even_odd) << c.attrs;
  }
}

}  // namespace
}  // namespace svgscene
