#include "jsonlite/jsonlite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace jsonlite {
namespace {

std::string error_of(const std::string& text) {
  Value v;
  v.kind = Kind::Number;
  std::string err = "untouched";
  EXPECT_FALSE(parse(text, v, &err)) << text;
  EXPECT_EQ(v.kind, Kind::Null);
  EXPECT_TRUE(v.items.empty());
  return err;
}

TEST(JsonLite, FailuresNameTheReasonAndTheByte) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "unexpected end at byte 0"},
      {"\xEF\xBB\xBF", "unexpected end at byte 3"},
      {"1 2", "trailing characters at byte 2"},
      {"[1,]", "bad number at byte 3"},
      {"{\"a\":1,}", "expected a member name at byte 7"},
      {"{\"ab\" 1}", "expected ':' at byte 6"},
      {"{\"a\" 1}", "expected ':' at byte 5"},
      {"[1 2]", "expected ',' or ']' at byte 3"},
      {"{\"a\":1 2}", "expected ',' or '}' at byte 7"},
      {"tru", "unexpected token at byte 0"},
      {"[truex]", "expected ',' or ']' at byte 5"},
      {"-", "bad number at byte 1"},
      {"-x", "bad number at byte 1"},
      {".5", "bad number at byte 0"},
      {"1.5.3", "bad number at byte 5"},
      {"1e", "bad number at byte 2"},
      {"1-2", "bad number at byte 3"},
      {"\"\\x\"", "bad escape at byte 3"},
      {"\"\\u12\"", "truncated \\u escape at byte 3"},
      {"\"\\u12g4\"", "bad \\u escape at byte 6"},
      {"\"a\tb\"", "control character in string at byte 2"},
      {"\"abc", "unterminated string at byte 4"},
      {"\"\\", "unterminated escape at byte 2"},
      {"// c\n1", "bad number at byte 0"},
      {"[", "unexpected end at byte 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(JsonLite, NumbersFollowStrtodInTheCLocale) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"01", 1},          {"1.", 1},           {"-0", -0.0},         {"1e5", 1e5},
               {"1.5E-3", 1.5e-3}, {"1e999", INFINITY}, {"-1e999", -INFINITY}};
  for (const auto& c : cases) {
    Value v;
    ASSERT_TRUE(parse(c.text, v)) << c.text;
    EXPECT_EQ(v.kind, Kind::Number);
    EXPECT_EQ(v.number, c.value) << c.text;
  }
  Value v;
  const std::string long_number = "0." + std::string(200, '1');
  ASSERT_TRUE(parse(long_number, v));
  EXPECT_NEAR(v.number, 0.1111111, 1e-6);
}

TEST(JsonLite, StringEscapesAndSurrogates) {
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"\"a\\u00e9\"", "a\xC3\xA9"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\ud83d\"", "\xEF\xBF\xBD"},
      {"\"\\ud83d\\u0041\"",
       "\xEF\xBF\xBD"
       "A"},
      {"\"\\ude00x\"",
       "\xEF\xBF\xBD"
       "x"},
      {"\"\\u0000\"", std::string(1, '\0')},
      {"\"\x7F\xFF\"", "\x7F\xFF"},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
  };
  for (const auto& c : cases) {
    Value v;
    ASSERT_TRUE(parse(c.text, v)) << c.text;
    EXPECT_EQ(v.string, c.bytes) << c.text;
  }
}

TEST(JsonLite, NestingStopsAt512) {
  auto nested = [](int n, const char* inner) {
    return std::string(n, '[') + inner + std::string(n, ']');
  };
  Value v;
  EXPECT_TRUE(parse(nested(512, "0"), v));
  EXPECT_EQ(error_of(nested(513, "0")), "nesting too deep at byte 513");
  EXPECT_TRUE(parse(nested(513, ""), v));
  EXPECT_FALSE(parse(nested(514, ""), v));
  EXPECT_FALSE(parse(std::string(100000, '['), v));
}

TEST(JsonLite, AccessorsReadTheFirstMemberAndForgive) {
  Value v;
  std::string err = "kept";
  ASSERT_TRUE(parse(R"( {"a":"x","a":2,"b":true,"c":0.5,"d":[],"e":{},"n":3} )", v, &err));
  EXPECT_EQ(err, "kept");
  EXPECT_EQ(v.keys.size(), 7u);
  EXPECT_EQ(v.get("a")->string, "x");
  EXPECT_EQ(v.num("a", 7), 7);
  EXPECT_EQ(v.num("b", 7), 1);
  EXPECT_TRUE(v.flag("c", false));
  EXPECT_EQ(v.str("n", "def"), "def");
  EXPECT_EQ(v.str("a", "def"), "x");
  ASSERT_NE(v.array("d"), nullptr);
  EXPECT_TRUE(v.array("d")->empty());
  EXPECT_EQ(v.array("e"), nullptr);
  EXPECT_EQ(v.get_path({}), &v);
  EXPECT_EQ(v.get_path({"e", "x"}), nullptr);
  EXPECT_EQ(v.items[3].get("a"), nullptr);
  ASSERT_TRUE(parse(" null ", v));
  EXPECT_EQ(v.kind, Kind::Null);
}

TEST(JsonLite, AgreesWithNlohmannOnStrictJson) {
  const char* texts[] = {R"({"k":[1,2.5,-3e2,true,false,null,"s\u00e9"],"o":{"x":{}}})",
                         R"([[],{},"",0,-0.125])"};
  for (const char* t : texts) {
    Value v;
    ASSERT_TRUE(parse(t, v));
    const nlohmann::json j = nlohmann::json::parse(t);
    EXPECT_EQ(v.keys.size(), j.is_object() ? j.size() : 0u);
    EXPECT_EQ(v.items.size(), j.size());
  }
}

}  // namespace
}  // namespace jsonlite
