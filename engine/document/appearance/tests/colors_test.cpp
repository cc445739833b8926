#include "document/appearance/colors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace svgscene {
namespace {

TEST(ColorsTest, ParsePaint) {
  struct Case {
    const char* text;
    bool ok;
    double r, g, b;
  } cases[] = {
      {"#ABC", true, 170, 187, 204},
      {" \t#aBc\v\f", true, 170, 187, 204},
      {"#A0B0C0", true, 160, 176, 192},
      {"#abcd", false, 0, 0, 0},
      {"#aabbccdd", false, 0, 0, 0},
      {"#ggg", false, 0, 0, 0},
      {"# abc", false, 0, 0, 0},
      {"rgb(255, 0, 10)", true, 255, 0, 10},
      {"RGB( 255 ,0,10 )", true, 255, 0, 10},
      {"rgba(255,0,10,0.5)", true, 255, 0, 10},
      {"rgb(255,0,10", true, 255, 0, 10},
      {"rgb(10,20,30%)", true, 10, 20, 30},
      {"rgb(300,0,0)", true, 300, 0, 0},
      {"rgb(100%,0%,0%)", false, 0, 0, 0},
      {"rgb(1.5,2,3)", false, 0, 0, 0},
      {"rgb(1 2 3)", false, 0, 0, 0},
      {"rgb(-1,2,3)", false, 0, 0, 0},
      {"rgb (1,2,3)", false, 0, 0, 0},
      {"rgb(1,2)", false, 0, 0, 0},
      {"Red", true, 255, 0, 0},
      {" RED ", true, 255, 0, 0},
      {"rebeccapurple", true, 102, 51, 153},
      {"lightgoldenrodyellow", true, 250, 250, 210},
      {"grey", true, 128, 128, 128},
      {"transparent", true, 0, 0, 0},
      {"none", false, 0, 0, 0},
      {"NONE", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"   ", false, 0, 0, 0},
      {"url(#grad)", false, 0, 0, 0},
      {"URL(#g)", false, 0, 0, 0},
      {"currentColor", false, 0, 0, 0},
      {"inherit", false, 0, 0, 0},
      {"hsl(0,100%,50%)", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto rgb = parse_paint(c.text);
    ASSERT_EQ(rgb.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(rgb->r, c.r) << c.text;
    EXPECT_EQ(rgb->g, c.g) << c.text;
    EXPECT_EQ(rgb->b, c.b) << c.text;
  }
}

TEST(ColorsTest, HexFormattingRoundsHalfUpAndClamps) {
  EXPECT_EQ(rgb_to_hex({127.5, 127.49, -3}), "#807F00");
  EXPECT_EQ(rgb_to_hex({255.6, 300, 0}), "#FFFF00");
  EXPECT_EQ(rgb_to_hex({std::nan(""), 1e300, -1e300}), "#00FF00");
  EXPECT_EQ(rgb_to_hex(*parse_paint("aliceblue")), "#F0F8FF");
  EXPECT_EQ(rgb_to_hex(*parse_paint("rgb(99999999999999999999,0,0)")), "#FF0000");
}

TEST(ColorsTest, TrimsAllSixCSpaces) {
  EXPECT_EQ(trim_lower_c_space("\v\f AbC\t\r\n"), "abc");
  EXPECT_EQ(trim_lower_c_space("\xC3\x89"), "\xC3\x89");
}

}  // namespace
}  // namespace svgscene
