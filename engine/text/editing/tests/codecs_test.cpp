#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "scene/base64.h"
#include "text/editing/editor_json.h"
#include "text/editing/text_codecs.h"

namespace svgscene {
namespace {

TEST(XmlText, Decode) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"A&amp;B &lt;i&gt;", "A&B <i>"},
      {"&quot;&apos;", "\"'"},
      {"&#x41;&#66;&#X43;", "ABC"},
      {"&nbsp; & &amp", "&nbsp; & &amp"},
      {"&#0;&#x0;", "&#0;&#x0;"},
      {"&#12a;&#x;&#;", "&#12a;&#x;&#;"},
      {"&#0000000065;", "A"},                // name of 11 characters: still read
      {"&#00000000065;", "&#00000000065;"},  // 12 characters: too long
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      // Values that are no character decode to U+FFFD instead of wrapping or invalid UTF-8.
      {"&#4294967361;", "\xEF\xBF\xBD"},
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"&#x110000;", "\xEF\xBF\xBD"},
      {"&#xFFFFFFFFF;", "\xEF\xBF\xBD"},
      {"&#1114111;", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_text_decode(c.in), c.out) << c.in;
}

TEST(XmlText, EncodeRoundTrips) {
  EXPECT_EQ(xml_text_encode("a&b<c>\"d'"), "a&amp;b&lt;c&gt;\"d'");
  const std::string text = "x & y < z > \"q\" &amp;";
  EXPECT_EQ(xml_text_decode(xml_text_encode(text)), text);
}

TEST(EditorJson, ReadInt) {
  struct Case {
    const char* json;
    std::int64_t value;
    bool ok;
  } cases[] = {
      {" -12", -12, true},
      {"1-2", 1, true},
      {"-", 0, true},
      {"x", 0, false},
      {"99999999999999999999999", std::numeric_limits<std::int64_t>::max(), true},
      {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min(), true},
  };
  for (const Case& c : cases) {
    JsonCursor cur{c.json};
    EXPECT_EQ(json_read_int(cur), c.value) << c.json;
    EXPECT_EQ(cur.ok, c.ok) << c.json;
  }
}

TEST(EditorJson, ReadString) {
  JsonCursor cur{R"( "a\"b\n\u0041\/" rest)"};
  EXPECT_EQ(json_read_string(cur), "a\"b\nu0041/");
  EXPECT_TRUE(cur.ok);
  EXPECT_EQ(cur.json.substr(cur.pos), " rest");
  JsonCursor open{R"("abc\)"};
  json_read_string(open);
  EXPECT_FALSE(open.ok);
}

AreaParaOverride para(std::optional<std::string> align = {}, std::optional<double> il = {}) {
  AreaParaOverride p;
  p.align = std::move(align);
  p.indent_left = il;
  return p;
}

TEST(AreaParas, EncodeFixedForm) {
  AreaParaOverride auto_lead = para("c");
  auto_lead.auto_leading = true;
  auto_lead.leading = 30;
  AreaParaOverride numbers;
  numbers.indent_first = 0;
  numbers.space_before = 3;
  numbers.hyphenate = 5;
  numbers.leading = 14.4;
  AreaParaOverride only_false_auto;
  only_false_auto.auto_leading = false;
  AreaParaOverride quoted = para("a\"\\\n\x01");
  struct Case {
    std::vector<AreaParaOverride> list;
    const char* json;
  } cases[] = {
      {{auto_lead}, R"([{"align":"c","lead":"auto"}])"},
      {{{}, para({}, 12.5)}, R"([null,{"il":12.5}])"},
      {{numbers}, R"([{"ifi":0,"sb":3,"hy":1,"lead":14.4}])"},
      {{only_false_auto}, R"([{}])"},
      {{quoted}, "[{\"align\":\"a\\\"\\\\\\n\x01\"}]"},
      {{para("r"), {}, {}}, R"([{"align":"r"}])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_area_paras(c.list), base64_encode(c.json)) << c.json;
    // What is written reads back to the same stored value (an object that sets nothing reads
    // as an empty entry, and trailing empty entries are dropped).
    if (c.list.size() == 1 && c.list[0].auto_leading == false) continue;
    EXPECT_EQ(encode_area_paras(decode_area_paras(base64_encode(c.json))), base64_encode(c.json))
        << c.json;
  }
  EXPECT_EQ(encode_area_paras({{}, {}}), "");
}

TEST(AreaParas, Decode) {
  const auto two = decode_area_paras(base64_encode(R"( [ null , { "il" : 12.5 } ] trailing)"));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(two[0].empty());
  EXPECT_EQ(two[1].indent_left, 12.5);

  const auto hy = decode_area_paras(base64_encode(R"([{"hy":true,"il":"7px","lead":"auto"}])"));
  ASSERT_EQ(hy.size(), 1u);
  EXPECT_EQ(hy[0].hyphenate, 1);
  EXPECT_EQ(hy[0].indent_left, 7);
  EXPECT_EQ(hy[0].auto_leading, true);

  for (const char* bad : {R"([{"il":null}])", R"([{"il":}])", R"([{"il":1)", R"({"il":1})",
                          R"([{"il" 1}])", R"([{"il":1}x])", R"([{il:1}])", "[", ""}) {
    EXPECT_TRUE(decode_area_paras(base64_encode(bad)).empty()) << bad;
  }
  EXPECT_TRUE(decode_area_paras("not base64!").empty());
  // Numbers that do not fit a double read as 0, so every decoded value can be written back.
  const auto huge = decode_area_paras(base64_encode(R"([{"il":"1e999","ir":"inf"}])"));
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(huge[0].indent_left, 0);
  EXPECT_EQ(huge[0].indent_right, 0);
}

TEST(AreaParas, ClearAlignOverride) {
  std::string out = "untouched";
  EXPECT_FALSE(clear_para_align_override(base64_encode(R"([{"il":1}])"), out));
  EXPECT_EQ(out, "untouched");
  EXPECT_FALSE(clear_para_align_override("", out));
  EXPECT_TRUE(clear_para_align_override(base64_encode(R"([{"align":"r"}])"), out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(
      clear_para_align_override(base64_encode(R"([{"align":"r"},{"align":"c","sa":2}])"), out));
  EXPECT_EQ(out, base64_encode(R"([null,{"sa":2}])"));
}

}  // namespace
}  // namespace svgscene
