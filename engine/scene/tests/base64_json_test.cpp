#include <gtest/gtest.h>

#include <string>

#include "scene/base64.h"
#include "scene/json_string.h"

namespace svgscene {
namespace {

TEST(Base64Test, EncodesWithPaddingAndRoundTrips) {
  using namespace std::string_literals;
  struct Case {
    std::string plain, coded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"[]", "W10="},
      {"\xff\xfe\x00"s, "//4A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base64_encode(c.plain), c.coded) << c.coded;
    EXPECT_EQ(base64_decode_lenient(c.coded), c.plain) << c.coded;
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(base64_decode_lenient(base64_encode(all)), all);
}

TEST(Base64Test, LenientReaderSkipsJunkAndDropsLeftoverBits) {
  EXPECT_EQ(base64_decode_lenient(" Zm9v\nYmFy \t"), "foobar");
  EXPECT_EQ(base64_decode_lenient("Zm=9v"), "foo");  // "=" is skipped, not an end mark
  EXPECT_EQ(base64_decode_lenient("Z!m*9~v"), "foo");
  EXPECT_EQ(base64_decode_lenient("Zm9vY"), "foo");  // six bits left over are dropped
  EXPECT_EQ(base64_decode_lenient("===="), "");
  EXPECT_EQ(base64_decode_lenient("\xC3\xA9"), "");
}

TEST(Base64Test, StrictReaderRefusesCharactersOutsideTheAlphabet) {
  std::string out = "old";
  EXPECT_TRUE(base64_decode(" Zm9v\nYm\r\tFy==", out));
  EXPECT_EQ(out, "foobar");
  EXPECT_TRUE(base64_decode("Zm9vY", out));  // six bits left over are dropped
  EXPECT_EQ(out, "foo");
  EXPECT_FALSE(base64_decode("Zm9v!Zm9v", out));
  EXPECT_EQ(out, "foo");  // what was read before the bad character
  EXPECT_FALSE(base64_decode("Zm9v\f", out));
  EXPECT_TRUE(base64_decode("", out));
  EXPECT_EQ(out, "");
}

TEST(JsonStringTest, StoredFormEscapesOnlyFiveCharacters) {
  using namespace std::string_literals;
  EXPECT_EQ(json_escape_stored("a\"b\\c\t\n\r"), "a\\\"b\\\\c\\t\\n\\r");
  const std::string kept = "\x01\x1f\x7f\xC3\xA9\xFF/"s;
  EXPECT_EQ(json_escape_stored(kept), kept);
}

TEST(JsonStringTest, EscapesControlsQuotesAndBackslashes) {
  EXPECT_EQ(json_escape("a\"b\\c"), "a\\\"b\\\\c");
  EXPECT_EQ(json_escape("\t\n\r"), "\\t\\n\\r");
  EXPECT_EQ(json_escape(std::string("\x00\x01\x1f\x7f", 4)), "\\u0000\\u0001\\u001f\x7f");
  EXPECT_EQ(json_escape("/ <>&'"), "/ <>&'");
}

TEST(JsonStringTest, KeepsValidUtf8AndReplacesIllFormedSequences) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\x80\x80", fffd + fffd},  // stray continuation bytes, one each
      {"\xC0\xAF", fffd + fffd},  // overlong lead is never valid
      {"\xE2\x82", fffd},         // truncated at the end
      {"\xE2\x82"
       "A",
       fffd + "A"},                                     // truncated before ASCII
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
      {"\xF0\x9F\x98"
       "\"",
       fffd + "\\\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_escape(c.in), c.out);
}

}  // namespace
}  // namespace svgscene
