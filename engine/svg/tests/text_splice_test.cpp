#include "svg/text_splice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace svgnorm {
namespace {

std::vector<TagAttribute> scan(const std::string& text) {
  std::vector<TagAttribute> out;
  scan_tag_attributes(text, 0, text.size(), out);
  return out;
}

TEST(ScanTagAttributes, ReadsQuotedUnquotedAndBareAttributes) {
  const std::string text = R"( a="1"  b = 'x y' c=plain d /e="" f)";
  const auto attrs = scan(text);
  ASSERT_EQ(attrs.size(), 6u);
  EXPECT_EQ(attrs[0].name, "a");
  EXPECT_EQ(attrs[0].value, "1");
  EXPECT_TRUE(attrs[0].quoted);
  EXPECT_EQ(text.substr(attrs[0].name_begin, attrs[0].end - attrs[0].name_begin), R"(a="1")");
  EXPECT_EQ(text.substr(attrs[0].value_begin, attrs[0].value_end - attrs[0].value_begin), "1");

  EXPECT_EQ(attrs[1].name, "b");
  EXPECT_EQ(attrs[1].value, "x y");
  EXPECT_EQ(text.substr(attrs[1].name_begin, attrs[1].end - attrs[1].name_begin), "b = 'x y'");

  EXPECT_EQ(attrs[2].value, "plain");
  EXPECT_FALSE(attrs[2].quoted);
  EXPECT_EQ(attrs[2].end, attrs[2].value_end);

  EXPECT_EQ(attrs[3].name, "d");
  EXPECT_EQ(attrs[3].value_begin, 0u);
  EXPECT_EQ(attrs[3].value_end, 0u);
  EXPECT_EQ(attrs[3].end, attrs[3].name_begin + 1);

  EXPECT_EQ(attrs[4].name, "e");
  EXPECT_EQ(attrs[4].value, "");
  EXPECT_TRUE(attrs[4].quoted);
  EXPECT_EQ(attrs[5].name, "f");
}

TEST(ScanTagAttributes, ToleratesBrokenTails) {
  // A stray '=' is passed over; a missing closing quote runs to the end of the range.
  auto attrs = scan(R"( = a="unterminated)");
  ASSERT_EQ(attrs.size(), 1u);
  EXPECT_EQ(attrs[0].name, "a");
  EXPECT_EQ(attrs[0].value, "unterminated");
  EXPECT_EQ(attrs[0].end, 18u);

  attrs = scan(" a= ");
  ASSERT_EQ(attrs.size(), 1u);
  EXPECT_EQ(attrs[0].value, "");
  EXPECT_EQ(attrs[0].value_begin, 4u);
  EXPECT_EQ(attrs[0].end, 4u);

  // Only [from, to) is read.
  const std::string tag = R"(<rect x="1" y="2"/>)";
  std::vector<TagAttribute> out;
  scan_tag_attributes(tag, 5, 11, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "x");
  out.clear();
  scan_tag_attributes(tag, 5, 1000, out);  // an end beyond the text is clamped
  EXPECT_EQ(out.size(), 2u);
}

TEST(ApplyTextSplices, AppliesFromLastToFirstAndKeepsUntouchedBytes) {
  const std::string text = "0123456789";
  EXPECT_EQ(apply_text_splices(text, {}), text);
  EXPECT_EQ(apply_text_splices(text, {{2, 4, "ab"}, {7, 7, "X"}, {0, 1, ""}}), "1ab456X789");
  // Order in the list does not matter.
  EXPECT_EQ(apply_text_splices(text, {{0, 1, ""}, {7, 7, "X"}, {2, 4, "ab"}}), "1ab456X789");
  // An insertion right at the end of a removed range survives the removal.
  EXPECT_EQ(apply_text_splices(text, {{3, 5, ""}, {5, 5, "+"}}), "012+56789");
}

TEST(ApplyTextSplices, SkipsSplicesOutsideTheTextOrReversed) {
  const std::string text = "abcdef";
  EXPECT_EQ(apply_text_splices(text, {{7, 8, "x"}, {4, 2, "y"}, {6, 6, "!"}}), "abcdef!");
}

// Overlapping splices behave as if applied one after another to the current copy.
TEST(ApplyTextSplices, OverlapsMatchSequentialApplication) {
  auto sequential = [](std::string text, std::vector<TextSplice> splices) {
    std::stable_sort(splices.begin(), splices.end(),
                     [](const TextSplice& a, const TextSplice& b) { return a.begin > b.begin; });
    for (const auto& s : splices) {
      if (s.begin > text.size() || s.end > text.size() || s.end < s.begin) continue;
      text.replace(s.begin, s.end - s.begin, s.replacement);
    }
    return text;
  };
  const std::string text = "abcdefghijklmnop";
  const std::vector<std::vector<TextSplice>> cases = {
      {{5, 9, "XY"}, {3, 6, "Q"}},
      {{5, 9, ""}, {3, 12, "long replacement"}},
      {{10, 16, ""}, {8, 12, "z"}},  // reaches past the shrunken copy: skipped
      {{12, 13, "123456"}, {10, 15, "-"}, {2, 11, ""}},
      {{4, 4, "ins"}, {4, 4, "ert"}, {1, 6, "_"}},
  };
  for (const auto& c : cases) EXPECT_EQ(apply_text_splices(text, c), sequential(text, c));
}

}  // namespace
}  // namespace svgnorm
