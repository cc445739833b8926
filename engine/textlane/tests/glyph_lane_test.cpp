#include "textlane/glyph_lane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "canvas/cairo_owner.h"
#include "filter/row_pool.h"

namespace textgpu {
namespace {

std::shared_ptr<const svgscene::Typeface> dejavu() {
  return svgscene::Typeface::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0);
}

const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

Instance glyph_at(int slot, float size, float x, float y) {
  Instance in;
  in.a = size;
  in.d = size;
  in.tx = x;
  in.ty = y;
  in.r = in.g = in.bb = in.alpha = 1;
  in.cx0 = in.cy0 = -1e30f;
  in.cx1 = in.cy1 = 1e30f;
  in.slot = static_cast<std::uint32_t>(slot);
  return in;
}

std::uint32_t px(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                y * cairo_image_surface_get_stride(s))[x];
}

TEST(GlyphLane, LaneAndAtlasCoverageAgreeExactly) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphLane lane;
  const int slot = lane.atlas().glyph(tf, tf->glyphFor('@'));
  ASSERT_GE(slot, 0);
  for (float deg : {0.0f, 17.0f}) {
    Instance in = glyph_at(slot, 40, 20, 50);
    in.a = 40 * std::cos(deg * 0.0174533f);
    in.b = 40 * std::sin(deg * 0.0174533f);
    in.c = -in.b;
    in.d = in.a;
    const auto set = lane.make_set({in});
    svgscene::CairoSurface img = svgscene::make_image_surface(80, 80);
    const float m[9] = {1.5f, 0, 2, 0, 1.5f, -3, 0, 0, 1};
    ASSERT_TRUE(lane.draw(set.get(), 0, 1, img.get(), 80, 80, m, nullptr));
    const InstancePlacement p = place_instance(in, m);
    int drawn = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) {
        const Float2 em = em_at(p, x + 0.5f, y + 0.5f);
        const GlyphRec& g = lane.atlas().glyphs[static_cast<std::size_t>(slot)];
        const bool in_quad = em.x >= g.xmin - 1.5f / 60 && em.x <= g.xmax + 1.5f / 60 &&
                             em.y >= g.ymin - 1.5f / 60 && em.y <= g.ymax + 1.5f / 60;
        const float cov = lane.atlas().coverage(slot, em.x, em.y, p.j[0], p.j[1], p.j[2], p.j[3]);
        const auto want =
            static_cast<std::uint32_t>(std::lround(std::clamp(cov, 0.0f, 1.0f) * 255));
        const std::uint32_t a = px(img.get(), x, y) >> 24;
        if (in_quad) {
          EXPECT_EQ(a, want) << x << "," << y;
        }
        drawn += a > 0;
      }
    }
    EXPECT_GT(drawn, 100);
  }
}

TEST(GlyphLane, RangesScissorsAndEmptySets) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphLane lane;
  EXPECT_TRUE(lane.ready());
  EXPECT_FALSE(lane.failed());
  const int slot = lane.atlas().glyph(tf, tf->glyphFor('x'));
  std::vector<Instance> list;
  for (int i = 0; i < 50; ++i)
    list.push_back(glyph_at(slot, 10, 5 + (i % 10) * 9, 12 + (i / 10) * 12));
  const auto set = lane.make_set(list);
  svgscene::CairoSurface img = svgscene::make_image_surface(100, 70);
  EXPECT_FALSE(lane.draw(set.get(), 50, 1, img.get(), 100, 70, kIdentity, nullptr));
  EXPECT_FALSE(lane.draw(set.get(), 0, 0, img.get(), 100, 70, kIdentity, nullptr));
  const ScissorRect outside{200, 0, 300, 70};
  EXPECT_FALSE(lane.draw(set.get(), 0, 50, img.get(), 100, 70, kIdentity, &outside));
  const auto empty = lane.make_set({});
  EXPECT_EQ(empty->count, 0);
  EXPECT_FALSE(lane.draw(empty.get(), 0, 1, img.get(), 100, 70, kIdentity, nullptr));
  EXPECT_EQ(lane.passes, 0u);
  EXPECT_TRUE(lane.draw(set.get(), 10, 100, img.get(), 100, 70, kIdentity, nullptr));
  EXPECT_EQ(lane.glyphs_drawn, 40u);
  EXPECT_EQ(lane.passes, 1u);
  // The first row of ten was not drawn; the second was.
  int first_row = 0, second_row = 0;
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 12; ++y) first_row += (px(img.get(), x, y) >> 24) > 0;
  for (int x = 0; x < 100; ++x)
    for (int y = 17; y < 24; ++y) second_row += (px(img.get(), x, y) >> 24) > 0;
  EXPECT_EQ(first_row, 0);
  EXPECT_GT(second_row, 50);
}

TEST(GlyphLane, SpacesAndClipsDrawNothing) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphLane lane;
  const int space = lane.atlas().glyph(tf, tf->glyphFor(' '));
  const int o = lane.atlas().glyph(tf, tf->glyphFor('O'));
  Instance clipped = glyph_at(o, 40, 10, 40);
  clipped.cx0 = 30;  // only the right part of the glyph shows
  const auto set = lane.make_set({glyph_at(space, 40, 10, 40), clipped});
  svgscene::CairoSurface img = svgscene::make_image_surface(60, 60);
  ASSERT_TRUE(lane.draw(set.get(), 0, 2, img.get(), 60, 60, kIdentity, nullptr));
  int left = 0, right = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if ((px(img.get(), x, y) >> 24) > 0) ++(x < 30 ? left : right);
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 20);
}

TEST(GlyphLane, AQuadFarBeyondTheIntRangeStaysQuick) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphLane lane;
  Instance huge = glyph_at(lane.atlas().glyph(tf, tf->glyphFor('H')), 1, 10, 10);
  huge.a = 1e30f;  // a glyph stretched to 1e30 pixels, starting inside the image
  huge.d = 1e-3f;
  const auto set = lane.make_set({huge});
  svgscene::CairoSurface img = svgscene::make_image_surface(64, 64);
  EXPECT_TRUE(lane.draw(set.get(), 0, 1, img.get(), 64, 64, kIdentity, nullptr));
  huge.a = -1e30f;
  const auto mirrored = lane.make_set({huge});
  EXPECT_TRUE(lane.draw(mirrored.get(), 0, 1, img.get(), 64, 64, kIdentity, nullptr));
}

TEST(GlyphLane, ResetReuploadsAndThreadsAgree) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  svgscene::RowPool one(0), many(4);
  GlyphLane a(&one), b(&many);
  std::vector<Instance> list;
  for (GlyphLane* lane : {&a, &b}) {
    list.clear();
    int k = 0;
    for (char ch : std::string("overlapping glyphs@&")) {
      Instance in = glyph_at(lane->atlas().glyph(tf, tf->glyphFor(static_cast<unsigned char>(ch))),
                             30, 3 + 7.3f * k, 30 + 2.1f * k);
      in.r = in.alpha = 0.6f;  // translucent, so blending order shows
      in.g = (k % 3) * 0.2f;
      in.bb = 0;
      list.push_back(in);
      ++k;
    }
  }
  const auto set = a.make_set(list);
  svgscene::CairoSurface ia = svgscene::make_image_surface(160, 90);
  svgscene::CairoSurface ib = svgscene::make_image_surface(160, 90);
  ASSERT_TRUE(a.draw(set.get(), 0, set->count, ia.get(), 160, 90, kIdentity, nullptr));
  ASSERT_TRUE(b.draw(set.get(), 0, set->count, ib.get(), 160, 90, kIdentity, nullptr));
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_EQ(px(ia.get(), x, y), px(ib.get(), x, y));
  EXPECT_EQ(a.uploads, 1u);
  a.draw(set.get(), 0, 1, ia.get(), 160, 90, kIdentity, nullptr);
  EXPECT_EQ(a.uploads, 1u);  // nothing changed
  a.atlas().reset();
  a.atlas().glyph(tf, tf->glyphFor('o'));
  a.draw(set.get(), 0, 1, ia.get(), 160, 90, kIdentity, nullptr);
  EXPECT_EQ(a.uploads, 2u);
}

}  // namespace
}  // namespace textgpu
