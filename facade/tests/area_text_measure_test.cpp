#include "facade/area_text_measure.h"

#include <gtest/gtest.h>

#include <string>

#include "text/editing/area_layout.h"

namespace svgscene {
namespace {

TEST(AreaTextMeasure, MapsTheAreaFont) {
  AreaFont font;
  font.family = "DejaVu Sans";
  font.size = 20;
  font.weight = "bold";
  font.style = "italic";
  font.letter_spacing = "0.1em";
  font.word_spacing = "3pt";
  font.hscale = 1.5;
  font.kerning = false;
  const TextFont f = area_text_font(font);
  EXPECT_EQ(f.familyList, "DejaVu Sans");
  EXPECT_EQ(f.size, 20);
  EXPECT_EQ(f.cssWeight, 700);
  EXPECT_EQ(f.slant, 1);
  EXPECT_DOUBLE_EQ(f.letterSpacing, 2);
  EXPECT_DOUBLE_EQ(f.wordSpacing, 4);
  EXPECT_EQ(f.hScale, 1.5);
  EXPECT_FALSE(f.kern);
  EXPECT_EQ(area_text_font(AreaFont{}).cssWeight, 400);
}

TEST(AreaTextMeasure, MeasuresWithTheTextEngine) {
  AreaFont font;
  font.family = "DejaVu Sans";
  const double hello = canvas_area_text_measure("Hello", font);
  if (hello == 0) GTEST_SKIP() << "no usable text engine";
  EXPECT_GT(canvas_area_text_measure("Hello world", font), hello);
  EXPECT_EQ(canvas_area_text_measure("", font), 0);
  AreaFont wide = font;
  wide.letter_spacing = "2px";
  EXPECT_NEAR(canvas_area_text_measure("Hello", wide), hello + 10, 0.5);

  install_canvas_area_text_measure();
  ASSERT_TRUE(area_text_measure());
  AreaAttrs attrs;
  attrs.font = font;
  const AreaReflow r = reflow_area_text("The quick brown fox jumps over the lazy dog",
                                        {0, 0, 120, 400}, attrs, area_text_measure(), nullptr);
  EXPECT_GT(r.tspans.size(), 2u);
  EXPECT_FALSE(r.overflow);
  for (const AreaTspan& t : r.tspans) EXPECT_LE(canvas_area_text_measure(t.text, font), 120.01);
  set_area_text_measure({});
}

}  // namespace
}  // namespace svgscene
