#include "document/appearance/unshadowed.h"

#include <gtest/gtest.h>

#include "appearance_test_util.h"

namespace svgscene {
namespace {

using testing::Doc;

TEST(StyleDeclsTest, ParsesAndWritesCanonicalForm) {
  const auto decls =
      parse_style_decls(" FILL : blue ;stroke:url(#a);; bogus; :x; font: a:b ;empty:");
  ASSERT_EQ(decls.size(), 4u);
  EXPECT_EQ(decls[0].name, "fill");
  EXPECT_EQ(decls[0].value, "blue");
  EXPECT_EQ(decls[2].name, "font");
  EXPECT_EQ(decls[2].value, "a:b");
  EXPECT_EQ(decls[3].value, "");
  EXPECT_EQ(serialize_style_decls(decls), "fill: blue; stroke: url(#a); font: a:b; empty: ;");
  EXPECT_EQ(serialize_style_decls({}), "");
  EXPECT_TRUE(parse_style_decls("").empty());
}

// A ";" inside quotes or brackets belongs to the value: cutting there mangled data URLs and
// font lists whenever a neighbouring property was set.
TEST(StyleDeclsTest, SemicolonsInsideQuotesAndBracketsDoNotCut) {
  struct Case {
    const char* style;
    const char* second_value;
  } cases[] = {
      {R"(fill:red;background:url("data:image/png;base64,AAA=");x:y)",
       R"(url("data:image/png;base64,AAA="))"},
      {"fill:red;background:url(data:image/png;base64,AAA=);x:y",
       "url(data:image/png;base64,AAA=)"},
      {R"(fill:red;font-family:"A;B", 'C;D';x:y)", R"("A;B", 'C;D')"},
      {R"(fill:red;content:"a\";b";x:y)", R"("a\";b")"},
      {"fill:red;v:[a;b];x:y", "[a;b]"},
  };
  for (const Case& c : cases) {
    const auto decls = parse_style_decls(c.style);
    ASSERT_EQ(decls.size(), 3u) << c.style;
    EXPECT_EQ(decls[1].value, c.second_value) << c.style;
    EXPECT_EQ(decls[2].name, "x") << c.style;
  }
  // An unclosed quote runs to the end rather than losing text.
  const auto open = parse_style_decls(R"(fill:red;font-family:"A;b:c)");
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[1].value, R"("A;b:c)");
}

TEST(UnshadowedTest, AttributeWinsOverStyle) {
  struct Case {
    const char* style;
    const char* name;
    std::optional<std::string> value;
    const char* style_after;
  } cases[] = {
      {"fill:blue;stroke:green", "fill", "#00ff00", "stroke: green;"},
      {"FILL: blue; Fill: red; opacity:0.5", "fill", "#00ff00", "opacity: 0.5;"},
      {"fill:blue", "fill", "#00ff00", "<absent>"},
      {"stroke:red ; bogus", "fill", "#00ff00", "stroke:red ; bogus"},
      {"stroke-width:3;fill:red", "stroke-width", std::nullopt, "fill: red;"},
      {R"(fill:red;background:url("data:a;base64,QQ==");font-family:"A;B")", "fill", "blue",
       R"(background: url("data:a;base64,QQ=="); font-family: "A;B";)"},
  };
  for (const Case& c : cases) {
    Doc d(std::string(R"(<svg><rect id="r" fill="red" stroke-width="2" style=')") + c.style +
          "'/></svg>");
    Transaction tx = d.scene->begin("t");
    tx_set_attr_unshadowed(tx, d.node("r"), c.name, c.value);
    d.scene->commit(tx);
    EXPECT_EQ(d.attr("r", "style"), c.style_after) << c.style;
    EXPECT_EQ(d.attr("r", c.name), c.value ? *c.value : "<absent>") << c.style;
  }
}

TEST(UnshadowedTest, UpperCaseNameKeepsItsSpellingAndMatchesStyleInLowerCase) {
  Doc d(R"(<svg><rect id="r" style="fill:blue;x:1"/></svg>)");
  Transaction tx = d.scene->begin("t");
  tx_set_attr_unshadowed(tx, d.node("r"), "FILL", "red");
  d.scene->commit(tx);
  EXPECT_EQ(d.attr("r", "style"), "x: 1;");
  EXPECT_NE(testing::text_of(*d.scene).find(R"(FILL="red")"), std::string::npos);
}

TEST(UnshadowedTest, SelectionSetters) {
  Doc d(R"(<svg><rect id="a" opacity="0.5"/><rect id="b" style="opacity:1"/></svg>)");
  EXPECT_FALSE(set_attr_unshadowed(*d.scene, {999}, "opacity", "1").ok);
  EXPECT_EQ(testing::undo_steps(*d.scene), 0u);

  EditResult same = set_attr_unshadowed(*d.scene, {d.nid("a"), 999}, "opacity", "0.5");
  EXPECT_TRUE(same.ok);
  EXPECT_FALSE(same.changed);
  EXPECT_EQ(same.count, 0u);

  EditResult r =
      set_attr_unshadowed(*d.scene, {d.nid("a"), d.nid("b"), d.nid("b")}, "opacity", "0.25");
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.count, 3u);  // a's opacity, b's opacity and b's style
  EXPECT_EQ(testing::last_label(*d.scene), "Opacity");
  EXPECT_EQ(d.attr("b", "style"), "<absent>");

  EXPECT_FALSE(set_attr_unshadowed_labeled(*d.scene, {}, "fill", "red", "L").ok);
  EditResult none = set_attr_unshadowed_labeled(*d.scene, {999}, "fill", "red", "L");
  EXPECT_TRUE(none.ok);
  EXPECT_FALSE(none.changed);
}

}  // namespace
}  // namespace svgscene
