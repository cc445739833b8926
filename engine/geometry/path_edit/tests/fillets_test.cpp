#include "geometry/path_edit/fillets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace svgscene {
namespace {

using Idx = std::vector<std::int32_t>;

TEST(Fillets, SquareWithEveryCorner) {
  Idx sel;
  EXPECT_EQ(fillet_corners("M0,0 L10,0 L10,10 L0,10 Z", {0, 1, 2, 3}, 2, &sel),
            "M2,0L8,0Q10,0 10,2L10,8Q10,10 8,10L2,10Q0,10 0,8L0,2Q0,0 2,0z");
  EXPECT_EQ(sel, (Idx{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(fillet_corners("M0,0 L10,0 L10,10 L0,10 Z", {3, 2, 1, 0}, 100, nullptr),
            "M5,0L5,0Q10,0 10,5L10,5Q10,10 5,10L5,10Q0,10 0,5L0,5Q0,0 5,0z");
}

TEST(Fillets, Table) {
  struct Case {
    const char* d;
    Idx idx;
    double r;
    const char* out;
  } cases[] = {
      // Explicitly closed: the start anchor is the corner between the last and the first line.
      {"M0,0 L10,0 L10,10 L0,0 Z", {0}, 1, "M1,0L10,0L10,10L0.70711,0.70711Q0,0 1,0z"},
      {"M0,0 L10,0 L10,10", {0}, 1, ""},
      {"M0,0 L10,0 L10,10", {2}, 1, ""},
      {"M0,0 L10,0 L10,10", {1}, 1, "M0,0L9,0Q10,0 10,1L10,10"},
      {"M0,0 L10,0 C10,5 15,10 20,10", {1}, 2, "M0,0L8,0Q10,0 10,2C10,7 15,10 20,10"},
      {"M0,0 C0,5 5,10 10,10 C15,10 20,5 20,0",
       {1},
       2,
       "M0,0C0,5 3,10 8,10Q10,10 12,10C17,10 20,5 20,0"},
      {"M0,0 L10,0 S20,0 20,10", {1}, 2, ""},
      {"M0,0 L10,0 A5,5 0 0 1 20,0", {1}, 2, ""},
      {"M0,0 L10,0 L10,10", {1}, 0, ""},
      {"M0,0 L10,0 L10,10", {1}, std::nan(""), ""},
      {"M0,0 L10,0 L10,10", {}, 1, ""},
      {"M0,0 L10,0 L10,10", {-1, 7}, 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fillet_corners(c.d, c.idx, c.r), c.out) << c.d;
  }
  // The explicit closing corner, selected through its M and its last line, rounds once.
  const std::string once = fillet_corners("M0,0 L10,0 L10,10 L0,0 Z", {0}, 1);
  EXPECT_EQ(fillet_corners("M0,0 L10,0 L10,10 L0,0 Z", {0, 3}, 1), once);
}

TEST(Fillets, ReportedIndicesIncludeSkippedAnchors) {
  Idx sel;
  const std::string out = fillet_corners("M0,0 L10,0 L10,10 L20,10", {0, 2}, 1, &sel);
  EXPECT_EQ(out, "M0,0L10,0L10,9Q10,10 11,10L20,10");
  EXPECT_EQ(sel, (Idx{0, 2, 3}));
}

TEST(RoundCornersWhole, Table) {
  struct Case {
    const char* d;
    double r;
    const char* out;
  } cases[] = {
      {"M0,0 L10,0 L10,10 L0,10 Z", 2,
       "M0.000,2.000Q0.000,0.000 2.000,0.000L8.000,0.000Q10.000,0.000 10.000,2.000L10.000,8.000Q10."
       "000,10.000 8.000,10.000L2.000,10.000Q0.000,10.000 0.000,8.000Z"},
      {"M0,0 L10,0 C1,1 2,2 3,3 Z", 2, ""},
      {"M0,0 L10,0 L10,10", 2, ""},
      {"M0,0 L10,0 L0,0 Z", 2, ""},
      {"M0,0 L4,0 L0,3 Z M20,20 L21.5,20", 1,
       "M0.000,1.000Q0.000,0.000 1.000,0.000L3.000,0.000Q4.000,0.000 "
       "3.200,0.600L0.800,2.400Q0.000,3."
       "000 0.000,2.000ZM20,20L21.5,20"},
      {"M0,0 L10,0 L0,0 Z M0,0 L4,0 L4,4 Z", 1,
       "M0,0L10,0L0,0ZM0.707,0.707Q0.000,0.000 1.000,0.000L3.000,0.000Q4.000,0.000 "
       "4.000,1.000L4.000,"
       "3.000Q4.000,4.000 3.293,3.293Z"},
      {"M0,0 L4,0 L4,4 Z", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(round_corners_whole(c.d, c.r), c.out) << c.d;
  // A zero-length edge counts as length 1.
  const std::string z = round_corners_whole("M0,0 L0,0 L10,0 L10,10 Z", 5);
  EXPECT_EQ(z.substr(0, 42), "M0.354,0.354Q0.000,0.000 0.000,0.000L0.000");
}

}  // namespace
}  // namespace svgscene
