#include "text/editing/area_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/editing/code_points.h"

namespace svgscene {
namespace {

// 10 px per code point.
double fixed_width(const std::string& s, const AreaFont&) {
  double n = 0;
  for (std::size_t p = 0; p < s.size(); p += code_point_length(s, p, Utf8Rule::cut_at_break)) ++n;
  return 10 * n;
}

// As fixed_width, less 5 px for every "AV" pair: widths of pieces do not add up to the whole.
double kerned_width(const std::string& s, const AreaFont& f) {
  double w = fixed_width(s, f);
  for (std::size_t p = s.find("AV"); p != std::string::npos; p = s.find("AV", p + 1)) w -= 5;
  return w;
}

// Clears the process-wide slots around each test.
class AreaLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    set_area_hyphenator({});
    set_area_paragraph_provider({});
  }
  void TearDown() override { SetUp(); }

  static AreaReflow lay_out(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                            const AreaMeasure& m = fixed_width) {
    return reflow_area_text(text, frame, attrs, m, nullptr);
  }
  static std::vector<std::string> texts(const AreaReflow& r) {
    std::vector<std::string> out;
    for (const AreaTspan& t : r.tspans) out.push_back(t.text);
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(AreaLayout, EmptyTextAndEmptyParagraphs) {
  AreaAttrs attrs;
  attrs.indent_left = 3;
  attrs.indent_first = 2;
  attrs.baseline = 1;
  const AreaReflow r = lay_out("", {10, 20, 100, 100}, attrs);
  ASSERT_EQ(r.tspans.size(), 1u);
  EXPECT_EQ(r.tspans[0].text, "");
  EXPECT_DOUBLE_EQ(r.tspans[0].x, 15);
  EXPECT_DOUBLE_EQ(r.tspans[0].y, 20 + 0.8 * 16 - 1);
  EXPECT_FALSE(r.overflow);
  EXPECT_FALSE(r.placeholder);
  EXPECT_EQ(r.overflow_at, 0u);

  const AreaReflow two = lay_out("a\n", {0, 0, 100, 100}, AreaAttrs{});
  ASSERT_EQ(two.tspans.size(), 2u);
  EXPECT_EQ(two.tspans[1].start, 2u);
  EXPECT_EQ(two.tspans[1].end, 2u);
  EXPECT_DOUBLE_EQ(two.tspans[1].y - two.tspans[0].y, 19.2);
}

TEST_F(AreaLayout, PlaceholderWhenNothingFits) {
  // Content height 12.78 < 0.8 x 16 - 0.01: not even the first baseline fits.
  for (bool slotted : {false, true}) {
    AreaAttrs attrs;
    if (slotted) attrs.exclusions.push_back({500, 500, 1, 1});
    const AreaReflow r = lay_out("hello world", {0, 0, 100, 12.78}, attrs);
    ASSERT_EQ(r.tspans.size(), 1u);
    EXPECT_TRUE(r.placeholder);
    EXPECT_TRUE(r.overflow);
    EXPECT_EQ(r.overflow_at, 0u);
    EXPECT_EQ(r.tspans[0].text, "");
    EXPECT_EQ(r.tspans[0].line_height, 19.2);
  }
}

TEST_F(AreaLayout, EmptyMeasurerLaysOutNothing) {
  const AreaReflow r = reflow_area_text("some text", {0, 0, 100, 100}, AreaAttrs{}, {}, nullptr);
  EXPECT_TRUE(r.tspans.empty());
  EXPECT_TRUE(r.overflow);
  EXPECT_EQ(r.overflow_at, 0u);
  const AreaChainReflow c = reflow_thread_chain("x", {AreaFrame{}}, {AreaAttrs{}}, {}, nullptr);
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_TRUE(c.overflow);
}

TEST_F(AreaLayout, BreaksWordsAndOverflows) {
  // 6 code points per line.
  const AreaReflow r = lay_out("aaa bb cc dddd e", {0, 0, 60, 60}, AreaAttrs{});
  EXPECT_EQ(texts(r), (Lines{"aaa bb", "cc", "dddd e"}));
  EXPECT_EQ(r.tspans[0].end, 7u);  // the blank at the break lies before the next line
  EXPECT_FALSE(r.overflow);

  const AreaReflow over = lay_out("aaa bb cc dddd e", {0, 0, 60, 30}, AreaAttrs{});
  EXPECT_EQ(texts(over), (Lines{"aaa bb"}));
  EXPECT_TRUE(over.overflow);
  EXPECT_EQ(over.overflow_at, 7u);
}

TEST_F(AreaLayout, CutsLongWordsByCodePoints) {
  // "ab" + U+1F600 (4 bytes) + "cd": two code points per 20 px line.
  const std::string word =
      "ab\xF0\x9F\x98\x80"
      "cd";
  const AreaReflow r = lay_out(word, {0, 0, 20, 200}, AreaAttrs{});
  EXPECT_EQ(texts(r), (Lines{"ab",
                             "\xF0\x9F\x98\x80"
                             "c",
                             "d"}));
  // A line narrower than one code point still takes one.
  const AreaReflow narrow = lay_out("xyz", {0, 0, 1, 200}, AreaAttrs{});
  EXPECT_EQ(texts(narrow), (Lines{"x", "y", "z"}));
  // A truncated sequence before the cut stays whole: its lead byte and the continuation bytes.
  const AreaReflow broken = lay_out("\xE2\x82zz", {0, 0, 10, 200}, AreaAttrs{});
  EXPECT_EQ(texts(broken), (Lines{"\xE2\x82", "z", "z"}));
}

TEST_F(AreaLayout, MeasuresWholeStretchesNotSums) {
  // "AVAVAV" in 30 px: "AVAV" measures 30 as a whole (10 x 4 - 2 x 5), so four code points fit
  // where summed code points would allow three.
  const AreaReflow r = lay_out("AVAVAV", {0, 0, 30, 200}, AreaAttrs{}, kerned_width);
  EXPECT_EQ(texts(r), (Lines{"AVAV", "AV"}));
  AreaAttrs slotted;
  slotted.exclusions.push_back({500, 500, 1, 1});
  const AreaReflow s = lay_out("AVAVAV", {0, 0, 30, 200}, slotted, kerned_width);
  EXPECT_EQ(texts(s), (Lines{"AVAV", "AV"}));
}

TEST_F(AreaLayout, HyphenationByTheLetterRule) {
  AreaAttrs attrs;
  attrs.hyphenate = true;
  struct Case {
    const char* text;
    double width;
    Lines lines;
  } cases[] = {
      // Five letters: only after the second one (two before, three after).
      {"a abcde", 60, {"a ab-", "cde"}},
      {"a abcd", 50, {"a", "abcd"}},            // four code points never break
      {"a ab1de", 60, {"a", "ab1de"}},          // no break next to a digit
      {"a abcdefgh", 70, {"a abcd-", "efgh"}},  // the last break that fits
      {"abcdefgh", 40, {"abcd", "efgh"}},       // a first word is cut, never hyphenated
      {"a \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       60,
       {"a \xC3\xA9\xC3\xA9-", "\xC3\xA9\xC3\xA9\xC3\xA9"}},
  };
  for (const Case& c : cases) {
    const AreaReflow r = lay_out(c.text, {0, 0, c.width, 500}, attrs);
    EXPECT_EQ(texts(r), c.lines) << c.text;
  }
  const AreaReflow h = lay_out("a abcde", {0, 0, 60, 500}, attrs);
  EXPECT_TRUE(h.tspans[0].hyphenated);
  EXPECT_EQ(h.tspans[0].end, 4u);
  EXPECT_EQ(h.tspans[1].start, 4u);

  // With a hyphenator only its positions count.
  set_area_hyphenator([](const std::string& word) {
    return word == "abcdefgh" ? std::vector<unsigned long>{3} : std::vector<unsigned long>{};
  });
  EXPECT_TRUE(area_hyphenator_installed());
  EXPECT_EQ(texts(lay_out("a abcdefgh", {0, 0, 70, 500}, attrs)), (Lines{"a abc-", "defgh"}));
  EXPECT_EQ(texts(lay_out("a abcdefgi", {0, 0, 70, 500}, attrs)), (Lines{"a", "abcdefg", "i"}));
  // The slot strategy hyphenates the same way.
  attrs.exclusions.push_back({500, 500, 1, 1});
  EXPECT_EQ(texts(lay_out("a abcdefgh", {0, 0, 70, 500}, attrs)), (Lines{"a abc-", "defgh"}));
}

TEST_F(AreaLayout, AlignmentAndJustification) {
  AreaAttrs attrs;
  struct Case {
    const char* align;
    Lines lines;
    std::vector<double> x;
    std::vector<std::string> anchors;
    std::vector<double> spacing;
  } cases[] = {
      {"l", {"aa bb", "cc  "}, {0, 0}, {"", ""}, {0, 0}},
      {"c", {"aa bb", "cc"}, {35, 35}, {"middle", "middle"}, {0, 0}},
      {"r", {"aa bb", "cc"}, {70, 70}, {"end", "end"}, {0, 0}},
      {"jl", {"aa bb", "cc  "}, {0, 0}, {"", ""}, {20, 0}},
      {"jr", {"aa bb", "cc"}, {0, 70}, {"", "end"}, {20, 0}},
      {"ja", {"aa bb", "cc  "}, {0, 0}, {"", ""}, {20, 0}},  // no space on the last line
  };
  for (const Case& c : cases) {
    attrs.align = c.align;
    const AreaReflow r = lay_out("aa bb cc  ", {0, 0, 70, 100}, attrs);
    EXPECT_EQ(texts(r), c.lines) << c.align;
    for (std::size_t i = 0; i < r.tspans.size() && i < c.x.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.tspans[i].x, c.x[i]) << c.align << " " << i;
      EXPECT_EQ(r.tspans[i].anchor, c.anchors[i]) << c.align << " " << i;
      EXPECT_DOUBLE_EQ(r.tspans[i].word_spacing, c.spacing[i]) << c.align << " " << i;
      EXPECT_DOUBLE_EQ(r.tspans[i].justify_width, c.spacing[i] > 0 ? 70 : 0);
    }
  }
  // Word spacing follows the horizontal scale and adds the font's own word spacing.
  attrs.align = "jl";
  attrs.font.hscale = 2;
  attrs.font.word_spacing = "1px";
  EXPECT_DOUBLE_EQ(lay_out("aa bb cc", {0, 0, 70, 100}, attrs).tspans[0].word_spacing, 11);
}

TEST_F(AreaLayout, VerticalAlignment) {
  AreaAttrs attrs;
  struct Case {
    const char* valign;
    double first;
    double second;
  } cases[] = {
      // Two lines: baselines 12.8 and 32; slack = 100 - (32 - 12.8 + 19.2) = 61.6.
      {"top", 12.8, 32},
      {"center", 12.8 + 30.8, 32 + 30.8},
      {"bottom", 12.8 + 61.6, 32 + 61.6},
      {"justify", 12.8, 32 + 61.6},
  };
  for (const Case& c : cases) {
    attrs.valign = c.valign;
    const AreaReflow r = lay_out("aaaa bbbb", {0, 0, 50, 100}, attrs);
    ASSERT_EQ(r.tspans.size(), 2u);
    EXPECT_NEAR(r.tspans[0].y, c.first, 1e-9) << c.valign;
    EXPECT_NEAR(r.tspans[1].y, c.second, 1e-9) << c.valign;
  }
  attrs.valign = "justify";
  EXPECT_NEAR(lay_out("a", {0, 0, 50, 100}, attrs).tspans[0].y, 12.8, 1e-9);
  attrs.valign = "bottom";
  attrs.outline = {{{0, 0}, {50, 0}, {50, 100}, {0, 100}}};
  EXPECT_NEAR(lay_out("a", {0, 0, 50, 100}, attrs).tspans[0].y, 12.8, 1e-9);
}

TEST_F(AreaLayout, ParagraphSpacingAndBlanks) {
  AreaAttrs attrs;
  attrs.space_before = 5;
  attrs.space_after = 7;
  // A carriage return before the line feed is a blank inside the first paragraph.
  const AreaReflow r = lay_out("ab\r\ncd", {0, 0, 100, 100}, attrs);
  ASSERT_EQ(r.tspans.size(), 2u);
  EXPECT_DOUBLE_EQ(r.tspans[0].y, 12.8);  // the first paragraph's space before does not move it
  EXPECT_DOUBLE_EQ(r.tspans[1].y, 12.8 + 19.2 + 12);
  EXPECT_EQ(r.tspans[0].end, 3u);
  EXPECT_EQ(r.tspans[0].text, "ab\r");
}

TEST_F(AreaLayout, StyleHooksSizeTheLine) {
  AreaStyleHooks hooks;
  hooks.offset = 100;
  std::vector<std::size_t> seen;
  hooks.advance = [&](std::size_t a, std::size_t b, const AreaFont&) {
    seen.push_back(a);
    return 10.0 * static_cast<double>(b - a);
  };
  hooks.max_size = [](std::size_t a, std::size_t b, const AreaFont&) {
    return a <= 104 && 104 < b ? 30.0 : 0.0;  // the fifth character is large
  };
  AreaAttrs automatic;
  automatic.auto_leading = true;
  const AreaReflow r =
      reflow_area_text("abc defg hi", {0, 0, 40, 200}, automatic, fixed_width, &hooks);
  ASSERT_EQ(r.tspans.size(), 3u);
  EXPECT_EQ(r.tspans[0].font_size, 16);
  EXPECT_EQ(r.tspans[1].font_size, 30);
  EXPECT_EQ(r.tspans[1].line_height, 36);
  EXPECT_DOUBLE_EQ(r.tspans[1].y - r.tspans[0].y, 36);
  ASSERT_FALSE(seen.empty());
  EXPECT_GE(seen.front(), 100u);
  // The slot strategy keeps the base size.
  AreaAttrs slotted;
  slotted.exclusions.push_back({500, 500, 1, 1});
  const AreaReflow s =
      reflow_area_text("abc defg hi", {0, 0, 40, 200}, slotted, fixed_width, &hooks);
  for (const AreaTspan& t : s.tspans) EXPECT_EQ(t.font_size, 16);
}

TEST_F(AreaLayout, ExclusionsAndOutlines) {
  AreaAttrs attrs;
  // The exclusion covers the left half of the first line band.
  attrs.exclusions.push_back({0, 0, 50, 10});
  const AreaReflow r = lay_out("aaa bbb", {0, 0, 100, 100}, attrs);
  EXPECT_EQ(texts(r), (Lines{"aaa", "bbb"}));
  EXPECT_DOUBLE_EQ(r.tspans[0].x, 50);
  EXPECT_DOUBLE_EQ(r.tspans[1].x, 0);
  // One that covers the whole width pushes the line below it, a leading at a time.
  attrs.exclusions = {{0, 0, 100, 30}};
  const AreaReflow below = lay_out("aaa", {0, 0, 100, 100}, attrs);
  ASSERT_EQ(below.tspans.size(), 1u);
  EXPECT_DOUBLE_EQ(below.tspans[0].y, 12.8 + 2 * 19.2);

  // A diamond: lines in the middle are widest.
  AreaAttrs shaped;
  shaped.outline = {{{50, 0}, {100, 50}, {50, 100}, {0, 50}}};
  const AreaReflow d = lay_out("aa bb cc dd ee ff gg", {0, 0, 100, 100}, shaped);
  ASSERT_FALSE(d.tspans.empty());
  for (const AreaTspan& t : d.tspans) {
    EXPECT_GE(t.x, 0);
    EXPECT_LE(t.x + fixed_width(t.text, AreaFont{}), 100.001);
  }
  // A paragraph engine is not asked for shaped frames.
  shaped.para_engine = true;
  int asked = 0;
  set_area_paragraph_provider([&](const std::string&, const AreaFrame&, const AreaAttrs&,
                                  const AreaMeasure&, const AreaStyleHooks*, AreaReflow* out) {
    ++asked;
    out->tspans.assign(1, AreaTspan{});
    out->tspans[0].text = "provided";
    return true;
  });
  EXPECT_NE(texts(lay_out("aa", {0, 0, 100, 100}, shaped)), (Lines{"provided"}));
  EXPECT_EQ(asked, 0);
  AreaAttrs engine;
  engine.para_engine = true;
  EXPECT_EQ(texts(lay_out("aa", {0, 0, 100, 100}, engine)), (Lines{"provided"}));
  EXPECT_EQ(asked, 1);
  // A provider that declines leaves the built-in layout, its partial output discarded.
  set_area_paragraph_provider([](const std::string&, const AreaFrame&, const AreaAttrs&,
                                 const AreaMeasure&, const AreaStyleHooks*, AreaReflow* out) {
    out->tspans.resize(5);
    return false;
  });
  EXPECT_EQ(texts(lay_out("aa", {0, 0, 100, 100}, engine)), (Lines{"aa"}));
}

TEST_F(AreaLayout, FarAwayFramesAndBadLeadingsEnd) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    AreaFrame frame;
    double leading;
    bool shaped;
  } cases[] = {
      {{0, inf, 100, 100}, 19.2, true},
      {{0, 1e17, 100, 100}, 19.2, true},  // beyond 2^53 a step of 1 px does not move y
      {{0, 1e17, 100, 100}, 19.2, false},
      {{0, 0, 100, 1e12}, 19.2, true},
      {{0, 0, 100, 1e12}, 19.2, false},
      {{0, 0, 100, 100}, -5, false},
      {{0, 0, 100, 100}, 0, true},
      {{0, 0, 100, 100}, std::nan(""), false},
  };
  for (const Case& c : cases) {
    AreaAttrs attrs;
    attrs.leading = c.leading;
    attrs.auto_leading = false;
    // An exclusion as wide as the frame and far taller than it: no slot is ever found.
    attrs.exclusions.push_back({-10, -10, 200, 1e300});
    if (c.shaped) {
      attrs.outline = {{{c.frame.x, c.frame.y},
                        {c.frame.x + c.frame.w, c.frame.y},
                        {c.frame.x + c.frame.w, c.frame.y + c.frame.h},
                        {c.frame.x, c.frame.y + c.frame.h}}};
    }
    const AreaReflow r = lay_out("one two three", c.frame, attrs);
    EXPECT_TRUE(r.overflow);
    EXPECT_TRUE(r.placeholder);
  }
}

TEST_F(AreaLayout, ThreadChains) {
  const std::vector<AreaFrame> frames{{0, 0, 60, 30}, {0, 0, 60, 30}, {0, 0, 60, 30}};
  const std::vector<AreaAttrs> attrs(3);
  const AreaChainReflow fits = reflow_thread_chain("aaa bb", frames, attrs, fixed_width, nullptr);
  ASSERT_EQ(fits.frames.size(), 3u);
  EXPECT_FALSE(fits.overflow);
  EXPECT_EQ(fits.frames[1].text, "");
  ASSERT_EQ(fits.frames[1].reflow.tspans.size(), 1u);
  EXPECT_FALSE(fits.frames[1].reflow.placeholder);

  const AreaChainReflow over =
      reflow_thread_chain("aaa bb cc dd ee ff gg hh", frames, attrs, fixed_width, nullptr);
  EXPECT_TRUE(over.overflow);
  EXPECT_EQ(over.frames[1].text, "cc dd ee ff gg hh");
  EXPECT_EQ(over.frames[1].reflow.tspans[0].start, 0u);  // offsets count from the frame's text
  EXPECT_EQ(over.frames[2].text, "ee ff gg hh");
  EXPECT_TRUE(over.frames[2].reflow.overflow);
  EXPECT_EQ(over.frames[2].text.substr(over.frames[2].reflow.overflow_at), "gg hh");

  // The style hooks measure the first frame only.
  AreaStyleHooks hooks;
  int calls = 0;
  hooks.advance = [&](std::size_t a, std::size_t b, const AreaFont&) {
    ++calls;
    return 10.0 * static_cast<double>(b - a);
  };
  hooks.max_size = [](std::size_t, std::size_t, const AreaFont&) { return 0.0; };
  const AreaChainReflow hooked =
      reflow_thread_chain("aaa bb cc dd", {frames[0], frames[1]}, attrs, fixed_width, &hooks);
  EXPECT_GT(calls, 0);
  const int first_frame_calls = calls;
  EXPECT_EQ(hooked.frames[1].text, "cc dd");
  EXPECT_EQ(calls, first_frame_calls);
  EXPECT_TRUE(reflow_thread_chain("x", {}, attrs, fixed_width, nullptr).frames.empty());
}

}  // namespace
}  // namespace svgscene
