#include "text/font_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace svgscene {
namespace {

std::uint32_t tag(const char* s) { return font_axis_tag(s); }

TEST(FontAxisTag, PacksFourPrintableBytes) {
  EXPECT_EQ(font_axis_tag("wght"), 0x77676874u);
  EXPECT_EQ(font_axis_tag("a b "), 0x61206220u);
  EXPECT_EQ(font_axis_tag("wgh"), 0u);
  EXPECT_EQ(font_axis_tag("wghtt"), 0u);
  EXPECT_EQ(font_axis_tag(std::string("wg\x01t", 4)), 0u);
  EXPECT_EQ(font_axis_tag("wg\x7Ft"), 0u);

  EXPECT_EQ(font_axis_tag_name(0x77676874u), "wght");
  EXPECT_EQ(font_axis_tag_name(0), "");
  EXPECT_EQ(font_axis_tag_name(0x61620063u), "ab");  // a zero byte ends the name
}

TEST(FontVariationSettings, ReadsAxesInOrderLastSettingWins) {
  EXPECT_EQ(parse_font_variation_settings("'wght' 700, 'wdth' 80"),
            (std::vector<FontVarAxis>{{tag("wght"), 700.f}, {tag("wdth"), 80.f}}));
  EXPECT_EQ(parse_font_variation_settings("'wght' 400, 'wdth' 80, \"wght\" 700"),
            (std::vector<FontVarAxis>{{tag("wght"), 700.f}, {tag("wdth"), 80.f}}));
  EXPECT_EQ(parse_font_variation_settings("wght 650"),
            (std::vector<FontVarAxis>{{tag("wght"), 650.f}}));
  EXPECT_EQ(parse_font_variation_settings("'wght' -1.5e1"),
            (std::vector<FontVarAxis>{{tag("wght"), -15.f}}));
}

TEST(FontVariationSettings, DropsBadItemsAndKeywords) {
  const char* empty_cases[] = {"",         "  ",    "normal",     "N o R m A l", "none",
                               "inherit",  "unset", "'wgh' 1",    "'wghtxx' 1",  "'wght'",
                               "'wght' x", "'wght", "'wght' nan", ",,,"};
  for (const char* c : empty_cases) {
    EXPECT_TRUE(parse_font_variation_settings(c).empty()) << c;
  }
  // A bad item does not spoil its neighbours.
  EXPECT_EQ(parse_font_variation_settings("'abc' 1, 'opsz' 12, 'slnt'"),
            (std::vector<FontVarAxis>{{tag("opsz"), 12.f}}));
  // Out of the float range: clamped rather than undefined.
  const auto huge = parse_font_variation_settings("'wght' 1e300");
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_TRUE(std::isfinite(huge[0].value));
}

TEST(FontFeatureSettings, ValueRules) {
  EXPECT_EQ(parse_font_feature_settings("'liga' off, 'kern', 'ss01' 2"),
            (std::vector<FontFeature>{{tag("liga"), 0}, {tag("kern"), 1}, {tag("ss01"), 2}}));
  EXPECT_EQ(parse_font_feature_settings("'liga' ON"), (std::vector<FontFeature>{{tag("liga"), 1}}));
  EXPECT_EQ(parse_font_feature_settings("'salt' 70000"),
            (std::vector<FontFeature>{{tag("salt"), 65535}}));
  EXPECT_EQ(parse_font_feature_settings("'salt' 99999999999999999999"),
            (std::vector<FontFeature>{{tag("salt"), 65535}}));
  EXPECT_EQ(parse_font_feature_settings("'salt' +3"), (std::vector<FontFeature>{{tag("salt"), 3}}));
  EXPECT_TRUE(parse_font_feature_settings("'liga' -1").empty());
  EXPECT_TRUE(parse_font_feature_settings("'liga' 2x").empty());
  EXPECT_TRUE(parse_font_feature_settings("'liga' -").empty());
  // Everything between a value and the next comma is ignored.
  EXPECT_EQ(parse_font_feature_settings("'liga' 1 junk, 'kern' 0"),
            (std::vector<FontFeature>{{tag("liga"), 1}, {tag("kern"), 0}}));
  EXPECT_EQ(parse_font_feature_settings("'liga' 0, 'kern' 1, 'liga' 1"),
            (std::vector<FontFeature>{{tag("liga"), 1}, {tag("kern"), 1}}));
  EXPECT_TRUE(parse_font_feature_settings(" Normal ").empty());
}

TEST(FontStretch, KeywordsAndPercentages) {
  struct Case {
    const char* text;
    int width_class;
    double pct;
  };
  const Case ok[] = {{"Condensed", 3, 75}, {"CONDENSED", 3, 75}, {" ultra - expanded ", 9, 200},
                     {"normal", 5, 100},   {"80%", 3, 80},       {"56.25%", 1, 56.25},
                     {"300%", 9, 300},     {"100 %", 5, 100},    {"85%", 4, 85},
                     {"1e30%", 5, 1e30}};
  for (const Case& c : ok) {
    int w = -1;
    double p = -1;
    EXPECT_TRUE(parse_font_stretch(c.text, w, p)) << c.text;
    EXPECT_EQ(w, c.width_class) << c.text;
    EXPECT_DOUBLE_EQ(p, c.pct) << c.text;
  }
  for (const char* bad : {"", "0%", "-10%", "%", "wide", "80", "inf%", "nan%"}) {
    int w = 7;
    double p = 42;
    EXPECT_FALSE(parse_font_stretch(bad, w, p)) << bad;
    EXPECT_EQ(w, 7) << bad;
    EXPECT_EQ(p, 42) << bad;
  }
}

TEST(XmlEntities, DecodesPredefinedAndNumericReferences) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a&amp;b", "a&b"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#x41;&#66;", "AB"},
      {"&#X41;", "A"},
      {"&#x20AC;", "\xE2\x82\xAC"},
      {"&#xe9;", "\xC3\xA9"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#0;", "&#0;"},
      {"&nbsp;", "&nbsp;"},
      {"&AMP;", "&AMP;"},
      {"&;", "&;"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#12a;", "&#12a;"},
      {"&abcdefghijkl;", "&abcdefghijkl;"},  // a 12-character name is never a reference
      {"&#0000000065;", "A"},                // 11 characters: still one
      {"& amp;", "& amp;"},
      {"a & b", "a & b"},
      {"&&amp;", "&&"},
      {"&amp", "&amp"},
      // Not scalar values: the replacement character, never invalid UTF-8.
      {"&#x110000;", "\xEF\xBF\xBD"},
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"&#57343;", "\xEF\xBF\xBD"},
      {"&#xFFFFFFFF;", "\xEF\xBF\xBD"},
      {"&#4294967295;", "\xEF\xBF\xBD"},
      // Digits beyond 32 bits: left as text.
      {"&#xFFFFFFFFF;", "&#xFFFFFFFFF;"},
      {"&#4294967296;", "&#4294967296;"},
      {"plain text", "plain text"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_xml_entities(c.in), c.out) << c.in;
}

TEST(AppendUtf8, EncodesEveryLength) {
  std::string s;
  append_utf8(s, 0x41);
  append_utf8(s, 0x7FF);
  append_utf8(s, 0xFFFF);
  append_utf8(s, 0x10FFFF);
  EXPECT_EQ(s, "A\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF");
}

}  // namespace
}  // namespace svgscene
