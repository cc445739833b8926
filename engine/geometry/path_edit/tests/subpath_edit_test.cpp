#include "geometry/path_edit/subpath_edit.h"

#include <gtest/gtest.h>

namespace svgscene {
namespace {

TEST(SubpathEdit, OpenClose) {
  struct Case {
    const char* d;
    std::int32_t node;
    const char* out;
    std::int32_t select;
  } cases[] = {
      {"M0,0L10,0L10,10", 1, "M0,0L10,0L10,10L0,0z", 3},
      {"M0,0L10,0L10,10M20,20L30,30", 1, "M0,0L10,0L10,10L0,0zM20,20L30,30", 4},
      {"M0,0L10,0L10,10z", 0, "M0,0L10,0L10,10", 0},
      {"M0,0L10,0L10,10z", 2, "M10,0L10,10", 0},
      {"M0,0L10,0L10,10z", 1, "M10,0L10,10", 0},
      {"M5,5L6,6zM0,0L10,0L10,10z", 4, "M5,5L6,6zM10,0L10,10", 0},
      {"M0,0L10,0", 7, "", -1},
      {"", 0, "", -1},
      {"L5,5L6,6", 1, "", -1},
  };
  for (const auto& c : cases) {
    std::int32_t sel = 99;
    EXPECT_EQ(openclose_subpath(c.d, c.node, &sel), c.out) << c.d << " @" << c.node;
    EXPECT_EQ(sel, c.select) << c.d << " @" << c.node;
  }
}

TEST(SubpathEdit, Reorient) {
  std::int32_t sel = 99;
  EXPECT_EQ(reorient_subpath("M0,0L10,0L10,10z", 2, &sel), "M10,10L0,0L10,0z");
  EXPECT_EQ(sel, 0);
  EXPECT_EQ(reorient_subpath("M0,0C1,1 2,2 10,0C11,1 12,2 10,10C9,9 8,8 0,0z", 1, &sel),
            "M10,0C11,1 12,2 10,10C9,9 8,8 0,0C1,1 2,2 10,0z");
  EXPECT_EQ(reorient_subpath("M9,9L1,1zM0,0L10,0L10,10z", 5, &sel), "M9,9L1,1zM10,10L0,0L10,0z");
  EXPECT_EQ(sel, 3);
  for (std::int32_t node : {0, 3}) {
    EXPECT_EQ(reorient_subpath("M0,0L10,0L10,10z", node, &sel), "") << node;
    EXPECT_EQ(sel, -1);
  }
  EXPECT_EQ(reorient_subpath("M0,0L10,0L10,10L0,0z", 3, &sel), "");
  EXPECT_EQ(reorient_subpath("M0,0L10,0L10,10", 1, &sel), "");
}

TEST(SubpathEdit, ReorientTarget) {
  EXPECT_EQ(reorient_target("M0,0L10,0L10,10z", {2, 1}), 1);
  EXPECT_EQ(reorient_target("M0,0L10,0L10,10z", {0}), -1);
  EXPECT_EQ(reorient_target("M0,0L10,0L10,10zM20,20L30,30L40,20z", {1, 5}), -1);
  EXPECT_EQ(reorient_target("M0,0L10,0L10,10", {1}), -1);
  EXPECT_EQ(reorient_target("M0,0L10,0L10,10z", {}), -1);
}

TEST(SubpathEdit, Closing) {
  EXPECT_EQ(close_open_subpaths("M0,0L10,0L0,0"), "M0,0L10,0z");
  EXPECT_EQ(close_open_subpaths("M0,0L0,0"), "M0,0L0,0z");
  EXPECT_EQ(close_open_subpaths("M0,0L10,0L0,0.0000001"), "M0,0L10,0L0,0z");
  EXPECT_EQ(close_open_subpaths("M0,0L10,0M5,5L6,6zM1,1L2,2"), "M0,0L10,0zM5,5L6,6zM1,1L2,2z");
  EXPECT_EQ(close_open_subpaths("M0,0L10,0L1,1z"), "");
  EXPECT_EQ(close_open_subpaths("M5,5"), "");
  EXPECT_EQ(closable_open_subpaths("M5,5"), 0);
  EXPECT_EQ(closable_open_subpaths(""), 0);
  EXPECT_EQ(closable_open_subpaths("M0,0L10,0M5,5L6,6zM1,1L2,2M3,3"), 2);
  EXPECT_EQ(close_subpath_at("M0,0L10,0M1,1L2,2", 3), "M0,0L10,0M1,1L2,2z");
  EXPECT_EQ(close_subpath_at("M0,0L10,0M1,1L2,2", 5), "");
}

}  // namespace
}  // namespace svgscene
