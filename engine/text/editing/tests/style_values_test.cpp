#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "scene/node_builders.h"
#include "scene/writer.h"
#include "text/editing/text_style_values.h"

namespace svgscene {
namespace {

TEST(StyleValues, NumberForms) {
  struct Case {
    double v;
    const char* two;
    const char* six;
  } cases[] = {
      {12.5, "12.5", "12.5"},
      {3, "3", "3"},
      {0.125, "0.13", "0.125"},
      {-0.004, "0", "-0.004"},
      {6.9965, "7", "6.9965"},
      {7.125, "7.13", "7.125"},
      {0, "0", "0"},
      {0.0000001, "0", "0"},
      {-0.0, "0", "0"},
      {std::nan(""), "0", "0"},
      {std::numeric_limits<double>::infinity(), "0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fmt2(c.v), c.two) << c.v;
    EXPECT_EQ(r6str(c.v), c.six) << c.v;
  }
  EXPECT_EQ(fmt_num2(1.005 + 1), fmt2(2.005));
}

TEST(StyleValues, CssConversions) {
  EXPECT_EQ(normalize_font_size("12px"), "12");
  EXPECT_EQ(normalize_font_size("12.345"), "12.35");
  EXPECT_EQ(normalize_font_size("big"), "0");

  struct Bs {
    const char* in;
    const char* out;
  } shifts[] = {{" super\t", "super"}, {"sub", "sub"}, {"baseline", "0"}, {"normal", "0"},
                {"-3.456px", "-3.46"}, {"high", ""},   {" \t ", ""},      {"Super", ""}};
  for (const Bs& c : shifts) EXPECT_EQ(normalize_baseline_shift(c.in), c.out) << c.in;

  struct Ls {
    const char* in;
    double size;
    const char* out;
  } spacing[] = {{"0.05em", 0, "50"},  {"2px", 16, "125"}, {"2", 16, "125"}, {"2pt", 16, "166.67"},
                 {"1.5pt", 16, "125"}, {"1", 16, "62.5"},  {"2px", 0, ""},   {"normal", 0, "0"},
                 {" 0 ", 16, "0"},     {"wide", 16, ""},   {"", 16, ""}};
  for (const Ls& c : spacing) {
    EXPECT_EQ(letter_spacing_to_tracking(c.in, c.size), c.out) << c.in << " @" << c.size;
  }
  EXPECT_EQ(tracking_to_em("50"), "0.05em");
  EXPECT_EQ(tracking_to_em("-25"), "-0.025em");
  EXPECT_EQ(tracking_to_em(""), "");
}

TEST(StyleValues, ElementLookups) {
  Node el = make_element("tspan", {{"style", "font-weight: bold ; font-style:;"},
                                   {"font-weight", "normal"},
                                   {"font-style", "italic"},
                                   {"fill", ""}});
  EXPECT_EQ(style_or_attr(&el, "font-weight"), "bold");
  EXPECT_EQ(style_or_attr(&el, "font-style"), "italic");  // empty declaration: attribute answers
  EXPECT_EQ(style_or_attr(nullptr, "font-style"), "");
  EXPECT_EQ(attr_or(&el, "fill", "none"), "none");
  EXPECT_EQ(attr_or(nullptr, "fill", "none"), "none");
  CharStyle st;
  EXPECT_EQ(copy_attr_to_style(el, st, "fill", "fill"), nullptr);
  ASSERT_NE(copy_attr_to_key(el, st, "font-style", "fi"), nullptr);
  EXPECT_EQ(st["fi"], "italic");
}

TEST(StyleValues, StyledRunTspan) {
  struct Case {
    CharStyle style;
    bool point;
    const char* markup;
  } cases[] = {
      {{}, true, R"(<tspan xml:space="preserve">a&amp;b</tspan>)"},
      {{{"bs", "super"}, {"fs", "20"}},
       true,
       R"(<tspan style="baseline-shift:super;font-size:11.66px;" xml:space="preserve">a&amp;b</tspan>)"},
      {{{"bs", "sub"}, {"fw", "700"}},
       true,
       R"(<tspan style="baseline-shift:sub;font-weight:700;font-size:9.33px;" xml:space="preserve">a&amp;b</tspan>)"},
      {{{"bs", "sub"}, {"fw", "700"}},
       false,
       R"(<tspan style="font-weight:700;baseline-shift:sub;font-size:9.33px;" xml:space="preserve">a&amp;b</tspan>)"},
      {{{"bs", "3"}, {"fs", "12.345"}, {"ts", "-25"}},
       true,
       R"(<tspan style="baseline-shift:3pt;font-size:12.35px;letter-spacing:-0.025em;" xml:space="preserve">a&amp;b</tspan>)"},
      {{{"bs", "0"}, {"fill", ""}, {"td", "underline"}},
       true,
       R"(<tspan style="text-decoration:underline;" xml:space="preserve">a&amp;b</tspan>)"},
      {{{"bs", "Sub"}, {"fsw", "sw1"}, {"fill", "#f00"}},
       true,
       R"(<tspan fill="#f00" se:fill-swatch="sw1" xml:space="preserve">a&amp;b</tspan>)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serialize(make_styled_run_tspan(c.style, "a&amp;b", c.point, 16)), c.markup);
  }
  EXPECT_EQ(serialize(make_styled_tspan({}, "", true, 16)),
            R"(<tspan xml:space="preserve"></tspan>)");
}

}  // namespace
}  // namespace svgscene
