#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <random>

#include "canvas/tests/render_test_util.h"

namespace svgscene {
namespace {

using testing_util::channel;
using testing_util::compare_images;
using testing_util::near_pixel;
using testing_util::pixel;

CanvasPath rect_path(double x0, double y0, double x1, double y1) {
  PathBuilder b;
  b.move_to(x0, y0);
  b.line_to(x1, y0);
  b.line_to(x1, y1);
  b.line_to(x0, y1);
  b.close();
  return b.finish();
}

Paint fill(std::uint32_t argb) {
  Paint p;
  p.color = argb;
  return p;
}

struct Target {
  CairoSurface surface = make_image_surface(100, 100);
  CairoContext cr{cairo_create(surface.get())};
};

TEST(CanvasPath, BuildsCairoRecordsAndBounds) {
  PathBuilder b;
  b.move_to(1, 2);
  b.quad_to(5, 10, 9, 2);
  b.close();
  const CanvasPath p = b.finish(true);
  EXPECT_TRUE(p.even_odd());
  EXPECT_EQ(p.records(), 2u + 4u + 1u);
  EXPECT_DOUBLE_EQ(p.bounds().x0, 1);
  EXPECT_DOUBLE_EQ(p.bounds().x1, 9);
  EXPECT_GT(p.bounds().y1, 2);
  // Non-finite coordinates drop the segment instead of reaching cairo.
  b.move_to(0, 0);
  b.line_to(std::nan(""), 1);
  EXPECT_EQ(b.finish().records(), 2u);
}

TEST(CairoCanvas, FillsAndStrokesWithTheMatrix) {
  Target t;
  {
    CairoCanvas c(t.cr.get());
    c.save();
    c.translate(10, 10);
    c.draw_path(rect_path(0, 0, 20, 20), fill(0xFFFF0000));
    c.restore();
    Paint s = fill(0xFF0000FF);
    s.stroke = true;
    s.stroke_width = 4;
    c.draw_path(rect_path(50, 50, 90, 90), s);
  }
  EXPECT_EQ(pixel(t.surface.get(), 20, 20), 0xFFFF0000u);
  EXPECT_EQ(pixel(t.surface.get(), 5, 5), 0u);
  EXPECT_EQ(pixel(t.surface.get(), 50, 70), 0xFF0000FFu);
  EXPECT_EQ(pixel(t.surface.get(), 70, 70), 0u);
}

TEST(CairoCanvas, LayerAlphaAndBounds) {
  Target t;
  {
    CairoCanvas c(t.cr.get());
    const Rect bounds{0, 0, 50, 100};
    c.save_layer_alpha(&bounds, 128 / 255.0);
    c.draw_path(rect_path(0, 0, 100, 100), fill(0xFF00FF00));
    c.restore();
  }
  EXPECT_TRUE(near_pixel(pixel(t.surface.get(), 25, 50), 0x80008000u, 1));
  EXPECT_EQ(pixel(t.surface.get(), 75, 50), 0u);  // outside the layer's bounds
}

TEST(CairoCanvas, BlendLayersIncludingTheOnesCairoLacks) {
  struct Case {
    LayerPaint paint;
    std::uint32_t want;
  };
  LayerPaint multiply;
  multiply.blend = BlendMode::multiply;
  LayerPaint modulate;
  modulate.blend = BlendMode::modulate;
  LayerPaint darker;
  darker.blender = plusDarkerBlender();
  const Case cases[] = {
      {multiply, 0xFF800000u},  // red over grey
      {modulate, 0xFF800000u},
      {darker, 0xFF800000u},  // 1 - ((1-1)+(1-.5)) = .5 for red, 0 for the others
  };
  for (const Case& cs : cases) {
    Target t;
    {
      CairoCanvas c(t.cr.get());
      c.draw_path(rect_path(0, 0, 100, 100), fill(0xFF808080));
      c.save_layer(nullptr, cs.paint);
      c.draw_path(rect_path(20, 20, 80, 80), fill(0xFFFF0000));
      c.restore();
    }
    EXPECT_TRUE(near_pixel(pixel(t.surface.get(), 50, 50), cs.want, 2))
        << std::hex << pixel(t.surface.get(), 50, 50);
    if (cs.paint.blend != BlendMode::modulate) {
      EXPECT_TRUE(near_pixel(pixel(t.surface.get(), 5, 5), 0xFF808080u, 1));
    } else {
      EXPECT_EQ(pixel(t.surface.get(), 5, 5), 0u);  // modulate with nothing clears
    }
  }
}

TEST(CairoCanvas, CustomBlendStaysInsideTheClip) {
  Target t;
  {
    CairoCanvas c(t.cr.get());
    c.draw_path(rect_path(0, 0, 100, 100), fill(0xFFFFFFFF));
    c.save();
    c.clip_rect(Rect{0, 0, 50, 100}, false);
    LayerPaint modulate;
    modulate.blend = BlendMode::modulate;
    c.save_layer(nullptr, modulate);
    c.draw_path(rect_path(0, 0, 100, 100), fill(0xFF0000FF));
    c.restore();
    c.restore();
  }
  EXPECT_EQ(pixel(t.surface.get(), 25, 50), 0xFF0000FFu);
  EXPECT_EQ(pixel(t.surface.get(), 75, 50), 0xFFFFFFFFu);
}

TEST(CairoCanvas, DifferenceClipCutsThePathOut) {
  Target t;
  {
    CairoCanvas c(t.cr.get());
    c.save();
    c.clip_path(rect_path(25, 25, 75, 75), ClipOp::difference, true);
    c.draw_path(rect_path(0, 0, 100, 100), fill(0xFF000000));
    c.restore();
  }
  EXPECT_EQ(pixel(t.surface.get(), 50, 50), 0u);
  EXPECT_EQ(pixel(t.surface.get(), 10, 10), 0xFF000000u);
}

TEST(CairoCanvas, BadInputDrawsNothingAndKeepsTheContextUsable) {
  Target t;
  {
    CairoCanvas c(t.cr.get());
    c.save();
    c.scale(0, 0);  // not invertible: cairo would refuse the context for good
    c.draw_path(rect_path(0, 0, 100, 100), fill(0xFFFF0000));
    c.clip_rect(Rect{0, 0, 10, 10}, true);
    c.restore();
    Paint dashed = fill(0xFF00FF00);
    dashed.stroke = true;
    dashed.stroke_width = 10;
    dashed.dashes = {0, 0};  // all zero: drawn solid
    c.draw_path(rect_path(20, 20, 80, 80), dashed);
    c.restore();  // one too many: ignored
  }
  EXPECT_EQ(cairo_status(t.cr.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(pixel(t.surface.get(), 50, 20), 0xFF00FF00u);
  EXPECT_EQ(pixel(t.surface.get(), 50, 50), 0u);
}

// A scene of many overlapping shapes in nested layers, recorded once.
void draw_scene(Canvas& c, int seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(-20, 220), size(5, 80), unit(0, 1);
  for (int g = 0; g < 12; ++g) {
    c.save();
    c.translate(pos(rng) * 0.2, pos(rng) * 0.2);
    LayerPaint lp;
    lp.alpha = 0.4 + 0.6 * unit(rng);
    if (g % 4 == 1) lp.blend = BlendMode::multiply;
    if (g % 4 == 2) lp.blend = BlendMode::modulate;
    if (g % 4 == 3) lp.blender = plusDarkerBlender();
    c.save_layer(nullptr, lp);
    for (int i = 0; i < 15; ++i) {
      const double x = pos(rng), y = pos(rng), s = size(rng);
      PathBuilder b;
      b.move_to(x, y);
      b.cubic_to(x + s, y - s * 0.5, x + s * 1.5, y + s, x + s * 0.2, y + s * 1.2);
      b.close();
      Paint p = fill(0xFF000000u | (rng() & 0xFFFFFF));
      p.stroke = i % 3 == 0;
      p.stroke_width = 1 + 6 * unit(rng);
      p.join = static_cast<LineJoin>(i % 3);
      if (i % 5 == 0) p.dashes = {4, 2};
      c.draw_path(b.finish(i % 2 == 0), p);
    }
    c.restore();
    c.restore();
  }
}

TEST(DrawList, TiledParallelReplayMatchesDirectDrawing) {
  CairoSurface direct = make_image_surface(211, 197);
  {
    CairoContext cr(cairo_create(direct.get()));
    CairoCanvas c(cr.get());
    c.scale(0.9, 0.9);
    draw_scene(c, 7);
  }
  DrawList list;
  {
    RecordingCanvas rec(list, Mat3{0.9, 0, 0, 0.9, 0, 0});
    draw_scene(rec, 7);
  }
  for (int threads : {1, 4}) {
    for (int tile : {0, 37, 64}) {
      CairoSurface tiled = make_image_surface(211, 197);
      ASSERT_TRUE(list.replay_tiled(tiled.get(), threads, tile));
      const auto d = compare_images(direct.get(), tiled.get(), 8);
      EXPECT_TRUE(d.same_size);
      EXPECT_LT(d.mean, 0.2) << threads << " threads, tile " << tile;
      EXPECT_LT(d.bad_fraction, 0.002) << threads << " threads, tile " << tile;
    }
  }
}

TEST(DrawList, ReplayCullsWhatMissesTheRectangle) {
  DrawList list;
  {
    RecordingCanvas rec(list, Mat3{});
    rec.save_layer_alpha(nullptr, 0.5);
    rec.draw_path(rect_path(0, 0, 10, 10), fill(0xFFFF0000));
    rec.restore();
    rec.draw_path(rect_path(60, 60, 90, 90), fill(0xFF0000FF));
  }
  Target t;
  {
    CairoCanvas c(t.cr.get());
    list.replay(c, Rect{50, 50, 100, 100});
  }
  EXPECT_EQ(pixel(t.surface.get(), 5, 5), 0u);  // layer and its content culled
  EXPECT_EQ(pixel(t.surface.get(), 75, 75), 0xFF0000FFu);
  EXPECT_FALSE(list.replay_tiled(nullptr, 2));
}

TEST(Picture, RecordsOnceAndReplaysAnywhere) {
  PictureRecorder rec;
  Canvas* pc = rec.begin(Rect{0, 0, 20, 20});
  pc->draw_path(rect_path(0, 0, 20, 20), fill(0xFF00FF00));
  const Picture pic = rec.finish();
  ASSERT_TRUE(pic.valid());
  Target t;
  {
    CairoCanvas c(t.cr.get());
    for (int i = 0; i < 3; ++i) {
      c.save();
      c.translate(30.0 * i, 0);
      c.draw_picture(pic);
      c.restore();
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pixel(t.surface.get(), 30 * i + 10, 10), 0xFF00FF00u);
  EXPECT_EQ(pixel(t.surface.get(), 25, 10), 0u);
}

}  // namespace
}  // namespace svgscene
