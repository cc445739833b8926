#include "geometry/path_edit/subdivide.h"

#include <gtest/gtest.h>

namespace svgscene {
namespace {

TEST(Subdivide, EverySegment) {
  struct Case {
    const char* d;
    const char* out;
  } cases[] = {
      {"M0,0L10,0", "M0,0L5,0L10,0"},
      {"M0,0L10,0L10,10z", "M0,0L5,0L10,0L10,5L10,10L5,5z"},
      {"M0,0L10,0L0,0z", "M0,0L5,0L10,0L5,0L0,0z"},
      {"M0,0C0,10 10,10 10,0", "M0,0C0,5 2.5,7.5 5,7.5C7.5,7.5 10,5 10,0"},
      {"M0,0Q5,10 10,0", "M0,0Q2.5,5 5,5Q7.5,5 10,0"},
      {"M0,0A5,5 0 0 1 10,0", "M0,0A5,5 0 0 1 5,-5A5,5 0 0 1 10,0"},
      {"M0,0A0,5 0 0 1 10,0", "M0,0L5,0L10,0"},
      {"M0,0A5,5 0 0 1 0,0", ""},
      {"M0,0", ""},
      {"L5,5", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(subdivide_path_d(c.d), c.out) << c.d;
}

TEST(Subdivide, ListedSegments) {
  EXPECT_EQ(subdivide_path_d("M0,0L10,0L10,10", {2}), "M0,0L10,0L10,5L10,10");
  EXPECT_EQ(subdivide_path_d("M0,0L10,0L10,10", {0}), "");
  EXPECT_EQ(subdivide_path_d("M0,0L10,0L10,10", {}), "");
  EXPECT_EQ(subdivide_path_d("M0,0L10,0L10,10", {-4, 99}), "");
  // Smooth curves that are not split still come back with explicit controls.
  EXPECT_EQ(subdivide_path_d("M0,0C0,10 10,10 10,0S20,-10 20,0L30,0", {3}),
            "M0,0C0,10 10,10 10,0C10,-10 20,-10 20,0L25,0L30,0");
}

}  // namespace
}  // namespace svgscene
