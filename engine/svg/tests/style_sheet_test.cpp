#include "svg/style_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svgnorm {
namespace {

std::vector<StyleRule> parse(const std::string& css, StyleSheetReport& report) {
  return parse_style_sheet(css, 0, report);
}

TEST(StyleSheet, ReadsClassRule) {
  StyleSheetReport report;
  const auto rules = parse(".st0{fill:#FFFFFF;}", report);
  ASSERT_EQ(rules.size(), 1u);
  ASSERT_EQ(rules[0].selectors.size(), 1u);
  EXPECT_EQ(rules[0].selectors[0].specificity, 100);
  ASSERT_EQ(rules[0].selectors[0].compounds.size(), 1u);
  EXPECT_EQ(rules[0].selectors[0].compounds[0].classes, std::vector<std::string>{"st0"});
  ASSERT_EQ(rules[0].declarations.size(), 1u);
  EXPECT_EQ(rules[0].declarations[0].name, "fill");
  EXPECT_EQ(rules[0].declarations[0].value, "#FFFFFF");
  EXPECT_EQ(report.rules_parsed, 1);
  EXPECT_EQ(report.rules_with_selectors, 1);
  EXPECT_EQ(report.rules_skipped, 0);
  EXPECT_TRUE(report.warnings.empty());
}

TEST(StyleSheet, ReadsSelectorListWithCombinators) {
  StyleSheetReport report;
  const auto rules = parse("rect, circle.a > .b { stroke: red }", report);
  ASSERT_EQ(rules.size(), 1u);
  const auto& sels = rules[0].selectors;
  ASSERT_EQ(sels.size(), 2u);
  EXPECT_EQ(sels[0].specificity, 1);
  EXPECT_EQ(sels[0].compounds[0].type_name, "rect");
  EXPECT_EQ(sels[1].specificity, 201);
  ASSERT_EQ(sels[1].compounds.size(), 2u);
  EXPECT_EQ(sels[1].compounds[0].type_name, "circle");
  EXPECT_EQ(sels[1].compounds[0].specificity, 101);
  EXPECT_EQ(sels[1].compounds[0].combinator, 0);
  EXPECT_EQ(sels[1].compounds[1].combinator, '>');
  EXPECT_EQ(sels[1].compounds[1].specificity, 100);
}

TEST(StyleSheet, ReportsUnsupportedSelectorsAndAtRules) {
  StyleSheetReport report;
  auto rules = parse("a:hover, rect { fill: red }", report);
  ASSERT_EQ(rules.size(), 1u);
  ASSERT_EQ(rules[0].selectors.size(), 1u);
  EXPECT_EQ(rules[0].selectors[0].compounds[0].type_name, "rect");
  EXPECT_EQ(report.rules_parsed, 1);
  EXPECT_EQ(report.rules_with_selectors, 1);
  EXPECT_EQ(report.rules_skipped, 1);
  EXPECT_EQ(report.warnings,
            std::vector<std::string>{"unsupported selector left unapplied: a:hover,rect"});

  report = {};
  rules = parse("@font-face { font-family: x } /* c */ .a{fill:red}", report);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].order, 0);  // at-rules take no order number
  EXPECT_EQ(report.rules_parsed, 1);
  EXPECT_EQ(report.rules_skipped, 1);
  EXPECT_EQ(report.warnings, std::vector<std::string>{"unsupported at-rule skipped: @font-face "});

  // At most 24 characters of an at-rule, at most 41 non-space characters of a prelude.
  report = {};
  parse("@media screen and (min-width: 100px) { a{} }", report);
  EXPECT_EQ(report.warnings[0], "unsupported at-rule skipped: @media screen and (min-w");
  report = {};
  parse("g:first-child,   abcdefghij, klmnopqrst, uvwxyz0123456789 {fill:red}", report);
  EXPECT_EQ(report.warnings[0],
            "unsupported selector left unapplied: g:first-child,abcdefghij,klmnopqrst,uvwxy");
}

TEST(StyleSheet, OrderNumbersRunOnAndRulesWithoutPropertiesAreCounted) {
  StyleSheetReport report;
  const auto rules =
      parse_style_sheet(".a{fill:red} .b{cursor:pointer} .c{stroke:blue}", 5, report);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].order, 5);
  EXPECT_EQ(rules[1].order, 7);
  EXPECT_EQ(report.rules_parsed, 3);
}

TEST(StyleSheet, ToleratesBrokenSheets) {
  StyleSheetReport report;
  // No '{': the rest is ignored. No '}': the block runs to the end. Blocks do not nest.
  EXPECT_TRUE(parse(".a fill:red", report).empty());
  EXPECT_EQ(parse(".a{fill:red", report).size(), 1u);
  // The block ends at the first '}': "x{fill" is no property, so the rule applies nothing.
  auto rules = parse(".a{ x{fill:red} stroke:blue }", report);
  EXPECT_TRUE(rules.empty());
  report = {};
  rules = parse("{fill:red} , {fill:red} /* unterminated", report);
  EXPECT_TRUE(rules.empty());
  EXPECT_EQ(report.rules_parsed, 2);
  EXPECT_EQ(report.rules_skipped, 0);
}

struct SelectorCase {
  const char* text;
  bool supported;
  std::int32_t specificity;
};

TEST(StyleSheet, SelectorSubset) {
  const SelectorCase cases[] = {
      {"*", true, 0},
      {"*.a", true, 100},
      {"a*", false, 0},
      {"#x#y", false, 0},
      {"rect.", false, 0},
      {"#a", true, 10000},
      {".b.c", true, 200},
      {"g rect", true, 2},
      {"svg g > rect", true, 3},
      {"a + b", false, 0},
      {"a ~ b", false, 0},
      {"[x]", true, 100},
      {"rect[x='1'][y]", true, 201},
      {"[x", false, 0},
      {"[x=]y]", false, 0},
      {">", false, 0},
      {"a > > b", true, 2},
      {"a:not(b)", false, 0},
      {"g#i.c.c", true, 10201},
  };
  for (const auto& c : cases) {
    Selector sel;
    EXPECT_EQ(parse_selector(c.text, sel), c.supported) << c.text;
    if (c.supported) {
      EXPECT_EQ(sel.specificity, c.specificity) << c.text;
    }
  }
  Selector sel;
  ASSERT_TRUE(parse_selector("svg g > rect", sel));
  ASSERT_EQ(sel.compounds.size(), 3u);
  EXPECT_EQ(sel.compounds[1].combinator, ' ');
  EXPECT_EQ(sel.compounds[2].combinator, '>');

  // A hundred classes weigh as much as one id: plain sums, no carry.
  std::string many;
  for (int i = 0; i < 100; ++i) many += ".c" + std::to_string(i);
  ASSERT_TRUE(parse_selector(many, sel));
  EXPECT_EQ(sel.specificity, 10000);
}

TEST(Declarations, ReadsThePresentationSubset) {
  // Comments are skipped; ";" inside quotes or brackets ends nothing.
  auto decls = parse_declarations("fill: red; /* note */ stroke: blue");
  ASSERT_EQ(decls.size(), 2u);
  EXPECT_EQ(decls[1].name, "stroke");

  decls = parse_declarations("font-family: 'A;B'; clip-path: url(\"#a;b\")");
  ASSERT_EQ(decls.size(), 2u);
  EXPECT_EQ(decls[0].value, "'A;B'");
  EXPECT_EQ(decls[1].value, "url(\"#a;b\")");

  decls = parse_declarations(" FILL : Red ;stroke-width:2;");
  ASSERT_EQ(decls.size(), 2u);
  EXPECT_EQ(decls[0].name, "fill");
  EXPECT_EQ(decls[0].value, "Red");
  EXPECT_EQ(decls[1].value, "2");

  decls = parse_declarations("fill: red !important; stroke: blue ! IMPORTANT");
  ASSERT_EQ(decls.size(), 2u);
  EXPECT_EQ(decls[0].value, "red");
  EXPECT_TRUE(decls[0].important);
  EXPECT_TRUE(decls[1].important);

  // The marker shorthand stands for its three longhands.
  decls = parse_declarations("marker: url(#m)");
  ASSERT_EQ(decls.size(), 3u);
  EXPECT_EQ(decls[2].name, "marker-end");

  // Outside the set, empty names or values, pieces without ':' are dropped.
  EXPECT_TRUE(parse_declarations("cursor: move; font: 12px x; fill:; :red; stroke").empty());
}

TEST(Declarations, PropertySet) {
  EXPECT_EQ(presentation_properties().size(), std::size_t(kPresentationPropertyCount));
  EXPECT_EQ(presentation_property_index("fill"), 0);
  EXPECT_GE(presentation_property_index("visibility"), 0);
  EXPECT_GE(presentation_property_index("clip-path"), 0);
  EXPECT_GE(presentation_property_index("transform"), 0);
  EXPECT_EQ(presentation_property_index("Fill"), -1);
  EXPECT_EQ(presentation_property_index("cursor"), -1);
}

}  // namespace
}  // namespace svgnorm
