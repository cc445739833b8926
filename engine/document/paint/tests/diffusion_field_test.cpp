#include "document/paint/diffusion_field.h"

#include <gtest/gtest.h>

#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "scene/shapes.h"

namespace svgscene {
namespace {

using testing::Doc;

void expect_color(const DiffusionColor& c, double r, double g, double b, double a = 1) {
  EXPECT_NEAR(c.r, r, 1e-9);
  EXPECT_NEAR(c.g, g, 1e-9);
  EXPECT_NEAR(c.b, b, 1e-9);
  EXPECT_NEAR(c.a, a, 1e-9);
}

struct Square {
  Doc doc{R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="100" height="100"/>
      <path id="d" d="M0 0 H100 V100 H0 Z M30 30 V70 H70 V30 Z"/></svg>)"};
  bool build(const std::string& value, DiffusionField& f, const char* id = "r", int eo = 0) {
    const Node& n = doc.node(id);
    return build_diffusion_field(n, node_geometry(n), diffusion_parse(value), eo, f);
  }
};

TEST(DiffusionFieldTest, ColoursAtAnchorsAreExact) {
  Square s;
  DiffusionField f;
  ASSERT_TRUE(s.build("0:#ff0000,1:#00ff00,2:#0000ff,3:#ffffff:0.5", f));
  ASSERT_EQ(f.anchors.size(), 4u);
  EXPECT_DOUBLE_EQ(f.size, 100);
  const Point corners[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const double want[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5}};
  for (int k = 0; k < 4; ++k) {
    expect_color(diffusion_interior_color(f, corners[k]), want[k][0], want[k][1], want[k][2],
                 want[k][3]);
    expect_color(diffusion_color_near(f, corners[k]), want[k][0], want[k][1], want[k][2],
                 want[k][3]);
  }
  // Halfway along the top edge: the mean of red and green; on the edge too inside.
  expect_color(diffusion_color_near(f, {50, -5}), 0.5, 0.5, 0);
  expect_color(diffusion_interior_color(f, {50, 0}), 0.5, 0.5, 0);
  // The centre of a symmetric square: the mean of the four corners.
  expect_color(diffusion_interior_color(f, {50, 50}), 0.5, 0.5, 0.5, 0.875);
  EXPECT_TRUE(diffusion_inside(f, {50, 50}));
  EXPECT_FALSE(diffusion_inside(f, {150, 50}));
}

TEST(DiffusionFieldTest, UnlistedAnchorsInherit) {
  Square s;
  DiffusionField one;
  ASSERT_TRUE(s.build("2:#336699", one));
  for (const Point& p : {Point{0, 0}, Point{50, 50}, Point{100, 30}})
    expect_color(diffusion_interior_color(one, p), 0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0);
  // Anchor 1 lies halfway (by ring distance) between 0 and 2: their mean.
  DiffusionField two;
  ASSERT_TRUE(s.build("0:#ff0000,2:#0000ff", two));
  expect_color(two.anchors[1].color, 0.5, 0, 0.5);
  EXPECT_FALSE(two.anchors[1].has_color);
}

TEST(DiffusionFieldTest, RefusedFields) {
  Square s;
  DiffusionField f;
  EXPECT_FALSE(s.build("4:#ff0000", f));  // beyond the four anchors
  DiffusionField g;
  EXPECT_FALSE(s.build("", g));
  Doc dot(R"(<svg xmlns="http://www.w3.org/2000/svg"><path id="p" d="M5 5 L5 5"/>
      <path id="l" d="M0 0 L10 0"/></svg>)");
  DiffusionField h;
  EXPECT_FALSE(build_diffusion_field(dot.node("p"), node_geometry(dot.node("p")),
                                     diffusion_parse("0:#ff0000"), 0, h));
  DiffusionField line;  // zero height, but a size
  EXPECT_TRUE(build_diffusion_field(dot.node("l"), node_geometry(dot.node("l")),
                                    diffusion_parse("0:#ff0000"), 0, line));
}

TEST(DiffusionFieldTest, HolesFollowTheFillRule) {
  Square s;
  DiffusionField nz, eo;
  ASSERT_TRUE(s.build("0:#ff0000", nz, "d", 0));
  ASSERT_TRUE(s.build("0:#ff0000", eo, "d", 1));
  // The inner ring runs the other way: a hole under both rules.
  EXPECT_FALSE(diffusion_inside(nz, {50, 50}));
  EXPECT_FALSE(diffusion_inside(eo, {50, 50}));
  EXPECT_TRUE(diffusion_inside(eo, {10, 10}));
  Doc same(R"(<svg xmlns="http://www.w3.org/2000/svg">
      <path id="d" d="M0 0 H100 V100 H0 Z M30 30 H70 V70 H30 Z"/></svg>)");
  DiffusionField nz2, eo2;
  const Node& n = same.node("d");
  ASSERT_TRUE(build_diffusion_field(n, node_geometry(n), diffusion_parse("0:#ff0000"), 0, nz2));
  ASSERT_TRUE(build_diffusion_field(n, node_geometry(n), diffusion_parse("0:#ff0000"), 1, eo2));
  EXPECT_TRUE(diffusion_inside(nz2, {50, 50}));
  EXPECT_FALSE(diffusion_inside(eo2, {50, 50}));
}

TEST(DiffusionFieldTest, AnchorsProjectOntoRoundedOutline) {
  // Live corners round the drawn outline; the anchors stay numbered on the sharp corners.
  Doc doc(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="100" height="100"
      rx="20"/></svg>)");
  const Node& n = doc.node("r");
  DiffusionField f;
  ASSERT_TRUE(
      build_diffusion_field(n, node_geometry(n), diffusion_parse("0:#ff0000,2:#0000ff"), 0, f));
  ASSERT_EQ(f.anchors.size(), 4u);
  EXPECT_EQ(f.anchors[0].hit_ring, 0);
  expect_color(diffusion_color_near(f, {0, 0}), 1, 0, 0);
  expect_color(diffusion_color_near(f, {100, 100}), 0, 0, 1);
}

}  // namespace
}  // namespace svgscene
