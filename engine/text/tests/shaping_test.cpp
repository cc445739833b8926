#include "text/shaping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text_engine.h"
#include "text_test_support.h"

namespace svgscene {
namespace {

using testing_support::test_font;

// Logs every handler call with its data, so two shapings can be compared call by call.
class LoggingHandler final : public RunHandler {
 public:
  std::vector<std::string> calls;
  std::vector<std::uint16_t> glyphs;
  std::vector<PointF> positions;
  std::vector<std::uint32_t> clusters;

  void beginLine() override { calls.push_back("beginLine"); }
  void runInfo(const RunInfo& info) override {
    calls.push_back(
        "runInfo " + std::to_string(info.glyphCount) + " " + std::to_string(info.utf8Range.begin) +
        "+" + std::to_string(info.utf8Range.size) + " level " + std::to_string(info.bidiLevel) +
        " adv " + std::to_string(info.advance.x) + " tf " +
        std::to_string(info.font.typeface ? info.font.typeface->uniqueID() : 0));
  }
  void commitRunInfo() override { calls.push_back("commitRunInfo"); }
  Buffer runBuffer(const RunInfo& info) override {
    calls.push_back("runBuffer");
    base_ = glyphs.size();
    glyphs.resize(base_ + info.glyphCount);
    positions.resize(base_ + info.glyphCount);
    clusters.resize(base_ + info.glyphCount);
    return {
        glyphs.data() + base_, positions.data() + base_, nullptr, clusters.data() + base_, {0, 0}};
  }
  void commitRunBuffer(const RunInfo&) override { calls.push_back("commitRunBuffer"); }
  void commitLine() override { calls.push_back("commitLine"); }

 private:
  std::size_t base_ = 0;
};

class ShapingTest : public ::testing::Test {
 protected:
  static const TextEngine& engine() { return shared_text_engine(); }
  static Font font_of(const std::string& family, double size = 20) {
    TextFont tf;
    tf.familyList = family;
    tf.size = size;
    return engine().makeFont(tf);
  }
  static void shape(const std::string& text, const Font& font, RunHandler* h, bool kern = true,
                    const std::vector<FontFeature>* features = nullptr) {
    shape_runs(engine().shaper.get(), engine().fontMgr, text.data(), text.size(), font, h, kern,
               features);
  }
};

TEST(Utf8Decoding, InvalidSequencesBecomeReplacementOneByteEach) {
  struct Case {
    std::string bytes;
    std::vector<std::uint32_t> code_points;
  };
  const std::vector<Case> cases = {
      {"a\xC3\xA9", {'a', 0xE9}},
      {"\xFF"
       "a",
       {0xFFFD, 'a'}},                       // lone invalid byte
      {"a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},  // truncated at the end
      {"\x80", {0xFFFD}},                    // lone continuation byte
      {"\xC3(", {0xFFFD, '('}},              // bad following byte
      {"\xED\xA0\x80", {0xFFFD}},            // an encoded surrogate
      {"\xF4\x90\x80\x80", {0xFFFD}},        // beyond U+10FFFF
      {"\xF0\x9F\x98\x80", {0x1F600}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> got;
    for (std::size_t pos = 0; pos < c.bytes.size();) {
      got.push_back(next_utf8(c.bytes.data(), c.bytes.size(), pos));
    }
    EXPECT_EQ(got, c.code_points) << c.bytes;
  }
}

TEST(Utf8Encoding, NonCharactersAreWrittenAsReplacement) {
  for (std::uint32_t cp : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
    std::string s;
    append_utf8(s, cp);
    EXPECT_EQ(s, "\xEF\xBF\xBD") << cp;
  }
}

TEST_F(ShapingTest, FontWithoutTypefaceOrEmptyTextMakesNoCalls) {
  LoggingHandler h;
  Font none;
  shape("abc", none, &h);
  EXPECT_TRUE(h.calls.empty());
  float width = 5;
  EXPECT_EQ(shape_ui_line("", font_of("DejaVu Sans"), &width), nullptr);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(shape_ui_line("abc", none, &width), nullptr);
  EXPECT_EQ(width, 0);
}

TEST_F(ShapingTest, UiLineGivesBlobAndWidth) {
  float width = 0;
  auto blob = shape_ui_line("Artboard 1", font_of("DejaVu Sans", 12), &width);
  ASSERT_NE(blob, nullptr);
  EXPECT_GT(width, 30);
  ASSERT_EQ(blob->runs.size(), 1u);
  EXPECT_EQ(blob->runs[0].glyphs.size(), 10u);
}

TEST_F(ShapingTest, InvalidUtf8ShapesOneGlyphPerBadByte) {
  const Font font = font_of("DejaVu Sans");
  MeasuringRunHandler h;
  shape(
      "a\xFF"
      "b\xE2\x82",
      font, &h);
  // The truncated sequence at the end is two errors of one byte each.
  ASSERT_EQ(h.boxes.size(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(h.boxes[i].cluster, i);
}

TEST_F(ShapingTest, KerningOffChangesPairAdvances) {
  const Font font = font_of("DejaVu Sans", 100);
  MeasuringRunHandler kerned;
  MeasuringRunHandler plain;
  shape("AV", font, &kerned, true);
  shape("AV", font, &plain, false);
  EXPECT_LT(kerned.pen.x, plain.pen.x - 1);
  // A caller's feature comes first and kerning off still applies after it.
  const std::vector<FontFeature> liga_off{{font_axis_tag("liga"), 0}};
  MeasuringRunHandler both;
  shape("AV", font, &both, false, &liga_off);
  EXPECT_FLOAT_EQ(both.pen.x, plain.pen.x);
}

TEST_F(ShapingTest, CachedShapingRecordsOnceAndReplaysIdentically) {
  const TextEngine local;
  ShapeCache* cache = local.shapeCache();
  ASSERT_TRUE(cache->enabled());
  TextFont request;
  request.familyList = "DejaVu Sans";
  const Font font = local.makeFont(request);
  const std::string text = "Hello, world";
  LoggingHandler direct;
  shape_runs(local.shaper.get(), local.fontMgr, text.data(), text.size(), font, &direct, true,
             nullptr);
  LoggingHandler first;
  LoggingHandler second;
  shape_runs_cached(cache, local.shaper.get(), local.fontMgr, text.data(), text.size(), font,
                    &first, true, nullptr);
  shape_runs_cached(cache, local.shaper.get(), local.fontMgr, text.data(), text.size(), font,
                    &second, true, nullptr);
  const ShapeCacheStats stats = local.shapeCacheStats();
  EXPECT_EQ(stats.misses, 1u);
  EXPECT_EQ(stats.hits, 1u);
  EXPECT_EQ(stats.entries, 1u);
  EXPECT_GT(stats.bytes, text.size());
  for (const LoggingHandler* h : {&first, &second}) {
    EXPECT_EQ(h->calls, direct.calls);
    EXPECT_EQ(h->glyphs, direct.glyphs);
    EXPECT_EQ(h->clusters, direct.clusters);
    ASSERT_EQ(h->positions.size(), direct.positions.size());
    for (std::size_t i = 0; i < h->positions.size(); ++i) {
      EXPECT_FLOAT_EQ(h->positions[i].x, direct.positions[i].x);
      EXPECT_FLOAT_EQ(h->positions[i].y, direct.positions[i].y);
    }
  }
}

TEST_F(ShapingTest, ReplayStartsAtTheHandlersPen) {
  const TextEngine local;
  TextFont request;
  request.familyList = "DejaVu Sans";
  const Font font = local.makeFont(request);
  MeasuringRunHandler at0({0, 0});
  MeasuringRunHandler at50({50, 0});
  shape_runs_cached(local.shapeCache(), local.shaper.get(), local.fontMgr, "ab", 2, font, &at0,
                    true, nullptr);
  shape_runs_cached(local.shapeCache(), local.shaper.get(), local.fontMgr, "ab", 2, font, &at50,
                    true, nullptr);
  ASSERT_EQ(at0.boxes.size(), 2u);
  ASSERT_EQ(at50.boxes.size(), 2u);
  EXPECT_NEAR(at50.boxes[1].x - at0.boxes[1].x, 50, 1e-4);
  EXPECT_NEAR(at50.pen.x - at0.pen.x, 50, 1e-4);
}

TEST_F(ShapingTest, OversizedRecordingIsNeverStored) {
  const TextEngine local;
  TextFont request;
  request.familyList = "DejaVu Sans";
  const Font font = local.makeFont(request);
  // 22 bytes per glyph: 150,000 glyphs cost more than 3 MiB.
  const std::string text(150000, 'x');
  for (int i = 0; i < 2; ++i) {
    MeasuringRunHandler h;
    shape_runs_cached(local.shapeCache(), local.shaper.get(), local.fontMgr, text.data(),
                      text.size(), font, &h, true, nullptr);
    EXPECT_EQ(h.boxes.size(), text.size());
  }
  const ShapeCacheStats stats = local.shapeCacheStats();
  EXPECT_EQ(stats.misses, 2u);
  EXPECT_EQ(stats.entries, 0u);
  EXPECT_EQ(stats.bytes, 0u);
}

TEST(ShapeCacheLimits, EvictsLeastRecentlyUsedBeyondEntryLimit) {
  ShapeCache cache;
  cache.setEnabled(true);
  auto rec = std::make_shared<ShapedRecording>();
  rec->cost = 100;
  for (std::size_t i = 0; i <= ShapeCache::kMaxEntries; ++i) {
    cache.insert("k" + std::to_string(i), rec);
    if (i == 0) cache.insert("k0", rec);  // a second insert of a present key does nothing
  }
  ShapeCacheStats stats = cache.stats();
  EXPECT_EQ(stats.entries, ShapeCache::kMaxEntries);
  EXPECT_EQ(cache.lookup("k0"), nullptr);
  EXPECT_NE(cache.lookup("k1"), nullptr);
  stats = cache.stats();
  std::uint64_t key_bytes = 0;
  for (std::size_t i = 1; i <= ShapeCache::kMaxEntries; ++i) {
    key_bytes += 1 + std::to_string(i).size();
  }
  EXPECT_EQ(stats.bytes, key_bytes + 100 * ShapeCache::kMaxEntries);
  // Byte budget: recordings of 2 MiB each leave room for eleven of them.
  ShapeCache big;
  auto heavy = std::make_shared<ShapedRecording>();
  heavy->cost = 2 * 1024 * 1024;
  for (int i = 0; i < 20; ++i) big.insert("h" + std::to_string(i), heavy);
  EXPECT_LE(big.stats().bytes, ShapeCache::kMaxBytes);
  EXPECT_EQ(big.stats().entries, 11u);
}

// The first font (among the installed ones) with a glyph for `cp`, or null.
std::shared_ptr<const Typeface> installed_font_for(std::uint32_t cp) {
  FontManager system;
  return system.matchFamilyStyleCharacter("", FontStyle{}, cp);
}

TEST_F(ShapingTest, FallbackGivesAlternatingRunsInFontsThatHaveTheCharacters) {
  constexpr std::uint32_t kKa = 0x0915;  // DEVANAGARI LETTER KA
  if (!installed_font_for(kKa)) GTEST_SKIP() << "no installed font covers Devanagari";
  const Font font = font_of("DejaVu Sans");
  ASSERT_TRUE(font.typeface);
  ASSERT_FALSE(font.typeface->hasGlyph(kKa));
  CollectRunHandler h;
  // a, KA, VIRAMA-free sign AA, b, KA, c
  shape(
      "a\xE0\xA4\x95\xE0\xA4\xBE"
      "b\xE0\xA4\x95"
      "c",
      font, &h);
  ASSERT_EQ(h.runs.size(), 5u);
  for (std::size_t i = 0; i < h.runs.size(); ++i) {
    const bool latin = i % 2 == 0;
    EXPECT_EQ(h.runs[i].font.typeface == font.typeface, latin) << i;
    if (!latin) {
      EXPECT_TRUE(h.runs[i].font.typeface->hasGlyph(kKa));
      for (const auto& g : h.runs[i].glyphs) EXPECT_NE(g.id, 0);
    }
  }
}

TEST_F(ShapingTest, CombiningMarkStaysInTheFallbackRunThatHasIt) {
  constexpr std::uint32_t kKa = 0x0915;
  const auto fallback = installed_font_for(kKa);
  if (!fallback || !fallback->hasGlyph(0x0301)) GTEST_SKIP() << "no suitable fallback font";
  const Font font = font_of("DejaVu Sans");
  ASSERT_TRUE(font.typeface->hasGlyph(0x0301));  // the primary has the mark too
  const std::string text =
      "\xE0\xA4\x95\xCC\x81"
      "a";  // KA, COMBINING ACUTE, a
  CascadeFontRunIterator it(text.data(), text.size(), engine().fontMgr, font);
  it.consume();
  EXPECT_EQ(it.endOfCurrentRun(), 5u);
  EXPECT_NE(it.currentFont().typeface, font.typeface);
  it.consume();
  EXPECT_TRUE(it.atEnd());
  EXPECT_EQ(it.currentFont().typeface, font.typeface);
}

TEST_F(ShapingTest, ControlCharacterEndsAFallbackRunAndStaysWithPrimary) {
  constexpr std::uint32_t kKa = 0x0915;
  if (!installed_font_for(kKa)) GTEST_SKIP() << "no installed font covers Devanagari";
  const Font font = font_of("DejaVu Sans");
  const std::string text = "\xE0\xA4\x95\t\xE0\xA4\x95";
  CascadeFontRunIterator it(text.data(), text.size(), engine().fontMgr, font);
  it.consume();
  EXPECT_EQ(it.endOfCurrentRun(), 3u);
  EXPECT_NE(it.currentFont().typeface, font.typeface);
  it.consume();
  EXPECT_EQ(it.endOfCurrentRun(), 4u);
  EXPECT_EQ(it.currentFont().typeface, font.typeface);
  it.consume();
  EXPECT_TRUE(it.atEnd());
  EXPECT_NE(it.currentFont().typeface, font.typeface);
}

TEST_F(ShapingTest, CharacterNoFontHasStaysInPrimaryRunAndAbsenceIsRemembered) {
  const Font font = font_of("DejaVu Sans");
  const std::string text =
      "a\xF3\xB0\x80\x80"
      "b";  // a private-use character of plane 15
  CascadeFontRunIterator it(text.data(), text.size(), engine().fontMgr, font);
  it.consume();
  EXPECT_TRUE(it.atEnd());
  EXPECT_EQ(it.currentFont().typeface, font.typeface);
  const std::size_t before = fallback_cache_size();
  EXPECT_EQ(cascade_fallback_typeface(it, 0xF0000), nullptr);
  EXPECT_EQ(fallback_cache_size(), before);
}

TEST_F(ShapingTest, RightToLeftRunsComeInVisualOrder) {
  const Font font = font_of("DejaVu Sans");
  ASSERT_TRUE(font.typeface->hasGlyph(0x0644));
  // "ab " then Arabic LAM ALEF MEEM: the Arabic run is level 1, shaped right to left.
  const std::string text = "ab \xD9\x84\xD8\xA7\xD9\x85";
  LoggingHandler h;
  shape(text, font, &h);
  ASSERT_GE(h.calls.size(), 2u);
  bool saw_rtl = false;
  for (const auto& c : h.calls) saw_rtl |= c.find("level 1") != std::string::npos;
  EXPECT_TRUE(saw_rtl);
  // Visual order: the Latin glyphs first, then the Arabic with descending clusters.
  ASSERT_GE(h.clusters.size(), 5u);
  EXPECT_EQ(h.clusters[0], 0u);
  EXPECT_EQ(h.clusters[1], 1u);
  EXPECT_GT(h.clusters[3], h.clusters.back());
}

TEST_F(ShapingTest, PrimitiveShaperGivesOneGlyphPerCharacter) {
  auto primitive = Shaper::makePrimitive();
  EXPECT_FALSE(primitive->isHarfBuzz());
  const Font font = font_of("DejaVu Sans");
  MeasuringRunHandler h;
  shape_runs(primitive.get(), engine().fontMgr, "fi\xC3\xA9", 4, font, &h, true, nullptr);
  ASSERT_EQ(h.boxes.size(), 3u);
  EXPECT_EQ(h.boxes[2].cluster, 2u);
  EXPECT_GT(h.pen.x, 0);
}

}  // namespace
}  // namespace svgscene
