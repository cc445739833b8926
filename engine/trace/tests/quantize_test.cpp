#include "trace/quantize.h"

#include <gtest/gtest.h>

#include "test_bitmaps.h"

namespace svgtrace {
namespace {

using tracetest::Bitmap;

TEST(Quantize, TransparentBitmapHasNoLabels) {
  Bitmap b(3, 2, 0x11223300);
  QuantizedImage bw = quantize_black_white(b.data(), 3, 2, 128);
  QuantizedImage gray = quantize_gray(b.data(), 3, 2, 4);
  QuantizedImage color = quantize_color(b.data(), 3, 2, 4);
  for (const QuantizedImage* q : {&bw, &gray, &color})
    EXPECT_EQ(q->labels, std::vector<std::uint16_t>(6, kNoLabel));
  EXPECT_EQ(bw.palette.size(), 2u);  // black and white stay even when unused
  EXPECT_TRUE(gray.palette.empty());
  EXPECT_TRUE(color.palette.empty());
}

TEST(Quantize, BlackWhiteThresholdAndAlpha) {
  Bitmap b(4, 1);
  b.set(0, 0, 0x000000FF);  // L 0
  b.set(1, 0, 0x808080FF);  // L 128
  b.set(2, 0, 0xFFFFFFFF);  // L 255
  b.set(3, 0, 0x0000007F);  // alpha below 128: transparent
  struct Case {
    std::uint8_t threshold;
    std::vector<std::uint16_t> labels;
  } cases[] = {{0, {0, 0, 0, kNoLabel}},
               {128, {1, 0, 0, kNoLabel}},
               {129, {1, 1, 0, kNoLabel}},
               {255, {1, 1, 0, kNoLabel}}};
  for (const Case& c : cases) {
    QuantizedImage q = quantize_black_white(b.data(), 4, 1, c.threshold);
    EXPECT_EQ(q.labels, c.labels) << int(c.threshold);
    EXPECT_EQ(q.palette, (std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}}));
  }
}

TEST(Quantize, GraySingleLuminanceKeepsOneLevel) {
  Bitmap b(3, 3, 0x646464FF);
  QuantizedImage q = quantize_gray(b.data(), 3, 3, 8);
  EXPECT_EQ(q.palette, (std::vector<Rgb>{{100, 100, 100}}));
  EXPECT_EQ(q.labels, std::vector<std::uint16_t>(9, 0));
}

TEST(Quantize, GrayLevelsSettleOnTheLuminances) {
  Bitmap b(4, 1);
  b.set(0, 0, 0x000000FF);
  b.set(1, 0, 0x0A0A0AFF);
  b.set(2, 0, 0xC8C8C8FF);
  b.set(3, 0, 0xD2D2D2FF);
  QuantizedImage q = quantize_gray(b.data(), 4, 1, 2);
  EXPECT_EQ(q.palette, (std::vector<Rgb>{{5, 5, 5}, {205, 205, 205}}));
  EXPECT_EQ(q.labels, (std::vector<std::uint16_t>{0, 0, 1, 1}));
}

TEST(Quantize, ColorWithFewBinsGivesShortPalette) {
  Bitmap b(4, 4, 0xFF0000FF);
  b.rect(0, 0, 2, 4, 0x0000FFFF);
  b.set(3, 3, 0x00000010);  // transparent
  QuantizedImage q = quantize_color(b.data(), 4, 4, 16);
  ASSERT_EQ(q.palette.size(), 2u);
  EXPECT_EQ(q.palette[0], (Rgb{0, 0, 255}));  // lower bin index first
  EXPECT_EQ(q.palette[1], (Rgb{255, 0, 0}));
  EXPECT_EQ(q.labels[0], 0);
  EXPECT_EQ(q.labels[2], 1);
  EXPECT_EQ(q.labels[15], kNoLabel);
}

TEST(Quantize, ColorCountIsClamped) {
  Bitmap b(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      b.set(x, y,
            (std::uint32_t(x * 16) << 24) | (std::uint32_t(y * 16) << 16) |
                (std::uint32_t((x ^ y) * 16) << 8) | 0xFF);
  auto same = [&](std::uint32_t a, std::uint32_t c) {
    QuantizedImage p = quantize_color(b.data(), 16, 16, a), q = quantize_color(b.data(), 16, 16, c);
    return p.labels == q.labels && p.palette == q.palette;
  };
  EXPECT_TRUE(same(1, 2));
  EXPECT_TRUE(same(0, 2));
  EXPECT_TRUE(same(1000, 256));
  EXPECT_EQ(quantize_color(b.data(), 16, 16, 2).palette.size(), 2u);
}

TEST(Quantize, CompactionMergesEqualColoursAndDropsUnused) {
  std::vector<Rgb> palette = {{1, 1, 1}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}};
  QuantizedImage q = compact_palette({3, 2, kNoLabel, 0, 3}, palette);
  EXPECT_EQ(q.palette, (std::vector<Rgb>{{1, 1, 1}, {3, 3, 3}}));
  EXPECT_EQ(q.labels, (std::vector<std::uint16_t>{1, 0, kNoLabel, 0, 1}));
}

TEST(Quantize, SpeckleMerge) {
  // Labels: a speck of 1 inside 0, a 2-pixel run of 2, and a speck of 3 alone in transparency.
  QuantizedImage q;
  q.palette.resize(4);
  const std::uint16_t N = kNoLabel;
  q.labels = {0, 0, 0, N, N,  //
              0, 1, 0, N, 3,  //
              0, 0, 2, 2, N};
  QuantizedImage two = q;
  merge_speckles(two, 5, 3, 2);
  EXPECT_EQ(two.labels, (std::vector<std::uint16_t>{0, 0, 0, N, N, 0, 0, 0, N, 3, 0, 0, 2, 2, N}));
  merge_speckles(q, 5, 3, 3);
  EXPECT_EQ(q.labels, (std::vector<std::uint16_t>{0, 0, 0, N, N, 0, 0, 0, N, 3, 0, 0, 0, 0, N}));
}

TEST(Quantize, SpeckleTieGoesToLowerLabel) {
  QuantizedImage q;
  q.palette.resize(3);
  q.labels = {2, 2, 0, 1, 1};  // the lone 0 borders 2 and 1 once each
  merge_speckles(q, 5, 1, 2);
  EXPECT_EQ(q.labels, (std::vector<std::uint16_t>{2, 2, 1, 1, 1}));
}

}  // namespace
}  // namespace svgtrace
