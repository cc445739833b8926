#include "scene/path_data.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace svgscene {
namespace {

struct ReadCase {
  const char* text;
  std::vector<SegKind> kinds;
  bool ok;
  std::uint64_t offset;
};

TEST(ParsePathD, KindsOkAndErrorOffsets) {
  using K = SegKind;
  const ReadCase cases[] = {
      {"", {}, true, 0},
      {"M 10 20", {K::MoveTo}, true, 0},
      {"10 20", {}, false, 0},
      {"M1 2 3 4", {K::MoveTo, K::LineTo}, true, 0},
      {"m10 10 h5.123456789 V15 z", {K::MoveTo, K::LineTo, K::LineTo, K::Close}, true, 0},
      {"M0 0L10 10X5", {K::MoveTo, K::LineTo}, false, 11},
      {"M0 0 L", {K::MoveTo}, false, 6},
      {"M0 0 Z 5", {K::MoveTo, K::Close}, false, 7},
      {"M1e 0", {}, false, 2},
      {"M.5.5", {K::MoveTo}, true, 0},
      {"M1-2", {K::MoveTo}, true, 0},
      {"M0 0 A5 5 0 1110 10", {K::MoveTo, K::ArcTo}, true, 0},
      {"M0 0 A5,5,0,1,1,10,10", {K::MoveTo, K::ArcTo}, true, 0},
      {"M0 0 A5 5 0 2 0 10 10", {K::MoveTo}, false, 12},
      {"M0 0 1,,2", {K::MoveTo}, false, 7},
      {"M0 0 x1 2", {K::MoveTo}, false, 6},
      {"M0 0 L 1 inf", {K::MoveTo}, false, 9},
      {"L5 5", {K::LineTo}, true, 0},
      {"M0\v0", {}, false, 2},  // vertical tab is no separator
      {"M0 0 Q1 1 2 2 T4 0 S5 5 6 6 C1 2 3 4 5 6",
       {K::MoveTo, K::QuadTo, K::QuadTo, K::CubicTo, K::CubicTo},
       true,
       0},
  };
  for (const auto& c : cases) {
    const PathData p = parse_path_d(c.text);
    std::vector<SegKind> kinds;
    for (const PathSeg& s : p.segs) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, c.kinds) << c.text;
    EXPECT_EQ(p.ok, c.ok) << c.text;
    EXPECT_EQ(p.error_offset, c.offset) << c.text;
    EXPECT_TRUE(p.aux_flag);
  }
}

TEST(ParsePathD, RelativeImplicitAndReflectedPoints) {
  const PathData p = parse_path_d("m1 2 3 4 h1 v-1 c1 1 2 2 3 3 s1 1 2 0 q1 1 2 0 t2 0 z l1 1");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.segs.size(), 10u);
  EXPECT_EQ(p.segs[1].pts[0].x, 4);  // implicit lineto after m is relative
  EXPECT_EQ(p.segs[1].pts[0].y, 6);
  EXPECT_EQ(p.segs[2].pts[0].x, 5);  // h keeps y
  EXPECT_EQ(p.segs[2].pts[0].y, 6);
  EXPECT_EQ(p.segs[3].pts[0].y, 5);  // v keeps x
  // c from (5, 5): controls (6, 6), (7, 7), end (8, 8)
  EXPECT_EQ(p.segs[4].pts[2].x, 8);
  // s reflects (7, 7) about (8, 8) to (9, 9); its own points are relative to (8, 8)
  EXPECT_EQ(p.segs[5].pts[0].x, 9);
  EXPECT_EQ(p.segs[5].pts[0].y, 9);
  EXPECT_EQ(p.segs[5].pts[1].x, 9);
  EXPECT_EQ(p.segs[5].pts[2].x, 10);
  EXPECT_EQ(p.segs[5].pts[2].y, 8);
  // q from (10, 8): control (11, 9), end (12, 8); t reflects to (13, 7), ends at (14, 8)
  EXPECT_EQ(p.segs[7].pts[0].x, 13);
  EXPECT_EQ(p.segs[7].pts[0].y, 7);
  EXPECT_EQ(p.segs[7].pts[1].x, 14);
  // z returns to (1, 2); the next relative command starts there
  EXPECT_EQ(p.segs[9].pts[0].x, 2);
  EXPECT_EQ(p.segs[9].pts[0].y, 3);
}

TEST(ParsePathD, SmoothWithoutPriorCurveUsesTheCurrentPoint) {
  const PathData p = parse_path_d("M3 4 S5 5 6 6 M0 0 L1 1 T5 5");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.segs[1].pts[0].x, 3);
  EXPECT_EQ(p.segs[1].pts[0].y, 4);
  EXPECT_EQ(p.segs[4].pts[0].x, 1);
  EXPECT_EQ(p.segs[4].pts[0].y, 1);
}

TEST(ParsePathD, ArcFieldsKeepTheirSigns) {
  const PathData p = parse_path_d("M0 0 a-5 6 -30 1 0 10 10");
  ASSERT_TRUE(p.ok);
  const PathSeg& a = p.segs[1];
  EXPECT_EQ(a.kind, SegKind::ArcTo);
  EXPECT_EQ(a.rx, -5);
  EXPECT_EQ(a.ry, 6);
  EXPECT_EQ(a.rotation, -30);
  EXPECT_TRUE(a.large_arc);
  EXPECT_FALSE(a.sweep);
  EXPECT_EQ(a.pts[0].x, 10);
}

TEST(ReadNumber, SuccessiveNumbers) {
  const struct {
    const char* text;
    std::vector<double> values;
    std::size_t stop;
  } cases[] = {
      {"1,2", {1, 2}, 3}, {"1 , 2", {1, 2}, 5}, {"1-2", {1, -2}, 3},      {"1.5.5", {1.5, 0.5}, 5},
      {"1e3", {1000}, 3}, {"1,,2", {1}, 2},     {"1e", {1}, 1},           {"+.5e-1", {0.05}, 6},
      {"-", {}, 0},       {"3.", {3}, 2},       {"1e999", {INFINITY}, 5},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    std::vector<double> got;
    double v = 0;
    while (read_number(c.text, pos, v)) got.push_back(v);
    EXPECT_EQ(got, c.values) << c.text;
    EXPECT_EQ(pos, c.stop) << c.text;
  }
}

TEST(ReadNumber, IgnoresTheProcessLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  // A locale with a decimal comma, when the system has one; the reader must not care.
  const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ||
                        std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
  std::size_t pos = 0;
  double v = 0;
  EXPECT_TRUE(read_number("1.25", pos, v));
  EXPECT_EQ(v, 1.25);
  EXPECT_EQ(parse_path_d("M 0 0 L 0.5 1").toDString(), "M 0 0 L 0.5 1");
  std::setlocale(LC_ALL, saved.c_str());
  if (!switched) GTEST_SKIP() << "no decimal-comma locale installed";
}

TEST(ToDString, WritesAbsoluteCommandsWithSixDigits) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"m10 10 h5.123456789 V15 z", "M 10 10 L 15.1235 10 L 15.1235 15 Z"},
      {"M 10 20", "M 10 20"},
      {"M0 0 A5,5,0,1,1,10,10", "M 0 0 A 5 5 0 1 1 10 10"},
      {"M0 0 L0.1234567 0", "M 0 0 L 0.123457 0"},
      {"M1234567 0", "M 1234570 0"},
      {"M0 0 Q1 2 3 4 C5 6 7 8 9 10", "M 0 0 Q 1 2 3 4 C 5 6 7 8 9 10"},
      {"M0.000001 -0", "M 0.000001 0"},
      {"M1e-7 1e21", "M 1e-7 1e+21"},
      {"M1e999 0", "M 0 0"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_path_d(c.in).toDString(), c.out) << c.in;

  PathData p;
  PathSeg s;
  s.kind = SegKind::LineTo;
  s.pts[0] = Point{std::nan(""), 2};
  p.segs.push_back(s);
  EXPECT_EQ(p.toDString(), "L 0 2");
}

}  // namespace
}  // namespace svgscene
