#include "geometry/path_edit/join_paths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace svgscene {
namespace {

TEST(JoinAnchorPoints, Table) {
  struct Case {
    const char* d;
    std::int32_t a, b;
    const char* out;
  } cases[] = {
      {"M0,0L10,0", 0, 1, "M0,0L10,0z"},
      {"M0,0L10,0M10,0.3L20,0", 1, 2, "M0,0L10,0L20,0"},
      {"M0,0L10,0M10,0.3L20,0", 0, 2, "M10,0L0,0L10,0.3L20,0"},
      // Curves of the joined subpaths keep their shape; reversed arcs turn their sweep.
      {"M0,0C0,5 5,5 10,0M20,0Q25,5 30,0", 1, 2, "M0,0C0,5 5,5 10,0L20,0Q25,5 30,0"},
      {"M0,0C0,5 5,5 10,0M20,0A5,5 0 0 1 30,0", 0, 3, "M10,0C5,5 0,5 0,0L30,0A5,5 0 0 0 20,0"},
      {"M0,0S5,5 10,0M10,0T20,0", 1, 2, "M0,0C0,0 5,5 10,0Q10,0 20,0"},
      // Untouched subpaths are copied as they were, smooth curves and arcs included.
      {"M50,50S60,60 70,50A5,5 0 0 1 80,50zM0,0L10,0", 4, 5,
       "M50,50S60,60 70,50A5,5 0 0 1 80,50zM0,0L10,0z"},
      {"M0,0L10,0L20,0", 1, 2, ""},
      {"M0,0L10,0zM5,5L6,6", 0, 3, ""},
      {"M0,0L10,0", 0, 5, ""},
      {"M0,0M5,5L6,6", 0, 1, ""},
  };
  for (const auto& c : cases) {
    std::int32_t sel = 7;
    EXPECT_EQ(join_anchor_points(c.d, c.a, c.b, &sel), c.out) << c.d;
    EXPECT_EQ(sel, -1);
  }
}

TEST(JoinPathEnds, NearestEnds) {
  JoinEndsInfo info;
  EXPECT_EQ(join_path_ends("M0,0L10,0", -1, "M10,0L20,0", -1, nullptr, 0.001, &info),
            "M0,0L10,0L20,0");
  EXPECT_EQ(info.joint_index, 1);
  EXPECT_EQ(info.bridge_index, -1);
  EXPECT_FALSE(info.reversed_a || info.reversed_b);
  EXPECT_EQ(join_path_ends("M0,0L10,0", -1, "M30,0L20,0", -1, nullptr, 0.001, &info),
            "M0,0L10,0L20,0L30,0");
  EXPECT_EQ(info.joint_index, 1);
  EXPECT_EQ(info.bridge_index, 2);
  EXPECT_TRUE(info.reversed_b);
  EXPECT_FALSE(info.reversed_a);
}

TEST(JoinPathEnds, NamedEndsAndOtherSubpaths) {
  JoinEndsInfo info;
  EXPECT_EQ(
      join_path_ends("M5,5L6,6zM0,0L10,0", 3, "M100,0L20,0M1,1L2,2", 1, nullptr, 0.001, &info),
      "M5,5L6,6zM10,0L0,0L20,0L100,0M1,1L2,2");
  EXPECT_TRUE(info.reversed_a);
  EXPECT_TRUE(info.reversed_b);
  EXPECT_EQ(info.joint_index, 4);
  EXPECT_EQ(info.bridge_index, 5);
  EXPECT_EQ(join_path_ends("M0,0L10,0", 1, "M0,0L10,0", 3, nullptr, 0.001, &info), "");
  EXPECT_EQ(info.joint_index, -1);
  EXPECT_EQ(join_path_ends("M0,0L10,0z", -1, "M0,0L10,0", -1, nullptr, 0.001, &info), "");
  EXPECT_EQ(join_path_ends("", -1, "M0,0L10,0", -1, nullptr, 0.001, &info), "");
}

TEST(JoinPathEnds, MatrixMapsTheSecondPath) {
  const double mirror[6] = {-1, 0, 0, 1, 20, 0};
  JoinEndsInfo info;
  // Mirrored, the arc from (0,0) to (10,0) runs from (20,0) to (10,0) with its sweep turned.
  EXPECT_EQ(join_path_ends("M0,0L10,0", 1, "M0,0A5,5 0 0 1 10,0", 1, mirror, 0.001, &info),
            "M0,0L10,0A5,5 0 0 1 20,0");
  EXPECT_TRUE(info.reversed_b);
  // A non-uniform scale maps the circle arc to an ellipse arc, not to a scaled circle.
  const double stretch[6] = {2, 0, 0, 1, 10, 0};
  EXPECT_EQ(join_path_ends("M0,0L10,0", 1, "M0,0A5,5 0 0 1 10,0", 0, stretch, 0.001, &info),
            "M0,0L10,0A10,5 0 0 1 30,0");
  const double bad[6] = {1, 0, 0, NAN, 0, 0};
  EXPECT_EQ(join_path_ends("M0,0L10,0", -1, "M10,0L20,0", -1, bad, 0.001, &info), "");
  const double inf[6] = {1, 0, 0, 1, INFINITY, 0};
  EXPECT_EQ(join_path_ends("M0,0L10,0", -1, "M10,0L20,0", -1, inf, 0.001, &info), "");
}

}  // namespace
}  // namespace svgscene
