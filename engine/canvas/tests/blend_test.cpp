#include "canvas/blend.h"

#include <gtest/gtest.h>

#include <string>

namespace svgscene {
namespace {

TEST(BlendTables, CssKeywordsMapToTheirModes) {
  const struct {
    const char* key;
    BlendMode mode;
  } cases[] = {{"multiply", BlendMode::multiply},
               {"screen", BlendMode::screen},
               {"overlay", BlendMode::overlay},
               {"color-dodge", BlendMode::color_dodge},
               {"soft-light", BlendMode::soft_light},
               {"luminosity", BlendMode::luminosity},
               {"hue", BlendMode::hue},
               {"exclusion", BlendMode::exclusion}};
  for (const auto& c : cases) {
    BlendMode out = BlendMode::src_over;
    EXPECT_TRUE(cssBlendMode(c.key, out)) << c.key;
    EXPECT_EQ(out, c.mode) << c.key;
  }
  BlendMode out = BlendMode::src_over;
  EXPECT_FALSE(cssBlendMode("Multiply", out));  // callers lower-case
  EXPECT_FALSE(cssBlendMode("normal", out));
  EXPECT_FALSE(cssBlendMode("plus-darker", out));
  EXPECT_EQ(out, BlendMode::src_over);
}

TEST(BlendTables, PorterDuffNamesKeepTheirNumbers) {
  const char* names[] = {"clear",    "src",    "dst",     "src-over", "dst-over",
                         "src-in",   "dst-in", "src-out", "dst-out",  "src-atop",
                         "dst-atop", "xor",    "plus",    "modulate"};
  for (int i = 0; i < 14; ++i) {
    BlendMode out;
    ASSERT_TRUE(porterDuffBlendMode(names[i], out)) << names[i];
    EXPECT_EQ(static_cast<int>(out), i) << names[i];
  }
}

TEST(BlendTables, EveryModeButModulateHasACairoOperator) {
  for (int i = 0; i <= static_cast<int>(BlendMode::luminosity); ++i) {
    cairo_operator_t op;
    EXPECT_EQ(cairo_operator_for(static_cast<BlendMode>(i), op), i != 13) << i;
  }
}

TEST(BlendTables, PlusDarkerBlenderIsShared) {
  EXPECT_EQ(plusDarkerBlender().get(), plusDarkerBlender().get());
}

TEST(ComposePixels, PlusDarker) {
  // Premultiplied ARGB.
  struct Case {
    std::uint32_t src, dst, want;
  } cases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},  // white over white stays white
      {0xFF000000, 0xFF8040C0, 0xFF000000},  // opaque black wins
      {0x80404040, 0x80404040, 0xFF808080},  // two half-transparent greys: alpha 1
      {0x00000000, 0xFF336699, 0xFF336699},  // transparent source leaves the backdrop
  };
  for (const Case& c : cases) {
    std::uint32_t d = c.dst;
    composite_pixels(PixelBlend::plus_darker, &c.src, &d, 1, 1.0);
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(static_cast<int>((d >> shift) & 0xFF), static_cast<int>((c.want >> shift) & 0xFF),
                  1)
          << std::hex << c.src << " over " << c.dst;
  }
}

TEST(ComposePixels, ModulateMultipliesEveryChannel) {
  const std::uint32_t src = 0xFF808080;
  std::uint32_t dst = 0xFFFF4000;
  composite_pixels(PixelBlend::modulate, &src, &dst, 1, 1.0);
  EXPECT_NEAR(static_cast<int>((dst >> 24) & 0xFF), 255, 1);
  EXPECT_NEAR(static_cast<int>((dst >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>((dst >> 8) & 0xFF), 32, 1);
  EXPECT_EQ(dst & 0xFF, 0u);
  // A transparent source clears: modulate is not bounded by its source.
  const std::uint32_t clear = 0;
  dst = 0xFFFFFFFF;
  composite_pixels(PixelBlend::modulate, &clear, &dst, 1, 1.0);
  EXPECT_EQ(dst, 0u);
}

}  // namespace
}  // namespace svgscene
