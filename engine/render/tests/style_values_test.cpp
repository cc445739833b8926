#include "render/style_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace svgscene {
namespace {

Node element(std::vector<std::pair<std::string, std::string>> attrs) {
  Node n;
  n.type = NodeType::Element;
  n.tag = "rect";
  n.kind = ElementKind::rect;
  for (auto& [name, value] : attrs) {
    Attr a;
    a.name = name;
    a.has_value = true;
    a.value = value;
    n.attrs.push_back(std::move(a));
  }
  return n;
}

TEST(CssColor, HexForms) {
  struct Case {
    const char* text;
    std::uint32_t argb;
  };
  const Case ok[] = {{"#ABC", 0xFFAABBCC},
                     {"#abcd", 0xDDAABBCC},
                     {"#11223380", 0x80112233},
                     {" #112233 ", 0xFF112233},
                     {"#fFfFfF", 0xFFFFFFFF}};
  for (const Case& c : ok) {
    std::uint32_t out = 1;
    EXPECT_TRUE(parse_css_color(c.text, out)) << c.text;
    EXPECT_EQ(out, c.argb) << c.text;
  }
  for (const char* bad : {"#12345", "#ggg", "#", "#123456789", "#1234567", "#12 345"}) {
    std::uint32_t out = 0x12345678;
    EXPECT_FALSE(parse_css_color(bad, out)) << bad;
    EXPECT_EQ(out, 0x12345678u) << bad;
  }
}

TEST(CssColor, RgbFunctions) {
  struct Case {
    const char* text;
    std::uint32_t argb;
  };
  const Case ok[] = {{"rgb(255, 0, 128)", 0xFFFF0080},  {"rgb(100%, 0%, 50%)", 0xFFFF0080},
                     {"rgba(0,0,0,0.5)", 0x80000000},   {"rgba(0,0,0,50%)", 0x80000000},
                     {"rgb(300,-5,0)", 0xFFFF0000},     {"RGB( 1 , 2 , 3 )", 0xFF010203},
                     {"rgb(1,2,3,0.25,9)", 0x40010203}, {"rgba(1,2,3,7)", 0xFF010203},
                     {"rgb(x,2,3)", 0xFF000203},        {"rgb(0.5,1.5,2.49)", 0xFF010202}};
  for (const Case& c : ok) {
    std::uint32_t out = 1;
    EXPECT_TRUE(parse_css_color(c.text, out)) << c.text;
    EXPECT_EQ(out, c.argb) << c.text;
  }
  for (const char* bad : {"rgb(255 0 0)", "rgb(1,2)", "rgb(1,2,3", "rgb)1,2,3(", "rgb"}) {
    std::uint32_t out = 7;
    EXPECT_FALSE(parse_css_color(bad, out)) << bad;
    EXPECT_EQ(out, 7u) << bad;
  }
}

TEST(CssColor, KeywordsAndOtherForms) {
  std::uint32_t out = 0;
  for (const char* red : {"RED", " Red ", "red"}) {
    out = 0;
    EXPECT_TRUE(parse_css_color(red, out)) << red;
    EXPECT_EQ(out, 0xFFFF0000u) << red;
  }
  EXPECT_TRUE(parse_css_color("transparent", out));
  EXPECT_EQ(out, 0x00000000u);
  EXPECT_TRUE(parse_css_color("lightgoldenrodyellow", out));
  EXPECT_EQ(out, 0xFFFAFAD2u);
  std::uint32_t grey = 0, gray = 1;
  EXPECT_TRUE(parse_css_color("darkslategrey", grey));
  EXPECT_TRUE(parse_css_color("darkslategray", gray));
  EXPECT_EQ(grey, gray);
  for (const char* bad : {"rebeccapurple", "hsl(0,100%,50%)", "currentColor", "inherit", "", "   ",
                          "lightgoldenrodyellowish"}) {
    out = 5;
    EXPECT_FALSE(parse_css_color(bad, out)) << bad;
    EXPECT_EQ(out, 5u) << bad;
  }
}

TEST(CssColor, ConcurrentFirstUseOfTheKeywordTable) {
  std::vector<std::thread> threads;
  std::vector<std::uint32_t> results(8, 0);
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] { parse_css_color("teal", results[i]); });
  }
  for (auto& t : threads) t.join();
  for (std::uint32_t r : results) EXPECT_EQ(r, 0xFF008080u);
}

TEST(ReadPaint, Forms) {
  PaintValue p = read_paint("url(#g) red");
  EXPECT_EQ(p.server_id, "g");
  EXPECT_TRUE(p.has_color);
  EXPECT_EQ(p.color, 0xFFFF0000u);
  EXPECT_FALSE(p.none);

  p = read_paint("url(#g) none");
  EXPECT_EQ(p.server_id, "g");
  EXPECT_TRUE(p.none);
  EXPECT_FALSE(p.has_color);

  for (const char* only : {"url(#g)", "URL(#g)", " url( #g ) ", "url('g')", "url(\"#g\")",
                           "url(#g) bogus", "url(#g"}) {
    p = read_paint(only);
    EXPECT_EQ(p.server_id, "g") << only;
    EXPECT_FALSE(p.none) << only;
    EXPECT_FALSE(p.has_color) << only;
    EXPECT_FALSE(p.current_color) << only;
  }
  EXPECT_EQ(read_paint("url(#Grad-1)").server_id, "Grad-1");  // ids keep their case

  for (const char* none : {"none", "NONE", " none "}) EXPECT_TRUE(read_paint(none).none) << none;
  EXPECT_TRUE(read_paint("currentcolor").current_color);
  EXPECT_TRUE(read_paint("currentColor").current_color);

  p = read_paint("");
  EXPECT_FALSE(p.none || p.current_color || p.has_color || !p.server_id.empty());
  EXPECT_EQ(p.color, 0xFF000000u);

  p = read_paint("#00ff00");
  EXPECT_TRUE(p.has_color);
  EXPECT_EQ(p.color, 0xFF00FF00u);
  p = read_paint("wibble");
  EXPECT_FALSE(p.has_color || p.none);
}

TEST(PaintSource, ServerThatYieldsNothingPaintsNothing) {
  EXPECT_EQ(paint_source(false, ServerOutcome::no_server), PaintSource::color);
  EXPECT_EQ(paint_source(false, ServerOutcome::unusable), PaintSource::color);
  EXPECT_EQ(paint_source(false, ServerOutcome::shader), PaintSource::shader);
  EXPECT_EQ(paint_source(false, ServerOutcome::no_shader), PaintSource::nothing);
  for (ServerOutcome o : {ServerOutcome::no_server, ServerOutcome::unusable, ServerOutcome::shader,
                          ServerOutcome::no_shader}) {
    EXPECT_EQ(paint_source(true, o), PaintSource::nothing);
  }
}

TEST(StyleDeclarations, ParseAndLookUp) {
  const StyleDeclarations d = parse_style_declarations("Fill : red ; fill: blue;stroke:;bad; :x");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d.at("fill"), "blue");
  EXPECT_EQ(d.at("stroke"), "");

  EXPECT_TRUE(parse_style_declarations("fill red").empty());
  EXPECT_EQ(parse_style_declarations("font-family: A:B").at("font-family"), "A:B");

  const Node n = element({{"fill", "green"}, {"stroke", "black"}, {"opacity", "0.5"}});
  const std::string* v = style_property(d, n, "fill");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, "blue");  // the declaration beats the attribute
  v = style_property(d, n, "stroke");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, "");  // an empty declaration still wins
  v = style_property(d, n, "opacity");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, "0.5");
  EXPECT_EQ(style_property(d, n, "color"), nullptr);
}

TEST(StyleDeclarations, SinglePropertyLookupMatchesTheMap) {
  Node n = element({{"style", "OPACITY: 0.2; opacity :0.3 ; fill:"},
                    {"opacity", "0.9"},
                    {"xlink:display", "none"}});
  EXPECT_EQ(style_property(n, "opacity"), "0.3");
  EXPECT_EQ(style_property(n, "fill"), "");
  EXPECT_EQ(style_property(n, "display"), "none");  // matched on the local name
  EXPECT_FALSE(style_property(n, "stroke").has_value());

  Attr bare;
  bare.name = "stroke";
  bare.has_value = false;
  n.attrs.push_back(bare);
  EXPECT_FALSE(style_property(n, "stroke").has_value());
  const StyleDeclarations d = parse_style_declarations(n.attr("style"));
  EXPECT_EQ(style_property(d, n, "stroke"), nullptr);
}

TEST(ParseLength, UnitsAndFallbacks) {
  struct Case {
    const char* text;
    double em;
    double expect;
  };
  const Case cases[] = {{"2in", 0, 192},   {"72pt", 0, 96},  {"1pc", 0, 16},  {"2.54cm", 0, 96},
                        {"25.4mm", 0, 96}, {"2em", 24, 48},  {"2ex", 24, 24}, {"1 0 px", 0, 10},
                        {"10PX", 0, 10},   {"12vw", 0, 12},  {"5%", 0, -1},   {"", 0, -1},
                        {"   ", 0, -1},    {"px", 0, -1},    {"em", 10, -10}, {"-3", 0, -3},
                        {"1e2px", 0, 100}, {"inf", 0, -1},   {"nan", 0, -1},  {"1e999", 0, -1},
                        {"+4", 0, 4},      {"1e-999", 0, 0}, {"++4", 0, -1}};
  for (const Case& c : cases) {
    EXPECT_NEAR(parse_length(c.text, c.em, -1), c.expect, 1e-9) << c.text;
  }
  const std::string long_text(200, ' ');
  EXPECT_EQ(parse_length(long_text + "3mm" + long_text, 0, -1), 3 * 96 / 25.4);
}

TEST(Numbers, PlainPercentAndLists) {
  EXPECT_EQ(parse_number("  2.5e1xyz", -1), 25);
  EXPECT_EQ(parse_number("abc", -1), -1);
  EXPECT_EQ(parse_number("", 7), 7);

  EXPECT_EQ(parse_number_or_percent(" 50% ", -1), 0.5);
  EXPECT_EQ(parse_number_or_percent("10px", -1), 10);
  EXPECT_EQ(parse_number_or_percent("  ", 3), 3);
  EXPECT_EQ(parse_number_or_percent("%", 40), 0.4);  // the fallback, then divided: as written

  EXPECT_EQ(parse_number_list("1, 2 3,,4 x 5"), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(parse_number_list("1-2.5.5e1"), (std::vector<double>{1, -2.5, 0.5e1}));
  EXPECT_TRUE(parse_number_list("").empty());

  EXPECT_EQ(scan_style_numbers("5px,3 x -1"), (std::vector<double>{5, 3, -1}));

  const Node n = element({{"x", "10 20"}, {"y", "10"}, {"dx", "a 1 b 2"}, {"dy", ""}});
  EXPECT_TRUE(attr_has_number_list(n, "x"));
  EXPECT_FALSE(attr_has_number_list(n, "y"));
  EXPECT_TRUE(attr_has_number_list(n, "dx"));
  EXPECT_FALSE(attr_has_number_list(n, "dy"));
  EXPECT_FALSE(attr_has_number_list(n, "rotate"));
}

TEST(SmallHelpers, HexDigitsCaseAndSuffix) {
  EXPECT_EQ(hex_digit_value('0'), 0);
  EXPECT_EQ(hex_digit_value('9'), 9);
  EXPECT_EQ(hex_digit_value('a'), 10);
  EXPECT_EQ(hex_digit_value('F'), 15);
  EXPECT_EQ(hex_digit_value('g'), -1);
  EXPECT_EQ(hex_digit_value('\xC3'), -1);
  EXPECT_EQ(lowercase_copy("AbC-\xC3\x89"), "abc-\xC3\x89");
  EXPECT_TRUE(ends_with("10px", "px"));
  EXPECT_TRUE(ends_with("px", "px"));
  EXPECT_FALSE(ends_with("x", "px"));
}

}  // namespace
}  // namespace svgscene
