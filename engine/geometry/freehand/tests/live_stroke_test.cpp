#include "geometry/freehand/live_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/brushes/stroke_geometry.h"
#include "geometry/brushes/width.h"

namespace svgscene::brushlib {
namespace {

LiveStrokeSpec ink_spec(int ribbons = 1, double width = 1) {
  LiveStrokeSpec s;
  s.mode = LiveStrokeMode::brush;
  s.brush = make_brush("Live ink", Kind::ink);
  s.brush.ink.ribbons = ribbons;
  s.width = width;
  return s;
}

LiveStrokeSpec pw_spec(double width = 1) {
  LiveStrokeSpec s;
  s.mode = LiveStrokeMode::pressure_width;
  s.width = width;
  return s;
}

std::string text_of(const std::vector<Piece>& pieces) {
  std::string s;
  for (const Piece& p : pieces) s += piece_path_d(p.path, true) + "|" + std::to_string(p.opacity);
  return s;
}

// A wavy stroke with varying pressure.
void draw(LiveStroke& live, int n, bool pressure, int update_every) {
  for (int i = 0; i < n; ++i) {
    const double x = i * 0.7;
    live.push(Point{x, 8 * std::sin(x * 0.15)},
              pressure ? 0.3 + 0.6 * (0.5 + 0.5 * std::sin(i * 0.05)) : 1.0);
    if (update_every > 0 && i % update_every == 0) live.update();
  }
}

TEST(LiveStroke, BandsAndTolerancesFromTheSpec) {
  struct Case {
    LiveStrokeSpec spec;
    double band, tolerance;
  };
  LiveStrokeSpec tapered = ink_spec(1, 2);
  tapered.brush.ink.tip_taper = 3;
  tapered.brush.ink.taper_out = 0;
  LiveStrokeSpec plain = ink_spec(1, 2);
  plain.brush.ink.tip_taper = 0;
  plain.brush.ink.taper_out = 0;
  plain.brush.ink.size = 4;
  const Case cases[] = {{tapered, 6, 0.16}, {plain, 12, 0.16}, {pw_spec(1), 3, 0.02}};
  for (const Case& c : cases) {
    const LiveStroke live(c.spec, 1);
    EXPECT_TRUE(live.banded);
    EXPECT_DOUBLE_EQ(live.band, c.band);
    EXPECT_DOUBLE_EQ(live.tolerance, c.tolerance);
  }
  LiveStrokeSpec art;
  art.mode = LiveStrokeMode::brush;
  art.brush = make_brush("a", Kind::art);
  const LiveStroke other(art, 1);
  EXPECT_FALSE(other.banded);
  EXPECT_EQ(other.band, 0);
  EXPECT_EQ(other.tolerance, 0.01);
}

TEST(LiveStroke, LiveInkRibbons) {
  struct Case {
    int ribbons;
    std::vector<double> offsets;
    double width;
  } cases[] = {{3, {-0.65, 0, 0.65}, 0.35},
               {2, {-0.475, 0.475}, 0.525},
               {0, {0}, 1},
               {9, {-0.79, -0.4, 0, 0.4, 0.79}, 0.21}};
  for (const Case& c : cases) {
    InkBrush ink;
    ink.ribbons = c.ribbons;
    const InkDraws d = live_ink_draws(ink);
    EXPECT_EQ(d.size_draw, 0.5);
    ASSERT_EQ(d.ribbons.size(), c.offsets.size());
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_NEAR(d.ribbons[i].offset, c.offsets[i], 1e-12) << c.ribbons;
      EXPECT_NEAR(d.ribbons[i].width, c.width, 1e-12);
      EXPECT_EQ(d.ribbons[i].opacity, c.offsets.size() == 1 ? 1 : 0.7);
    }
  }
}

TEST(LiveStroke, UpdateFinishAndToleranceLifecycle) {
  LiveStroke live(ink_spec(), 1);
  live.push(Point{0, 0}, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(live.point_pressures[0], 1);
  EXPECT_TRUE(live.update());
  EXPECT_TRUE(live.pieces.empty());
  draw(live, 50, false, 0);
  EXPECT_TRUE(live.update());
  const std::string before = text_of(live.pieces);
  EXPECT_FALSE(before.empty());
  EXPECT_FALSE(live.update());
  EXPECT_EQ(text_of(live.pieces), before);
  EXPECT_TRUE(live.finish());
  EXPECT_FALSE(live.finish());
  for (double t : {live.fit.tol, 0.0, -1.0}) {
    live.set_tolerance(t);
    EXPECT_FALSE(live.update());
  }
  live.set_tolerance(4);
  EXPECT_TRUE(live.update());
}

TEST(LiveStroke, FullPressureGivesNoPressureWidthPieces) {
  LiveStroke live(pw_spec(), 1);
  draw(live, 80, false, 10);
  live.update();
  EXPECT_TRUE(live.anchor_pressures.empty());
  EXPECT_TRUE(live.pieces.empty());
}

TEST(LiveStroke, SettlesOnlyFarBehindThePen) {
  LiveStroke live(pw_spec(), 1);
  draw(live, 40, true, 1);
  EXPECT_EQ(live.settled_count, 0u);  // too short to settle 8 segments
  draw(live, 4000, true, 5);
  EXPECT_GE(live.settled_count, 8u);
  EXPECT_FALSE(live.pieces.empty());
}

// Whatever the band held, finish draws exactly what the stored path will.
TEST(LiveStroke, FinishMatchesStoredGeometry) {
  struct Case {
    LiveStrokeSpec spec;
    bool pressure;
    int n, every;
  };
  LiveStrokeSpec art;
  art.mode = LiveStrokeMode::brush;
  art.brush = make_brush("Art", Kind::art);
  const Case cases[] = {{pw_spec(2), true, 3000, 7},
                        {ink_spec(3, 1), true, 3000, 3},
                        {ink_spec(1, 2), false, 900, 1},
                        {pw_spec(1), true, 5, 1},
                        {art, false, 300, 11}};
  for (const Case& c : cases) {
    LiveStroke live(c.spec, 1);
    draw(live, c.n, c.pressure, c.every);
    live.update();
    ASSERT_TRUE(live.finish());
    const std::vector<Piece> expected =
        c.spec.mode == LiveStrokeMode::pressure_width
            ? (live.anchor_pressures.empty()
                   ? std::vector<Piece>{}
                   : pressure_width_geometry(live.spine, c.spec.width, live.anchor_pressures))
            : stroke_geometry(c.spec.brush, live.spine, c.spec.width,
                              live.anchor_pressures.empty() ? nullptr : &live.anchor_pressures);
    EXPECT_EQ(text_of(live.pieces), text_of(expected)) << c.n;
  }
}

}  // namespace
}  // namespace svgscene::brushlib
