#include "geometry/brushes/brush.h"

#include <gtest/gtest.h>

namespace svgscene::brushlib {
namespace {

TEST(BrushRecord, IdsAndLabels) {
  EXPECT_STREQ(kind_id(static_cast<Kind>(7)), "calligraphic");
  EXPECT_STREQ(kind_id(static_cast<Kind>(-1)), "calligraphic");
  EXPECT_STREQ(kind_id(Kind::ink), "ink");
  EXPECT_STREQ(kind_label(static_cast<Kind>(6)), "Calligraphic");
  EXPECT_STREQ(kind_label(Kind::bristle), "Bristle");
  EXPECT_STREQ(method_id(static_cast<Method>(3)), "fixed");
  EXPECT_STREQ(ink_tip_id(static_cast<InkTip>(3)), "round");
  Method m = Method::pressure;
  EXPECT_FALSE(method_from_id("Random", m));
  EXPECT_EQ(m, Method::pressure);
  Kind k = Kind::art;
  EXPECT_TRUE(kind_from_id("ink", k));
  EXPECT_EQ(k, Kind::ink);
}

TEST(BrushRecord, MakeBrushCarriesEveryDefaultArt) {
  const Brush b = make_brush("", Kind::bristle);
  EXPECT_EQ(b.name, "");
  EXPECT_EQ(b.kind, Kind::bristle);
  EXPECT_FALSE(b.scatter.art.path.segs.empty());
  EXPECT_FALSE(b.art.art.path.segs.empty());
  EXPECT_EQ(b.pattern.side.kind, 1);
  const Rect tile = art_bounds(b.pattern.side);
  EXPECT_DOUBLE_EQ(tile.x0, 0);
  EXPECT_DOUBLE_EQ(tile.x1, 10);
  EXPECT_DOUBLE_EQ(tile.y0, -0.8);
  EXPECT_DOUBLE_EQ(tile.y1, 0.8);
  const Rect dot = art_bounds(b.scatter.art);
  EXPECT_NEAR(dot.x0, -2, 1e-12);
  EXPECT_NEAR(dot.y1, 2, 1e-12);
  // The default record without make_brush has empty art.
  EXPECT_TRUE(Brush{}.art.art.path.segs.empty());
}

TEST(BrushRecord, BuiltInLibrary) {
  const std::vector<Brush>& lib = defaults();
  EXPECT_EQ(&lib, &defaults());
  const char* names[] = {"Ink Pen", "Marker", "Taper", "Dry Brush", "Pointer",   "Beads",
                         "Sparks",  "Dashes", "Wave",  "Fan",       "Brush Pen", "Chisel"};
  ASSERT_EQ(lib.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(lib[i].name, names[i]);
  EXPECT_EQ(lib[0].calligraphic.roundness, 25);
  EXPECT_EQ(lib[9].bristle.shape, BristleShape::flatFan);
  const Rect arrow = art_bounds(lib[4].art.art);
  EXPECT_DOUBLE_EQ(arrow.x0, 0);
  EXPECT_DOUBLE_EQ(arrow.x1, 100);
  EXPECT_DOUBLE_EQ(arrow.y0, -5);
  EXPECT_DOUBLE_EQ(arrow.y1, 5);
  EXPECT_EQ(lib[3].art.art.children.size(), 5u);
  EXPECT_DOUBLE_EQ(lib[3].art.art.children[1].fill.r, 1 - 0.95);
  // The wave: 34 nodes, each a cubic, closed.
  EXPECT_EQ(lib[8].pattern.side.path.segs.size(), 36u);
}

TEST(BrushRecord, UniqueNamesAndLookup) {
  std::vector<Brush> lib = defaults();
  EXPECT_EQ(unique_name(lib, "Ink Pen"), "Ink Pen 2");
  lib.push_back(make_brush("Ink Pen 2", Kind::calligraphic));
  EXPECT_EQ(unique_name(lib, "Ink Pen"), "Ink Pen 3");
  lib.push_back(make_brush("Ink Pen 4", Kind::calligraphic));
  EXPECT_EQ(unique_name(lib, "Ink Pen"), "Ink Pen 3");
  EXPECT_EQ(unique_name({}, "x"), "x");
  EXPECT_EQ(unique_name(defaults(), "Charcoal"), "Charcoal");

  ASSERT_NE(find(defaults(), "Charcoal"), nullptr);
  EXPECT_EQ(find(defaults(), "Charcoal")->name, "Dry Brush");
  EXPECT_EQ(find(defaults(), "ink pen"), nullptr);
  std::vector<Brush> both{make_brush("Pointer", Kind::art), make_brush("Arrow", Kind::art)};
  EXPECT_EQ(find(both, "Arrow")->name, "Arrow");
  EXPECT_EQ(find(both, "Bristle Round"), nullptr);
  EXPECT_EQ(legacy_brush_name("Marker"), nullptr);
}

}  // namespace
}  // namespace svgscene::brushlib
