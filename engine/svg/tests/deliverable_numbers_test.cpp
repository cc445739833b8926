// Number rounding of the deliverable writer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "scene/reader.h"
#include "scene/writer.h"
#include "svg/deliverable.h"
#include "svg/deliverable_passes.h"

namespace svgnorm {
namespace {

std::string rounded(std::string_view text, int decimals, bool minify = false) {
  svgscene::Document doc = svgscene::parse(text);
  rewrite_deliverable_numbers(doc.root, decimals, minify);
  return svgscene::serialize(doc.root);
}

TEST(DeliverableNumbers, FixedDecimalsText) {
  struct Case {
    int decimals;
    double x;
    std::string_view text;
  } cases[] = {
      {2, 1.50, "1.5"},
      {3, 2.000, "2"},
      {3, -0.0001, "0"},
      {1, 0.5, "0.5"},
      {2, -0.0, "0"},
      {0, 2.5, "2"},     // ties to even, like the C library
      {20, 0.1, "0.1"},  // clamped to 12
      {2, std::numeric_limits<double>::infinity(), "0"},
      {2, std::nan(""), "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixed_decimals_text(c.decimals, c.x), c.text) << c.x;
  }
  // Huge magnitudes come out whole, never cut short.
  const std::string huge = fixed_decimals_text(12, -1e300);
  EXPECT_EQ(huge.size(), 302u);
  EXPECT_TRUE(huge.starts_with("-1000000000000000052"));
}

TEST(DeliverableNumbers, RoundsHalfAwayFromZero) {
  EXPECT_EQ(fixed_decimals_text(2, round_decimals(0.125, 2)), "0.13");
  EXPECT_EQ(fixed_decimals_text(2, round_decimals(-0.125, 2)), "-0.13");
  EXPECT_EQ(round_decimals(1e308, 6), 1e308);  // overflow keeps the value
}

TEST(DeliverableNumbers, NumberLists) {
  struct Case {
    std::string_view in;
    int decimals;
    std::string_view out;
  } cases[] = {
      {"10.0", 2, "10"},
      {"10", 2, "10"},
      {"1e3", 2, "1000"},
      {"33.33333%", 2, "33.33%"},
      {"1.5e2", 2, "150"},
      {"10.126,20 7", 2, "10.13,20 7"},
      {"-0.004", 2, "0"},
      {"+1.5", 2, "1.5"},
      {"0.125", 2, "0.12"},  // fixed notation ties to even here
      {"#1a2.5 a1.5 _1.5 -1.555", 2, "#1a2.5 a1.5 _1.5 -1.55"},
      {"1e999 2.556", 2, "1e999 2.56"},
      {"1e-999", 2, "0"},
      // Abutting numbers must not merge when the first loses its point.
      {"1.04.5", 1, "1 0.5"},
      {"1e2.5", 1, "100 0.5"},
      {"1.25.5", 1, "1.2 0.5"},
      {"1.5em 2.56", 1, "1.5em 2.6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite_number_list(c.in, c.decimals), c.out) << c.in;
  }
  EXPECT_EQ(rewrite_number_list("1.2345", 0), "1.2345");
}

TEST(DeliverableNumbers, PathData) {
  struct Case {
    std::string_view in;
    int decimals;
    bool minify;
    std::string_view out;
  } cases[] = {
      {"M 10.123 20.456 l 5.5 5.5 z", 1, false, "M10.1,20.5l5.5,5.5z"},
      {"M 10.123 20.456 l 5.5 5.5 z", 1, true, "M10.1 20.5l5.5 5.5z"},
      {"m0.04 0 l0.04 0 l0.04 0", 1, true, "m0 0 0.1 0 0 0"},
      {"M0 0L1-2L3 4", 2, true, "M0 0 1-2 3 4"},
      {"M0.125 0", 2, false, "M0.13,0"},
      {"M1 1 2 2 3 3", 2, true, "M1 1 2 2 3 3"},
      {"M1 1 2 2 3 3", 2, false, "M1,1L2,2L3,3"},
      {"M0 0a5 5 0 1110 10", 2, false, "M0,0a5,5 0 1 1 10,10"},
      {"M0 0A5 5 30.1234567 0 1 10 10", 2, true, "M0 0A5 5 30.12346 0 1 10 10"},
      {"M0 0 H10.556 V-3.333 h1 v1", 2, false, "M0,0H10.56V-3.33h1v1"},
      {"M0 0C1.111 2.222 3.333 4.444 5.556 6.666s1 1 2 2", 2, false,
       "M0,0C1.11,2.22 3.33,4.44 5.56,6.67s1,1 2,2"},
      {"M1 1 z m1 1", 1, false, "M1,1zm1,1"},
      // A small arc radius stays non-zero: zero would make the arc a straight line.
      {"M0 0A0.004 0.004 0 0 1 10 0", 2, false, "M0,0A0.01,0.01 0 0 1 10,0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite_path_data(c.in, c.decimals, c.minify), c.out) << c.in;
  }
}

TEST(DeliverableNumbers, RelativeStepsAddUpToRoundedPositions) {
  // Each step is the difference of rounded absolute positions, so the written path ends where
  // the rounded original ends.
  const std::string out = rewrite_path_data("m0.04 0 l0.04 0 l0.04 0 l0.04 0", 1, false);
  EXPECT_EQ(out, "m0,0l0.1,0l0,0l0.1,0");
}

TEST(DeliverableNumbers, UnparsablePathDataStays) {
  for (std::string_view bad : {"M0 0B1 1", "M0 0L10", "M0 0z1 1", "M0 0a5 5 0 2 1 10 10", "", "   ",
                               "1 2", "M0 0 L M5 5 L10 10", "M0 0L", "M1e999 0"}) {
    EXPECT_EQ(rewrite_path_data(bad, 2, true), bad) << bad;
  }
}

TEST(DeliverableNumbers, TransformLists) {
  struct Case {
    std::string_view in;
    int decimals;
    bool minify;
    std::string_view out;
  } cases[] = {
      {"translate(10.126, 20) rotate(45.1234567 5 5)", 2, false,
       "translate(10.13,20) rotate(45.12346,5,5)"},
      {"translate(10.126, 20) rotate(45.1234567 5 5)", 2, true,
       "translate(10.13 20)rotate(45.12346 5 5)"},
      {"matrix(1 0 0 1 10.123 0)", 1, false, "matrix(1,0,0,1,10.1,0)"},
      {"matrix(0.7071068 -0.7071068 0.7071068 0.7071068 1.26 2)", 1, true,
       "matrix(0.70711-0.70711 0.70711 0.70711 1.3 2)"},
      {"scale(1.23456789) skewX(10.1234567)", 1, false, "scale(1.23457) skewX(10.12346)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite_transform_list(c.in, c.decimals, c.minify), c.out) << c.in;
  }
  for (std::string_view bad : {"rotate(45deg)", "Translate(1 2)", "foo(1)", "translate(1 2", "(1)",
                               "translate 1 2", "", "translate(1e999)"}) {
    EXPECT_EQ(rewrite_transform_list(bad, 2, false), bad) << bad;
  }
}

TEST(DeliverableNumbers, AttributeRules) {
  struct Case {
    std::string_view in;
    int decimals;
    std::string_view out;
  } cases[] = {
      {"<svg><rect x=\"10.0\" y=\"10\" width=\"33.3333%\"/></svg>", 2,
       "<svg><rect x=\"10\" y=\"10\" width=\"33.33%\"/></svg>"},
      {"<svg><rect fill-opacity=\"0.12345\"/></svg>", 1,
       "<svg><rect fill-opacity=\"0.123\"/></svg>"},
      {"<svg><rect style=\"fill-opacity: 0.12345; x: 1.25\"/></svg>", 1,
       "<svg><rect style=\"fill-opacity:0.123;x:1.2\"/></svg>"},
      {"<svg><rect style=\"fill-opacity: 0.5; fill: red\"/></svg>", 1,
       "<svg><rect style=\"fill-opacity: 0.5; fill: red\"/></svg>"},
      {"<svg><rect d=\"M0.123 0\"/><g rotate=\"1.234\"/><tspan rotate=\"1.234\"/></svg>", 1,
       "<svg><rect d=\"M0.123 0\"/><g rotate=\"1.234\"/><tspan rotate=\"1.2\"/></svg>"},
      {"<svg><use xlink:href=\"#a\" x=\"1.25\"/><svg:rect x=\"1.234\"/></svg>", 1,
       "<svg><use xlink:href=\"#a\" x=\"1.2\"/><svg:rect x=\"1.234\"/></svg>"},
      {"<svg><foreignObject x=\"1.234\"><rect x=\"1.234\"/></foreignObject></svg>", 1,
       "<svg><foreignObject x=\"1.234\"><rect x=\"1.234\"/></foreignObject></svg>"},
      {"<svg><path d=\"M0.125 0\" transform=\"translate(0.125)\"/></svg>", 2,
       "<svg><path d=\"M0.13,0\" transform=\"translate(0.13)\"/></svg>"},
      {"<svg><rect x=\"-0.0001\"/></svg>", 2, "<svg><rect x=\"0\"/></svg>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rounded(c.in, c.decimals), c.out) << c.in;
  }
}

}  // namespace
}  // namespace svgnorm
