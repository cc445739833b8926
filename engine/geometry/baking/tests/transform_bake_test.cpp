#include "geometry/baking/transform_bake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baking_test_util.h"
#include "scene/live_corners.h"
#include "scene/path_data.h"

namespace svgscene {
namespace {

using Ids = std::vector<std::uint64_t>;

class TransformBakeTest : public testing::BakingTest {
 protected:
  BakeResult scale(const std::string& id, double sx, double sy, double ox = 0, double oy = 0) {
    Transaction tx = sc().begin("Scale");
    BakeResult r = bake_scale(root(), tx, nid(id), sx, sy, ox, oy);
    sc().commit(tx);
    return r;
  }
  BakeResult move(const std::string& id, double dx, double dy) {
    Transaction tx = sc().begin("Move");
    BakeResult r = bake_translate(root(), tx, nid(id), Point{dx, dy});
    sc().commit(tx);
    return r;
  }
};

TEST_F(TransformBakeTest, PrependTranslateMapsIntoTheParent) {
  const struct {
    const char* parent_transform;
    const char* own;
    Point offset;
    const char* expected;
  } cases[] = {
      {"scale(2)", "", {10, 0}, "translate(5,0)"},
      {"scale(0)", "", {10, 0}, "translate(10,0)"},
      {"scale(2,4)", "rotate(30)", {0, 4}, "translate(0,1) rotate(30)"},
      {"", "", {0, 0}, "<absent>"},
      {"", "", {NAN, 1}, "<absent>"},
  };
  for (const auto& c : cases) {
    std::string own = *c.own ? std::string(" transform=\"") + c.own + "\"" : "";
    load(std::string("<g transform=\"") + c.parent_transform + "\"><rect id=\"r\"" + own +
         "/></g>");
    Transaction tx = sc().begin("Move");
    prepend_translate(root(), tx, nid("r"), c.offset);
    sc().commit(tx);
    EXPECT_EQ(attr("r", "transform"), c.expected) << c.parent_transform;
  }
}

TEST_F(TransformBakeTest, ScaleRewritesEachKind) {
  const struct {
    const char* element;
    double sx, sy, ox, oy;
    std::vector<std::pair<const char*, const char*>> expected;
  } cases[] = {
      {"<rect id='e' x='10' y='10' width='20' height='10'/>",
       -1,
       1,
       0,
       0,
       {{"x", "-30"}, {"y", "10"}, {"width", "20"}, {"height", "10"}}},
      {"<rect id='e' width='20' height='10' rx='5'/>", 2, 1, 0, 0, {{"rx", "10"}, {"ry", "5"}}},
      {"<rect id='e' width='20' height='10' rx='5'/>",
       2,
       2,
       0,
       0,
       {{"rx", "10"}, {"ry", "<absent>"}}},
      {"<image id='e' x='1' y='1'/>", 2, 2, 1, 1, {{"x", "1"}, {"width", "<absent>"}}},
      {"<circle id='e' cx='1' cy='2' r='10'/>",
       2,
       3,
       0,
       0,
       {{"cx", "2"}, {"cy", "6"}, {"r", "20"}}},
      {"<circle id='e' r='10'/>", -3, 2, 0, 0, {{"r", "30"}}},
      {"<circle id='e' r='10'/>", 0, 2, 0, 0, {{"r", "10"}}},
      {"<ellipse id='e' cx='10' rx='4' ry='2'/>",
       2,
       -1,
       10,
       0,
       {{"cx", "10"}, {"rx", "8"}, {"ry", "2"}}},
      {"<line id='e' x1='1' y1='2' x2='3' y2='4'/>",
       2,
       2,
       1,
       1,
       {{"x1", "1"}, {"y1", "3"}, {"x2", "5"}, {"y2", "7"}}},
      {"<polygon id='e' points='0,0 10,10'/>", 2, 1, 0, 0, {{"points", "0,0 20,10 "}}},
      {"<path id='e' d='m1 1 h3 v2 z'/>", 2, 1, 0, 0, {{"d", "m2,1 h6 v2 z"}}},
  };
  for (const auto& c : cases) {
    load(c.element);
    const BakeResult r = scale("e", c.sx, c.sy, c.ox, c.oy);
    EXPECT_EQ(r.baked, Ids{nid("e")}) << c.element;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(attr("e", name), value) << c.element;
  }
}

TEST_F(TransformBakeTest, WhatStaysLive) {
  const struct {
    const char* doc;
    bool scale_live;
    bool move_live;
  } cases[] = {
      {"<g transform='translate(5,5)'><rect id='e' width='1' height='1'/></g>", true, false},
      {"<rect id='e' width='1' height='1' transform='matrix(1,0,0,1,0,0)'/>", true, false},
      {"<path id='e' d=''/>", true, true},
      {"<path id='e' d='M0 0 Q'/>", true, true},
      {"<polyline id='e' points='x'/>", true, true},
      {"<svg id='e'/>", true, true},
      {"<rect id='e' clip-path='url(#c)'/>", false, false},
      {"<clipPath id='c'/><rect id='e' clip-path='url( \"#c\")'/>", true, true},
      {"<mask id='c'/><g id='e'><g><rect mask='url(#c)'/></g></g>", true, true},
      {"<g id='e' data-fnwa-blendobj='1'><rect/></g>", true, true},
  };
  for (const auto& c : cases) {
    load(c.doc);
    EXPECT_EQ(scale("e", 2, 2).live == Ids{nid("e")}, c.scale_live) << c.doc;
    load(c.doc);
    EXPECT_EQ(move("e", 2, 2).live == Ids{nid("e")}, c.move_live) << c.doc;
  }
  load("<clipPath id='c'/><g id='g'><rect id='e' clip-path='url(#c)'/></g>");
  EXPECT_TRUE(transform_must_stay_live(root(), nid("g")));
  EXPECT_FALSE(transform_must_stay_live(root(), 987654));
}

TEST_F(TransformBakeTest, GroupsListChildrenThenThemselves) {
  load("<g id='g'><path id='a' d=''/><text id='t'/><rect id='r'/></g><g id='empty'>x</g>");
  BakeResult r = scale("g", 2, 2);
  EXPECT_EQ(r.baked, Ids{nid("r")});
  EXPECT_EQ(r.live, (Ids{nid("a"), nid("t")}));
  load("<g id='g'><path id='a' d=''/><text id='t'/></g><g id='empty'>x</g>");
  r = scale("g", 2, 2);
  EXPECT_EQ(r.live, (Ids{nid("a"), nid("t"), nid("g")}));
  r = move("empty", 1, 1);
  EXPECT_EQ(r.live, Ids{nid("empty")});
}

TEST_F(TransformBakeTest, TranslateShiftsUnderAnyTransform) {
  load(
      "<g transform='scale(2)'><rect id='r' x='1' width='10.50' height='20px'/></g>"
      "<circle id='c' cx='1'/><line id='l' x2='5'/><polyline id='p' points='0,0 10,10'/>"
      "<path id='d' d='m1 1 l2 2'/><use id='u' href='#r'/>");
  for (const char* id : {"r", "c", "l", "p", "d", "u"}) {
    EXPECT_EQ(move(id, 10, 4).baked, Ids{nid(id)}) << id;
  }
  EXPECT_EQ(attr("r", "x"), "6");
  EXPECT_EQ(attr("r", "y"), "2");  // absent: the shifted default, so the rect really moves
  EXPECT_EQ(attr("r", "width"), "10.5");
  EXPECT_EQ(attr("r", "height"), "20");
  EXPECT_EQ(attr("c", "cx"), "11");
  EXPECT_EQ(attr("c", "cy"), "4");
  EXPECT_EQ(attr("c", "r"), "<absent>");
  EXPECT_EQ(attr("l", "x1"), "10");
  EXPECT_EQ(attr("l", "y2"), "4");
  EXPECT_EQ(attr("p", "points"), "10,4 20,14 ");
  EXPECT_EQ(attr("d", "d"), "m11,5 l2,2 ");
  EXPECT_EQ(attr("u", "x"), "10");
  // A zero move adds nothing that was absent.
  load("<rect id='r' x='10.50'/>");
  move("r", 0, 0);
  EXPECT_EQ(attr("r", "x"), "10.5");
  EXPECT_EQ(attr("r", "y"), "<absent>");
}

TEST_F(TransformBakeTest, TextMovesEveryPositionOfItsLists) {
  load(
      "<text id='t' x='10 20,30' y='5'><tspan id='s1' x='1 2'>a<tspan id='s2' x='3' y='1'/>"
      "</tspan><tspan id='s3'>b</tspan><textPath><tspan id='s4' x='7'/></textPath></text>"
      "<tspan id='lone' x='1 2'/>");
  EXPECT_EQ(move("t", 5, 1).baked, Ids{nid("t")});
  EXPECT_EQ(attr("t", "x"), "15 25 35");
  EXPECT_EQ(attr("t", "y"), "6");
  EXPECT_EQ(attr("s1", "x"), "6 7");
  EXPECT_EQ(attr("s2", "x"), "8");
  EXPECT_EQ(attr("s2", "y"), "2");
  EXPECT_EQ(attr("s3", "x"), "<absent>");  // it flows on from the text before it
  EXPECT_EQ(attr("s4", "x"), "7");
  move("lone", 1, 0);
  EXPECT_EQ(attr("lone", "x"), "2 3");
  EXPECT_EQ(attr("lone", "y"), "<absent>");
  EXPECT_TRUE(is_single_number(" ,4e1, "));
  EXPECT_FALSE(is_single_number("4 5"));
  EXPECT_FALSE(is_single_number("4px"));
}

TEST_F(TransformBakeTest, LiveCornersAndEffectsFollow) {
  load(
      "<path id='p' d='M0 0 L10 0 L10 10 L0 10 Z' data-fnwa-corner-src='M0 0 L10 0 L10 10 L0 10 "
      "Z' data-fnwa-corners='0:2' data-fnwa-effect='wave' data-fnwa-effect-src='M0 0 L10 0' "
      "data-fnwa-effect-params='fx=0;fy=0;fw=10;fh=10;size=1'/>"
      "<path id='q' d='M0 0 L1 1' data-fnwa-corner-src='M0 0 L1 1' data-fnwa-corners='junk'/>");
  EXPECT_EQ(scale("p", 2, 2).baked, Ids{nid("p")});
  EXPECT_EQ(attr("p", kCornersAttr), "0:4");
  EXPECT_EQ(attr("p", kCornerSrcAttr), "M0,0 L20,0 L20,20 L0,20 z");
  std::vector<CornerSpec> specs = corners_parse("0:4");
  EXPECT_EQ(attr("p", "d"),
            apply_corners(parse_path_d("M0,0 L20,0 L20,20 L0,20 z"), specs).toDString());
  EXPECT_EQ(attr("p", "data-fnwa-effect-src"), "M0,0 L20,0 ");
  EXPECT_EQ(attr("p", "data-fnwa-effect-params"), "fh=20;fw=20;fx=0;fy=0;size=2");
  move("p", 1, 0);
  EXPECT_EQ(attr("p", kCornersAttr), "0:4");
  EXPECT_EQ(attr("p", kCornerSrcAttr), "M1,0 L21,0 L21,20 L1,20 z");
  EXPECT_EQ(attr("p", "data-fnwa-effect-params"), "fh=20;fw=20;fx=1;fy=0;size=2");
  // An unreadable model leaves the path with its plainly mapped data.
  scale("q", 3, 3);
  EXPECT_EQ(attr("q", "d"), "M0,0 L3,3 ");
  EXPECT_EQ(attr("q", kCornerSrcAttr), "M0 0 L1 1");
}

TEST_F(TransformBakeTest, DeepGroupsDoNotRecurse) {
  constexpr int kDepth = 100000;
  std::string doc;
  for (int i = 0; i < kDepth; ++i) doc += i == 0 ? "<g id='top'>" : "<g>";
  doc += "<rect id='r' x='1' width='2' height='2'/>";
  for (int i = 0; i < kDepth; ++i) doc += "</g>";
  load(doc);
  EXPECT_FALSE(transform_must_stay_live(root(), nid("top")));
  EXPECT_EQ(move("top", 3, 0).baked, Ids{nid("r")});
  EXPECT_EQ(attr("r", "x"), "4");
  EXPECT_EQ(scale("top", 2, 2).baked, Ids{nid("r")});
  EXPECT_EQ(attr("r", "x"), "8");
}

}  // namespace
}  // namespace svgscene
