#include "text/editing/char_styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/base64.h"
#include "scene/node_builders.h"

namespace svgscene {
namespace {

TEST(CharStyleRuns, ParseStoredForm) {
  const auto runs = parse_char_style_runs(base64_encode(
      R"( [ {"s":0,"e":5,"st":{"fill":"#f00","fw":"700","xx":"kept","ff":""}} ,)"
      R"({"st":{},"e":12,"s":9,"note":"dropped"}, {"s":-3,"e":2,"st":{}}, {"s":4,"e":4,"st":{}}] x)"));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].s, 0u);
  EXPECT_EQ(runs[0].e, 5u);
  EXPECT_EQ(runs[0].st, (CharStyle{{"fill", "#f00"}, {"fw", "700"}, {"xx", "kept"}}));
  EXPECT_EQ(runs[1].s, 9u);
  EXPECT_EQ(runs[1].e, 12u);
  EXPECT_EQ(runs[2].s, 0u);  // a value below 1 reads as 0

  for (const char* bad :
       {R"([{"s":0,"e":5,"n":1}])", R"([{}])", R"([{"s":0,"e":5)", R"([{"s":"0","e":5}])",
        R"([{"s":0,"e":5,"st":{"fw":700}}])", R"([{"s":0 "e":5}])", R"({"s":0,"e":5})",
        R"([{"s":0,"e":5}] )"
        "\x01",
        R"([{"s":0,"e":5,"st":{"fw":"7)"}) {
    const auto got = parse_char_style_runs(base64_encode(bad));
    // The one with trailing junk after "]" is valid; every other is rejected whole.
    if (std::string(bad).back() == '\x01') {
      EXPECT_EQ(got.size(), 1u);
    } else {
      EXPECT_TRUE(got.empty()) << bad;
    }
  }
  EXPECT_TRUE(parse_char_style_runs("@@@").empty());
  EXPECT_TRUE(parse_char_style_runs("").empty());
}

TEST(CharStyleRuns, EncodeFixedForm) {
  std::vector<CharStyleRun> runs = {
      {0, 5, {{"fw", "700"}, {"fill", "red"}, {"zz", "x"}, {"ff", ""}}},
      {9, 12, {{"ff", "A \"B\"\\"}}},
      {12, 13, {{"zz", "only"}}},
  };
  EXPECT_EQ(encode_char_style_runs(runs),
            base64_encode(R"([{"s":0,"e":5,"st":{"fill":"red","fw":"700"}},)"
                          R"({"s":9,"e":12,"st":{"ff":"A \"B\"\\"}},{"s":12,"e":13,"st":{}}])"));
  EXPECT_EQ(encode_char_style_runs({}), "");
  const auto back = parse_char_style_runs(encode_char_style_runs(runs));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].st.at("ff"), "A \"B\"\\");
}

TEST(CharStyleRuns, Retint) {
  const std::string stored = base64_encode(
      R"([{"s":0,"e":2,"st":{"fill":"#000","fsw":"sw"}},{"s":2,"e":3,"st":{"fill":"#111"}}])");
  std::string out = "untouched";
  EXPECT_FALSE(retint_charstyles_fill_swatch(stored, "sw", "#000", out));
  EXPECT_FALSE(retint_charstyles_fill_swatch(stored, "other", "#fff", out));
  EXPECT_FALSE(retint_charstyles_fill_swatch("", "sw", "#fff", out));
  EXPECT_EQ(out, "untouched");
  ASSERT_TRUE(retint_charstyles_fill_swatch(stored, "sw", "#fff", out));
  EXPECT_EQ(out, base64_encode(R"([{"s":0,"e":2,"st":{"fill":"#fff","fsw":"sw"}},)"
                               R"({"s":2,"e":3,"st":{"fill":"#111"}}])"));
}

TEST(CharStyleKey, IgnoresEmptyValues) {
  EXPECT_EQ(char_style_key({{"fw", "700"}, {"ff", ""}, {"fill", "red"}}), "fill=red;fw=700;");
  EXPECT_EQ(char_style_key({{"fw", ""}}), "");
  EXPECT_EQ(char_style_key({{"fw", "bold"}}), char_style_key({{"fw", "bold"}, {"td", ""}}));
}

TEST(SpanTest, WhichSpansHoldStyledText) {
  struct Case {
    Node span;
    bool pass;
  } cases[] = {
      {make_element("tspan", {{"dx", "1"}}), false},
      {make_element("tspan", {{"id", "a"}}), false},
      {make_element("tspan", {{"style", "fill:red"}}), false},
      {make_element("tspan", {{"style", " font-weight :bold; letter-spacing\t: 1px"}}), true},
      {make_element("tspan", {{"fill", "red"}, {"xml:space", "preserve"}, {"se:fill-swatch", "s"}}),
       true},
      {make_element("tspan", {{"style", "junk;font-size:3"}}), false},  // "junk;font-size"
      {make_element("tspan", {{"style", ":x;"}}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_char_style_span(c.span), c.pass);
  Node nested = make_element("tspan");
  nested.children.push_back(make_element("tspan"));
  EXPECT_FALSE(is_char_style_span(nested));
}

TEST(SpanStyle, ReadsAttributesAndDeclarations) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> attrs;
    double size;
    CharStyle want;
  } cases[] = {
      {{{"font-weight", "300"}, {"style", "font-weight:bold"}}, 16, {{"fw", "bold"}}},
      {{{"baseline-shift", "super"}, {"font-size", "9.33"}}, 16, {{"bs", "super"}}},
      {{{"baseline-shift", "super"}, {"font-size", "7"}}, 16, {{"bs", "super"}, {"fs", "12.01"}}},
      {{{"letter-spacing", "0.05em"}}, 16, {{"ts", "50"}}},
      {{{"letter-spacing", "2"}}, 16, {{"ts", "125"}}},
      {{{"style", "letter-spacing:2pt"}}, 16, {{"ts", "166.67"}}},
      {{{"letter-spacing", "2"}, {"font-size", "8px"}}, 16, {{"fs", "8"}, {"ts", "250"}}},
      {{{"baseline-shift", "high"}, {"fill", "red"}, {"fill-swatch", "s1"}},
       16,
       {{"bs", ""}, {"fill", "red"}, {"fsw", "s1"}}},
      {{{"style", "fill:blue;text-decoration: underline"}}, 16, {{"td", "underline"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(span_char_style(make_element("tspan", c.attrs), c.size), c.want);
  }
}

TEST(BaseStyle, FromTheTextElement) {
  const CharStyle none = text_base_char_style(nullptr);
  EXPECT_EQ(none.at("fs"), "16");
  EXPECT_EQ(none.at("fw"), "normal");
  EXPECT_EQ(none.at("fi"), "normal");
  EXPECT_EQ(none.at("ts"), "0");
  EXPECT_EQ(none.at("fill"), "");
  const Node el = make_element("text", {{"font-size", "12px"},
                                        {"style", "letter-spacing:1.2px"},
                                        {"data-fnwa-baseline", "2.5"},
                                        {"fill", "#123"}});
  const CharStyle base = text_base_char_style(&el);
  EXPECT_EQ(base.at("fs"), "12");
  EXPECT_EQ(base.at("ts"), "100");
  EXPECT_EQ(base.at("bs"), "2.5");
  EXPECT_EQ(base.at("fill"), "#123");
  const Node tracked = make_element("text", {{"data-fnwa-tracking", "12.345"}});
  EXPECT_EQ(text_base_char_style(&tracked).at("ts"), "12.35");
}

}  // namespace
}  // namespace svgscene
