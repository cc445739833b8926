#include "render/text_draw_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/reader.h"

namespace svgscene {
namespace {

ComputedStyle red_style() {
  ComputedStyle s;
  s.fillColor = 0xFFFF0000u;
  return s;
}

TEST(TextDrawCache, RequestsAboveTheLimitAreRefusedUntouched) {
  TextDrawCache cache;
  const ComputedStyle s;
  EXPECT_EQ(textCacheEntry(&cache, 7, s, s, false, false, false, 2'097'153), nullptr);
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(cache.totalBytes, 0u);
  EXPECT_EQ(textCacheEntry(nullptr, 7, s, s, false, false, false, 0), nullptr);

  TextDrawEntry* e = textCacheEntry(&cache, 7, s, s, false, false, false, 2'097'152);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(cache.totalBytes, e->bytes);
}

TEST(TextDrawCache, EntriesInUseAreNeverEvicted) {
  TextDrawCache cache;
  const ComputedStyle s;
  cache.generation = 3;
  ASSERT_NE(textCacheEntry(&cache, 1, s, s, false, false, false, 0), nullptr);
  cache.totalBytes = TextDrawCache::kMaxBytes - 1000;
  EXPECT_EQ(textCacheEntry(&cache, 2, s, s, false, false, false, 0), nullptr);
  EXPECT_EQ(cache.entries.size(), 1u);
  EXPECT_EQ(cache.totalBytes, TextDrawCache::kMaxBytes - 1000);
}

TEST(TextDrawCache, AdmissionEvictsEveryOlderEntry) {
  TextDrawCache cache;
  const ComputedStyle s;
  cache.generation = 1;
  for (std::uint64_t id = 1; id <= 4; ++id)
    ASSERT_NE(textCacheEntry(&cache, id, s, s, false, false, false, 0), nullptr);
  cache.generation = 2;
  ASSERT_NE(textCacheEntry(&cache, 5, s, s, false, false, false, 0), nullptr);
  const std::uint64_t five = cache.entries.at(5).bytes;
  cache.totalBytes = TextDrawCache::kMaxBytes - 100;  // as if the old ones had grown
  EXPECT_TRUE(textCacheAdmit(cache, 50));             // fits without evicting
  EXPECT_EQ(cache.entries.size(), 5u);
  ASSERT_NE(textCacheEntry(&cache, 6, s, s, false, false, false, 0), nullptr);
  // All four older entries went (not only as many as needed); 5 and 6 stay.
  EXPECT_EQ(cache.entries.size(), 2u);
  EXPECT_EQ(cache.entries.count(5), 1u);
  EXPECT_EQ(cache.entries.count(6), 1u);
  EXPECT_GE(cache.totalBytes, five);
}

TEST(TextDrawCache, AnotherInheritedStyleReplacesTheEntry) {
  TextDrawCache cache;
  const ComputedStyle plain;
  TextDrawEntry* a = textCacheEntry(&cache, 9, plain, plain, false, false, true, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->prepared);
  EXPECT_EQ(a->unsupportedKinds.at("text-advanced"), 1);
  a->textBoxMeasured = true;
  EXPECT_EQ(textCacheEntry(&cache, 9, plain, plain, false, false, false, 0), a);
  EXPECT_TRUE(a->textBoxMeasured);  // the same entry, reused
  TextDrawEntry* b = textCacheEntry(&cache, 9, red_style(), plain, false, false, false, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->textBoxMeasured);
  EXPECT_TRUE(b->unsupportedKinds.empty());
  EXPECT_EQ(cache.entries.size(), 1u);
  EXPECT_EQ(cache.totalBytes, b->bytes);
  cache.remove(9);
  EXPECT_EQ(cache.totalBytes, 0u);
}

TEST(TextDrawCache, ByteEstimate) {
  TextDrawEntry e;
  const std::uint64_t base = textCacheEntryBytes(e);
  EXPECT_GE(base, 1008u + 12 * 22u);  // twelve short strings in the two styles
  e.unsupportedKinds["text-advanced"] = 1;
  EXPECT_EQ(textCacheEntryBytes(e), base + 64 + 22);
  e.layout.chunks.resize(1);
  e.layout.chunks[0].runs.resize(2);
  e.layout.chunks[0].runs[0].text = std::string(1000, 'x');
  const std::uint64_t with_layout = textCacheEntryBytes(e);
  EXPECT_GE(with_layout, base + 64 + 22 + sizeof(TextChunk) + 2 * sizeof(TextRun) + 1000);
  EXPECT_EQ(textChunksBytes(e.layout.chunks), with_layout - base - 64 - 22);
}

TEST(TextDrawCache, StyleEquality) {
  ComputedStyle a, b;
  EXPECT_TRUE(textStyleEqual(a, b));
  b.fontFeatures.push_back({0x6C696761, 0});
  EXPECT_FALSE(textStyleEqual(a, b));
  b = a;
  b.dashArray = {1, 2};
  EXPECT_FALSE(textStyleEqual(a, b));
  b = a;
  b.color = 1;
  EXPECT_FALSE(textStyleEqual(a, b));
  a.letterSpacing = b.letterSpacing = NAN;
  b.color = a.color;
  EXPECT_FALSE(textStyleEqual(a, b));  // NaN is never equal
}

TEST(TextDrawCache, PaintServerTest) {
  struct Case {
    const char* text;
    bool uses;
  };
  const Case cases[] = {
      {"<text fill='url(#g)'>A</text>", true},
      {"<text stroke='url(#g)'>A</text>", true},
      {"<text>A<tspan>B<tspan fill='url(#g)'>C</tspan></tspan></text>", true},
      {"<text>A<textPath fill='url(#g)'>B</textPath></text>", false},
      {"<text fill='red'>A<tspan fill='blue'>B</tspan></text>", false},
  };
  for (const Case& c : cases) {
    const Document doc = parse(std::string("<svg>") + c.text + "</svg>");
    const Node& text = doc.root.children[0].children[0];
    EXPECT_EQ(textUsesPaintServer(text, resolve_style(ComputedStyle{}, text)), c.uses) << c.text;
  }
}

}  // namespace
}  // namespace svgscene
