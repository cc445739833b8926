#include "document/paint/gradient_authoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "document/paint/gradient_axis.h"
#include "document/paint/gradient_read.h"
#include "document/paint/gradient_write.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

using testing::Doc;

std::string markup(const GradientDefSpec& spec) { return serialize(build_gradient_element(spec)); }

TEST(GradientWriteTest, LinearFromAngleAndStops) {
  GradientDefSpec spec;
  spec.stops = {{0, "#ff0000", 1}, {1, "#0000ff", 0.5}};
  EXPECT_EQ(markup(spec),
            R"~(<linearGradient gradientUnits="objectBoundingBox" x1="0" y1="0.5" x2="1" )~"
            R"~(y2="0.5"><stop offset="0" stop-color="#ff0000"/><stop offset="1" )~"
            R"~(stop-color="#0000ff" stop-opacity="0.5"/></linearGradient>)~");
  spec.angle = 45;
  spec.x1 = spec.y1 = spec.x2 = 0.3;  // three of four: the angle decides
  const Node g = build_gradient_element(spec);
  EXPECT_EQ(g.attr("x1"), "0.1464");
  EXPECT_EQ(g.attr("y1"), "0.8536");
  spec.y2 = 0.3;
  EXPECT_EQ(build_gradient_element(spec).attr("y2"), "0.3");
}

TEST(GradientWriteTest, StopsAreClampedDoubledAndSorted) {
  GradientDefSpec spec;
  EXPECT_EQ(build_gradient_element(spec).children.size(), 2u);
  spec.stops = {{0.8, "a", 1}, {0.2, "b", 1},          {1.5, "c", 0.99999},
                {-1, "d", 1},  {std::nan(""), "e", 1}, {0.2, "f", 1}};
  std::string order;
  for (const Node& s : build_gradient_element(spec).children)
    order += s.attr("stop-color") + "@" + s.attr("offset") + s.attr("stop-opacity") + " ";
  EXPECT_EQ(order, "d@0 b@0.2 f@0.2 a@0.8 c@11 e@1 ");
  spec.stops = {{0.3, "x", 1}};
  const Node one = build_gradient_element(spec);
  ASSERT_EQ(one.children.size(), 2u);
  EXPECT_EQ(one.children[1].attr("offset"), "1");
}

TEST(GradientWriteTest, RadialConicalAndSweep) {
  GradientDefSpec spec;
  spec.kind = kGradientRadial;
  spec.fx = 0.50001;
  Node g = build_gradient_element(spec);
  EXPECT_EQ(g.tag, "radialGradient");
  EXPECT_EQ(g.find("fx"), nullptr);

  spec.kind = kGradientConical;
  spec.focusOffset = 0.2;
  spec.startRadius = -3;
  g = build_gradient_element(spec);
  EXPECT_EQ(g.attr("fx"), "0.7");
  EXPECT_EQ(g.attr("fy"), "0.5");
  EXPECT_EQ(g.attr("data-fnwa-conical"), "0.7,0.5,0,0.5,0.5,0.5");

  spec = GradientDefSpec{};
  spec.kind = kGradientSweep;
  spec.angle = 30;
  EXPECT_EQ(build_gradient_element(spec).attr("data-fnwa-sweep"), "0.5,0.5,-30,330");
  spec.sweep = -10;
  EXPECT_EQ(build_gradient_element(spec).attr("data-fnwa-sweep"), "0.5,0.5,-30,330");
  spec.kind = 7;
  EXPECT_EQ(build_gradient_element(spec).find("data-fnwa-gradient-type"), nullptr);
}

TEST(GradientWriteTest, WhatIsWrittenReadsBack) {
  GradientDefSpec spec;
  spec.kind = kGradientConical;
  spec.angle = 30;
  spec.focusOffset = 0.25;
  spec.endRadius = 0.4;
  Doc doc(R"~(<svg><rect id="r" width="10" height="10"/></svg>)~");
  ASSERT_TRUE(set_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::fill, spec, "g").ok);
  const GradientInfo info = read_gradient(*doc.scene, doc.nid("r"), PaintTarget::fill);
  EXPECT_EQ(info.kind, kGradientConical);
  EXPECT_NEAR(info.angle, 30, 1e-3);
  EXPECT_NEAR(info.focusOffset, 0.25, 1e-3);
  EXPECT_EQ(info.endRadius, 0.4);
}

constexpr const char* kTwoRects =
    R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect id="a" x="0" y="0" width="100" )~"
    R"~(height="50" style="fill: red"/><rect id="b" x="200" y="0" width="100" height="100"/>)~"
    R"~(<text id="t1">x</text><text id="t2">y</text><g id="g" transform="scale(3)">)~"
    R"~(<rect x="0" y="0" width="10" height="10"/><rect x="20" y="10" width="10" )~"
    R"~(height="10"/></g></svg>)~";

TEST(GradientAuthoringTest, OneShapeUsesItsBoxAndIsReused) {
  Doc doc(kTwoRects);
  const auto r = set_gradient(*doc.scene, {doc.nid("a")}, PaintTarget::fill, {}, "svg_1");
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.reused);
  EXPECT_EQ(doc.attr("a", "fill"), "url(#svg_1)");
  EXPECT_EQ(doc.attr("a", "style"), "<absent>");
  EXPECT_EQ(doc.attr("svg_1", "gradientUnits"), "objectBoundingBox");
  EXPECT_EQ(doc.attr("svg_1", "gradientTransform"), "<absent>");
  EXPECT_EQ(testing::last_label(*doc.scene), "Fill Color");
  const auto again = set_gradient(*doc.scene, {doc.nid("b")}, PaintTarget::stroke, {}, "svg_2");
  EXPECT_TRUE(again.reused);
  EXPECT_EQ(again.id, "svg_1");
  EXPECT_EQ(again.nid, r.nid);
  EXPECT_EQ(doc.attr("b", "stroke"), "url(#svg_1)");
  EXPECT_EQ(testing::last_label(*doc.scene), "Stroke Color");
}

TEST(GradientAuthoringTest, SeveralShapesShareTheUnionBox) {
  Doc doc(kTwoRects);
  const auto r =
      set_gradient(*doc.scene, {doc.nid("a"), 987654, doc.nid("b")}, PaintTarget::fill, {}, "u1");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(doc.attr("u1", "gradientUnits"), "userSpaceOnUse");
  EXPECT_EQ(doc.attr("u1", "gradientTransform"), "matrix(300 0 0 100 0 0)");
  EXPECT_EQ(doc.attr("b", "fill"), "url(#u1)");
  EXPECT_EQ(doc.scene->selection, (std::vector<std::uint64_t>{doc.nid("a"), doc.nid("b")}));
  EXPECT_EQ(testing::undo_steps(*doc.scene), 1u);
}

TEST(GradientAuthoringTest, DifferentCoordinateSystemsGetDerivedIds) {
  Doc doc(kTwoRects);
  Transaction tx = doc.scene->begin("t", false);
  tx.set_attr(doc.nid("b"), "transform", "translate(10 0)");
  doc.scene->commit(tx);
  ASSERT_TRUE(
      set_gradient(*doc.scene, {doc.nid("a"), doc.nid("b")}, PaintTarget::fill, {}, "k9").ok);
  EXPECT_EQ(doc.attr("k9", "gradientTransform"), "matrix(310 0 0 100 0 0)");
  EXPECT_EQ(doc.attr("b", "fill"), "url(#k10)");
  EXPECT_EQ(doc.attr("k10", "gradientTransform"), "matrix(310 0 0 100 -10 0)");
}

TEST(GradientAuthoringTest, GroupsTextsAndSingularNodes) {
  Doc doc(kTwoRects);
  ASSERT_TRUE(set_gradient(*doc.scene, {doc.nid("g")}, PaintTarget::fill, {}, "gg").ok);
  EXPECT_EQ(doc.attr("gg", "gradientTransform"), "matrix(30 0 0 20 0 0)");
  ASSERT_TRUE(
      set_gradient(*doc.scene, {doc.nid("t1"), doc.nid("t2")}, PaintTarget::fill, {}, "tt").ok);
  EXPECT_EQ(doc.attr("tt", "gradientUnits"), "objectBoundingBox");
  EXPECT_EQ(doc.attr("t2", "fill"), "url(#tt)");

  Doc flat(kTwoRects);
  Transaction tx = flat.scene->begin("t", false);
  tx.set_attr(flat.nid("b"), "transform", "scale(0)");
  flat.scene->commit(tx);
  ASSERT_TRUE(
      set_gradient(*flat.scene, {flat.nid("a"), flat.nid("b")}, PaintTarget::fill, {}, "s").ok);
  EXPECT_EQ(flat.attr("a", "fill"), "url(#s)");  // the singular node keeps the plain box
  EXPECT_EQ(flat.attr("b", "fill"), "url(#s)");
}

TEST(GradientAuthoringTest, FailuresChangeNothing) {
  Doc doc(kTwoRects);
  const std::string before = testing::text_of(*doc.scene);
  EXPECT_EQ(set_gradient(*doc.scene, {}, PaintTarget::fill, {}, "x").error, "empty selection");
  EXPECT_EQ(set_gradient(*doc.scene, {424242}, PaintTarget::fill, {}, "x").error,
            "empty selection");
  EXPECT_EQ(testing::text_of(*doc.scene), before);
  EXPECT_EQ(testing::undo_steps(*doc.scene), 0u);
}

TEST(GradientAuthoringTest, NoRootElementIsReported) {
  Doc none("<!-- c -->");
  Transaction tx = none.scene->begin("t", false);
  const auto r = author_gradient_def_in_tx(*none.scene, tx, {}, "g");
  none.scene->rollback(tx);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "insertDef failed");
}

TEST(GradientAuthoringTest, AuthorDefReusesOrInserts) {
  Doc doc(kTwoRects);
  Transaction tx = doc.scene->begin("t", false);
  const auto a = author_gradient_def_in_tx(*doc.scene, tx, {}, "d1");
  const auto b = author_gradient_def_in_tx(*doc.scene, tx, {}, "d2");
  doc.scene->commit(tx);
  EXPECT_TRUE(a.ok);
  EXPECT_FALSE(a.reused);
  EXPECT_TRUE(b.reused);
  EXPECT_EQ(b.id, "d1");
}

TEST(GradientAxisTest, CoordinateText) {
  struct Case {
    double v;
    const char* out;
  } cases[] = {{0.5, "0.5"},
               {1, "1"},
               {100, "100"},
               {-0.25, "-0.25"},
               {1.0 / 3, "0.33333"},
               {123.456789, "123.45679"},
               {2.000001, "2"},
               {0.999996, "1"},
               {0.000004, "0"},
               {0.000006, "0.00001"},
               {-0.000006, "-0.00001"},
               {0.000005, "0.00001"},
               {-0.000005, "0"},
               {12.5, "12.5"},
               {-1.5, "-1.5"},
               {0.125, "0.125"},
               {-0.000001, "0"},
               {std::nan(""), "0"},
               {-std::numeric_limits<double>::infinity(), "0"},
               {1e20, "100000000000000000000"},
               {-1e300, "-1e+300"}};
  for (const Case& c : cases) EXPECT_EQ(gradAxisStr(c.v), c.out) << c.v;
}

TEST(GradientAxisTest, CreateOnOneElement) {
  Doc doc(kTwoRects);
  const auto r = create_gradient_axis(*doc.scene, doc.nid("a"), PaintTarget::fill, "red", 0.1, 0.5,
                                      0.9, 0.5, "ax");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(serialize(*doc.scene->find(r.nid)),
            R"~(<linearGradient gradientUnits="objectBoundingBox" x1="0.1" y1="0.5" x2="0.9" )~"
            R"~(y2="0.5" id="ax"><stop offset="0" stop-color="red"/><stop offset="1" )~"
            R"~(stop-color="#ffffff"/></linearGradient>)~");
  EXPECT_EQ(doc.attr("a", "fill"), "url(#ax)");
  EXPECT_EQ(doc.attr("a", "style"), "<absent>");
  EXPECT_EQ(testing::last_label(*doc.scene), "Gradient Tool");
  const auto grey =
      create_gradient_axis(*doc.scene, doc.nid("b"), PaintTarget::stroke, "", 0, 0, 1, 1, "ax2");
  EXPECT_EQ(doc.scene->find(grey.nid)->children[0].attr("stop-color"), "#808080");
  EXPECT_EQ(create_gradient_axis(*doc.scene, 5555, PaintTarget::fill, "", 0, 0, 1, 1, "x").error,
            "bad element");
}

TEST(GradientAxisTest, CreateShared) {
  Doc doc(kTwoRects);
  const auto r = create_gradient_axis_multi(*doc.scene, {doc.nid("a"), doc.nid("g")},
                                            PaintTarget::fill, "#000", 0, 0, 300, 0, "m");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(doc.attr("m", "gradientUnits"), "userSpaceOnUse");
  EXPECT_EQ(doc.attr("g", "fill"), "url(#m)");
  for (const std::vector<std::uint64_t>& ids :
       {std::vector<std::uint64_t>{}, {doc.nid("a")}, {doc.nid("a"), 7777}})
    EXPECT_EQ(
        create_gradient_axis_multi(*doc.scene, ids, PaintTarget::fill, "", 0, 0, 1, 0, "n").error,
        "multi gradient needs >= 2 elements");
}

TEST(GradientAxisTest, Edit) {
  Doc doc(
      R"~(<svg><defs><linearGradient id="l" x1="0" y1="0" x2="1" y2="0" )~"
      R"~(gradientUnits="objectBoundingBox"/><radialGradient id="r" gradientTransform="scale(2)"/>)~"
      R"~(<pattern id="p"/></defs></svg>)~");
  GradientAxisEdit e;
  e.x2 = 0.25;
  e.y2 = 1.0 / 3;
  EXPECT_TRUE(edit_gradient_axis(*doc.scene, doc.nid("l"), e));
  EXPECT_EQ(doc.attr("l", "x2"), "0.25");
  EXPECT_EQ(doc.attr("l", "y2"), "0.33333");
  EXPECT_EQ(doc.attr("l", "x1"), "0");
  EXPECT_EQ(testing::last_label(*doc.scene), "Gradient Tool");

  GradientAxisEdit drop;
  drop.drop_transform = true;
  EXPECT_FALSE(edit_gradient_axis(*doc.scene, doc.nid("l"), drop));
  EXPECT_TRUE(edit_gradient_axis(*doc.scene, doc.nid("r"), drop));
  EXPECT_EQ(doc.attr("r", "gradientTransform"), "<absent>");

  GradientAxisEdit units;
  units.units = "objectBoundingBox";
  EXPECT_TRUE(edit_gradient_axis(*doc.scene, doc.nid("l"), units));
  EXPECT_FALSE(edit_gradient_axis(*doc.scene, doc.nid("p"), e));
  EXPECT_FALSE(edit_gradient_axis(*doc.scene, 31337, e));
}

}  // namespace
}  // namespace svgscene
