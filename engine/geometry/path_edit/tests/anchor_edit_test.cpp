#include "geometry/path_edit/anchor_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/path_edit/anchor_delete.h"

namespace svgscene {
namespace {

TEST(AnchorEdit, CloneNodes) {
  struct Case {
    const char* d;
    std::vector<std::int32_t> idx;
    double t;
    const char* out;
  } cases[] = {
      {"M0 0 L10 0", {1}, 0.5, "M0,0L5,0L10,0"},
      {"M0 0 L10 0", {1}, 0, "M0,0L0.00001,0L10,0"},
      {"M0 0 L10 0", {1}, 1, "M0,0L9.99999,0L10,0"},
      {"M0 0 L10 0", {1}, std::nan(""), "M0,0L5,0L10,0"},
      {"M0 0 C0 10 10 10 10 0", {1}, 0.5, "M0,0C0,5 2.5,7.5 5,7.5C7.5,7.5 10,5 10,0"},
      {"M0 0 L10 0 L10 10 Z", {3}, 0.5, "M0,0L10,0L10,10L5,5z"},
      {"M0 0 L10 0 L10 10", {2, 1}, 0.5, "M0,0L5,0L10,0L10,5L10,10"},
      {"M0 0 L8 0", {1, 1}, 0.5, "M0,0L2,0L4,0L8,0"},
      {"M0 0 L10 0", {0}, 0.5, ""},
      {"M0 0 Q5 5 10 0 A1 1 0 0 1 12 0", {1, 2}, 0.5, ""},
      // A segment after a close starts from the subpath's start, not from (0, 0).
      {"M10 10 L20 10 Z L10 20", {3}, 0.5, "M10,10L20,10zL10,15L10,20"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_clone_nodes(c.d, c.idx, c.t), c.out) << c.d;
}

TEST(AnchorEdit, SetSegmentType) {
  EXPECT_EQ(path_set_segtype("M0 0 L9 0", {1}, 6), "M0,0C3,0 6,0 9,0");
  EXPECT_EQ(path_set_segtype("M0 0 C1 1 2 2 3 0 L6 0", {1, 2}, 0), "M0,0C1,0 2,0 3,0C4,0 5,0 6,0");
  EXPECT_EQ(path_set_segtype("M0 0 C1 1 2 2 3 0 L6 0", {2, 1}, 0), "M0,0L3,0L6,0");
  EXPECT_EQ(path_set_segtype("M0 0 C1 1 2 2 3 0", {1}, 4), "M0,0L3,0");
  EXPECT_EQ(path_set_segtype("M0 0 L9 0", {0}, 6), "");
  EXPECT_EQ(path_set_segtype("M0 0 L9 0", {1}, 5), "");
  EXPECT_EQ(path_set_segtype("M0 0 L9 0", {}, 6), "");
}

TEST(AnchorEdit, CornerAnchor) {
  EXPECT_EQ(path_corner_anchor("M0 0 C0 5 5 5 10 0 C15 -5 5 -5 0 0 Z", 2),
            "M0,0C0,0 5,5 10,0C15,-5 0,0 0,0z");
  EXPECT_EQ(path_corner_anchor("M0 0 C0 5 5 5 10 0 C15 -5 20 0 20 0", 1),
            "M0,0C0,5 10,0 10,0C10,0 20,0 20,0");
  EXPECT_EQ(path_corner_anchor("M0 0 C0 5 10 0 10 0 C10 0 20 0 20 0", 1), "");
  EXPECT_EQ(path_corner_anchor("M0 0 L1 1 Z", 2), "");
  EXPECT_EQ(path_corner_anchor("M0 0 L1 1", 5), "");
}

TEST(AnchorEdit, PullAnchorHandles) {
  EXPECT_EQ(path_pull_anchor_handles("M0 0 L10 0 L20 0", 1, 2, 3),
            "M0,0C0,0 8,-3 10,0C12,3 20,0 20,0");
  // On the start of a closed subpath the outgoing handle is the first segment's.
  EXPECT_EQ(path_pull_anchor_handles("M0 0 L10 0 L10 10 L0 0 Z", 3, 1, 0),
            "M0,0C1,0 10,0 10,0L10,10C10,10 -1,0 0,0z");
  EXPECT_EQ(path_pull_anchor_handles("M0 0 L10 0", 1, 0, 0), "");
  EXPECT_EQ(path_pull_anchor_handles("M0 0 L10 0 Z", 2, 1, 1), "");
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(path_pull_anchor_handles("M0 0 L10 0 L20 0", 1, inf, 1), "");
  EXPECT_EQ(path_pull_anchor_handles("M0 0 L10 0 L20 0", 1, 1, std::nan("")), "");
}

TEST(AnchorEdit, RetractHandle) {
  bool line = true;
  EXPECT_EQ(path_retract_handle("M0 0 C0 0 10 5 10 0", 1, 2, &line), "M0,0L10,0");
  EXPECT_TRUE(line);
  EXPECT_EQ(path_retract_handle("M0 0 C3 3 10 5 10 0", 1, 1, &line), "M0,0C0,0 10,5 10,0");
  EXPECT_FALSE(line);
  for (int handle : {0, 3}) {
    line = true;
    EXPECT_EQ(path_retract_handle("M0 0 C3 3 10 5 10 0", 1, handle, &line), "");
    EXPECT_FALSE(line);
  }
  EXPECT_EQ(path_retract_handle("M0 0 C3 3 10 5 10 0", 0, 1, nullptr), "");
  EXPECT_EQ(path_retract_handle("M0 0 L10 0", 1, 1, nullptr), "");
}

struct DeleteCase {
  const char* d;
  std::vector<std::int32_t> idx;
  bool breaking;
  const char* out;
  bool gone;
};

TEST(AnchorDelete, Table) {
  const DeleteCase cases[] = {
      {"M0 0 L10 0 L10 10 L0 10 Z", {1}, false, "M0,0L10,10L0,10z", false},
      {"M0 0 L10 0 L10 10 L0 10 Z", {3}, false, "", false},
      {"M0 0 L10 0 L10 10 Z", {1}, false, "", true},
      {"M0 0 L10 0 L20 0", {0}, false, "M10,0L20,0", false},
      {"M0 0 C0 5 5 10 10 10 C15 10 20 5 20 0", {1}, false, "M0,0C15,10 20,5 20,0", false},
      {"M0 0 L10 0", {1}, false, "", true},
      {"M0 0 L10 0", {1}, true, "", true},
      {"M5 5", {}, false, "", true},
      {"M5 5", {7}, true, "", true},
      {"M0 0 L10 0 L20 0 L30 0", {2}, true, "M0,0L10,0", false},
      {"M0 0 L10 0 L10 10 L0 10 Z", {2}, true, "M0,10L0,0L10,0", false},
      {"M0 0 L10 0 L10 10 L0 10 Z", {2, 2, 2}, true, "M0,10L0,0L10,0", false},
      {"M0 0 C0 5 5 5 10 0 L10 10 C5 10 0 5 0 0 Z", {1}, true, "M10,10C5,10 0,5 0,0", false},
      {"M0 0 C0 5 5 5 10 0 L10 10 C5 10 0 5 0 0 Z", {3}, true, "M10,0L10,10", false},
      {"M0 0 C0 5 5 5 10 0 L10 10 C5 10 0 5 0 0 Z", {0}, true, "M10,0L10,10", false},
      {"M0 0 L1 0 L2 0 M5 5 L6 6", {1}, true, "M5,5L6,6", false},
      {"M0 0 L1 0 L2 0 M5 5 L6 6 L7 7", {3}, true, "M0,0L1,0L2,0M6,6L7,7", false},
      {"M0 0 L1 0 L2 0", {0, 1, 2}, true, "", true},
      {"M0 0 L1 0 L2 0", {9, -1}, true, "", false},
  };
  for (const DeleteCase& c : cases) {
    bool gone = !c.gone;
    EXPECT_EQ(path_delete_nodes(c.d, c.idx, &gone, c.breaking), c.out) << c.d;
    EXPECT_EQ(gone, c.gone) << c.d;
  }
}

TEST(AnchorDelete, CleanUpOfManyStrayMovesStaysLinear) {
  std::string d;
  for (int i = 0; i < 100000; ++i) d += "M1 1 ";
  d += "L2 2";
  bool gone = false;
  EXPECT_EQ(path_delete_nodes(d, {100000}, &gone, false), "");
  EXPECT_TRUE(gone);
  EXPECT_EQ(path_delete_nodes(d + " L3 3", {100000}, &gone, false), "M1,1L3,3");
}

}  // namespace
}  // namespace svgscene
