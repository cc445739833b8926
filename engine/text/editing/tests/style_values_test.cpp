#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "scene/node_builders.h"
#include "scene/reader.h"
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

namespace svgscene {
namespace {

TEST(StyleValues, LargeAndHalfwayNumbers) {
  EXPECT_EQ(fmt2(12.345), "12.35");
  EXPECT_EQ(fmt2(-12.345), "-12.35");
  EXPECT_EQ(fmt2(1e300).size(), 301u);  // finite: written out, never "inf" nor "0"
  EXPECT_EQ(fmt2(-std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(r6str(-std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(r6str(1e20), "100000000000000000000");
}

TEST(StyleValues, RunAreaFont) {
  AreaFont base;
  base.size = 16;
  base.letter_spacing = "1px";
  struct Case {
    CharStyle style;
    double size;
    const char* family;
    const char* spacing;
  } cases[] = {
      {{{"fs", "20"}, {"bs", "super"}}, 11.66, "sans-serif", "1px"},
      {{{"fs", "0"}}, 16, "sans-serif", "1px"},
      {{{"bs", "Super"}}, 16, "sans-serif", "1px"},
      {{{"bs", "sub"}}, 16 * 0.583, "sans-serif", "1px"},
      {{{"ff", "Serif"}, {"ts", "50"}}, 16, "Serif", "0.05em"},
      {{{"ts", ""}}, 16, "sans-serif", ""},  // an empty tracking clears the spacing
  };
  for (const Case& c : cases) {
    const AreaFont f = run_area_font(base, c.style);
    EXPECT_NEAR(f.size, c.size, 1e-9);
    EXPECT_EQ(f.family, c.family);
    EXPECT_EQ(f.letter_spacing, c.spacing);
  }
  const AreaFont w = run_area_font(base, {{"fw", "700"}, {"fi", "italic"}, {"vf", "\"wght\" 500"}});
  EXPECT_EQ(w.weight, "700");
  EXPECT_EQ(w.style, "italic");
  EXPECT_EQ(w.variation_settings, "\"wght\" 500");
}

TEST(StyleValues, CollectTextAndFlush) {
  Document doc = parse("<text>a<tspan>b&amp;<tspan>c</tspan></tspan><!--x-->d</text>");
  std::string out;
  collect_text(doc.root.children.front(), out);
  EXPECT_EQ(out, "ab&amp;cd");

  // A 100,000-deep chain of spans is collected without recursion.
  Node deep = make_element("text");
  Node* at = &deep;
  for (int i = 0; i < 100000; ++i) {
    at->children.push_back(make_element("tspan"));
    at = &at->children.back();
  }
  at->children.push_back(make_text("z"));
  out.clear();
  collect_text(deep, out);
  EXPECT_EQ(out, "z");

  Node parent = make_element("text");
  PointRunState run;
  run.parent = &parent;
  run.buffer = "a<b";
  flush_point_run(run);  // not pending: nothing
  EXPECT_TRUE(parent.children.empty());
  EXPECT_EQ(run.buffer, "a<b");
  run.pending = 1;
  flush_point_run(run);
  run.pending = 1;
  run.buffer = "c";
  run.signature = "fw=700;";
  run.style = {{"fw", "700"}};
  flush_point_run(run);
  EXPECT_EQ(run.pending, 0);
  EXPECT_TRUE(run.buffer.empty());
  std::string markup;
  for (const Node& c : parent.children) markup += serialize(c);
  EXPECT_EQ(markup, R"(a&lt;b<tspan style="font-weight:700;" xml:space="preserve">c</tspan>)");
}

}  // namespace
}  // namespace svgscene
