#include "textlane/glyph_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "canvas/cairo_owner.h"
#include "filter/row_pool.h"
#include "scene/path_data.h"
#include "textlane/glyph_lane.h"

#undef FENWA_TEST_DATA
#define FENWA_TEST_DATA FENWA_TEXT_TEST_DATA
#include "text/tests/text_test_support.h"

namespace textgpu {
namespace {

using svgscene::Typeface;

std::shared_ptr<const Typeface> dejavu() {
  return Typeface::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0);
}

TEST(GlyphAtlas, SpaceIsAGlyphWithoutCurves) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphAtlas atlas;
  const int slot = atlas.glyph(tf, tf->glyphFor(' '));
  ASSERT_EQ(slot, 0);
  const GlyphRec& g = atlas.glyphs[0];
  EXPECT_EQ(g.curve_count, 0u);
  EXPECT_EQ(g.xmin, 0);
  EXPECT_EQ(g.ymax, 0);
  EXPECT_EQ(g.hband_count, 1u);
  EXPECT_EQ(g.vband_count, 1u);
  EXPECT_EQ(atlas.bands[g.hband_first].count, 0u);
  EXPECT_EQ(atlas.bands[g.vband_first].count, 0u);
  EXPECT_EQ(atlas.coverage(slot, 0.2f, -0.3f, 20, 0, 0, 20), 0.0f);
}

TEST(GlyphAtlas, RefusalsAreRemembered) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphAtlas atlas;
  const auto count =
      static_cast<std::uint16_t>(hb_face_get_glyph_count(hb_font_get_face(tf->hbFont())));
  EXPECT_EQ(atlas.glyph(tf, count), -1);
  EXPECT_EQ(atlas.glyph(tf, count), -1);
  EXPECT_TRUE(atlas.glyphs.empty());
  EXPECT_EQ(atlas.glyph(nullptr, 3), -1);
  EXPECT_EQ(atlas.typefaces_seen, 1u);

  REQUIRE_TEST_FONTS();
  const auto colour = Typeface::fromFile(svgscene::testing_support::test_font("FenwaColor.ttf"), 0);
  ASSERT_TRUE(colour);
  EXPECT_TRUE(atlas.is_color_typeface(colour));
  EXPECT_EQ(atlas.glyph(colour, colour->glyphFor('B')), -1);
  EXPECT_EQ(atlas.glyph(colour, colour->glyphFor('A')), -1);
  EXPECT_EQ(atlas.typefaces_seen, 2u);  // examined once
  EXPECT_EQ(atlas.colour_typefaces, 1u);
  const auto plain = Typeface::fromFile(svgscene::testing_support::test_font("FenwaVar.ttf"), 0);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(atlas.is_color_typeface(plain));
  EXPECT_GE(atlas.glyph(plain, plain->glyphFor('I')), 0);
}

TEST(GlyphAtlas, LinesAndCubicsBecomeQuadratics) {
  // A square, left open: closed by a last line; controls are the edge midpoints.
  svgscene::PathData square = svgscene::parse_path_d("M0 0 L10 0 L10 10 L0 10");
  std::vector<Float2> curves;
  QuadCounters n;
  append_quadratics(square, 0.1, curves, n);
  ASSERT_EQ(curves.size(), 12u);
  EXPECT_FLOAT_EQ(curves[1].x, 0.5f);
  EXPECT_FLOAT_EQ(curves[1].y, 0.0f);
  EXPECT_FLOAT_EQ(curves[10].x, 0.0f);  // the closing line from (0, 1) to (0, 0)
  EXPECT_FLOAT_EQ(curves[10].y, 0.5f);

  curves.clear();
  append_quadratics(svgscene::parse_path_d("M0 0 C1 1 2 2 3 3"), 1, curves, n);
  EXPECT_EQ(curves.size(), 3u * 2);  // one quadratic, and the closing line
  EXPECT_EQ(n.cubics, 1u);
  curves.clear();
  append_quadratics(svgscene::parse_path_d("M0 0 C0 100 100 100 100 0 Z"), 1, curves, n);
  EXPECT_EQ(curves.size(), 3u * 9);  // at most 8 quadratics, then the closing line
  // Every control point lies near the cubic's hull.
  for (const Float2& p : curves) {
    EXPECT_GE(p.y, -1e-3f);
    EXPECT_LE(p.y, 100.0f);
  }
}

TEST(GlyphAtlas, BandsFollowTheCurveCount) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphAtlas atlas;
  for (char ch : std::string("lIoO@gW&%")) {
    const int slot = atlas.glyph(tf, tf->glyphFor(static_cast<unsigned char>(ch)));
    ASSERT_GE(slot, 0) << ch;
    const GlyphRec& g = atlas.glyphs[static_cast<std::size_t>(slot)];
    const std::uint32_t want = g.curve_count < 5 ? 1 : std::min(g.curve_count / 4, 16u);
    EXPECT_EQ(g.hband_count, want) << ch;
    EXPECT_EQ(g.vband_count, want) << ch;
    // Every curve crossing a horizontal band is listed by it.
    for (std::uint32_t b = 0; b < g.hband_count; ++b) {
      const float size = std::max(1e-9f, g.ymax - g.ymin);
      const float lo = g.ymin + b * size / g.hband_count,
                  hi = g.ymin + (b + 1) * size / g.hband_count;
      const BandRec& band = atlas.bands[g.hband_first + b];
      std::uint32_t expect = 0;
      for (std::uint32_t c = 0; c < g.curve_count; ++c) {
        const Float2* p = &atlas.curves[3 * (g.curve_first + c)];
        if (std::max({p[0].y, p[1].y, p[2].y}) >= lo && std::min({p[0].y, p[1].y, p[2].y}) <= hi)
          ++expect;
      }
      EXPECT_EQ(band.count, expect);
    }
  }
  EXPECT_EQ(atlas.cubics_converted, 0u);  // TrueType outlines are quadratic already
}

TEST(GlyphAtlas, ResetFreesAndBumpsTheGeneration) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphAtlas atlas;
  atlas.glyph(tf, tf->glyphFor('a'));
  const int b = atlas.glyph(tf, tf->glyphFor('b'));
  EXPECT_EQ(b, 1);
  EXPECT_GT(atlas.bytes(), 0u);
  const auto seen = atlas.typefaces_seen;
  atlas.reset();
  EXPECT_EQ(atlas.generation(), 2u);
  EXPECT_EQ(atlas.bytes(), 0u);
  EXPECT_EQ(atlas.curves.capacity(), 0u);
  EXPECT_EQ(atlas.typefaces_seen, seen);  // counters stay
  EXPECT_EQ(atlas.glyph(tf, tf->glyphFor('b')), 0);
  EXPECT_EQ(atlas.typefaces_seen, seen + 1);  // examined again
}

// Coverage of pixels against the share of a 16 × 16 grid of samples inside the glyph (the outline
// flattened finely, filled by the non-zero rule), at several sizes and rotations: exact inside and
// outside, close on edges.
TEST(GlyphAtlas, CoverageAgainstAnOversampledReference) {
  const auto tf = dejavu();
  ASSERT_TRUE(tf);
  GlyphAtlas atlas;
  constexpr int kSub = 16;
  double sum_err = 0, max_err = 0;
  int edge_pixels = 0, exact_pixels = 0;
  for (char ch : std::string("Og@")) {
    const int slot = atlas.glyph(tf, tf->glyphFor(static_cast<unsigned char>(ch)));
    ASSERT_GE(slot, 0);
    const GlyphRec& g = atlas.glyphs[static_cast<std::size_t>(slot)];
    for (double size : {12.0, 40.0, 96.0}) {
      for (double deg : {0.0, 30.0, 90.0}) {
        const double r = deg * M_PI / 180;
        Instance in;
        in.a = static_cast<float>(std::cos(r));
        in.b = static_cast<float>(std::sin(r));
        in.c = static_cast<float>(-std::sin(r));
        in.d = static_cast<float>(std::cos(r));
        const float m[9] = {
            static_cast<float>(size), 0, 200, 0, static_cast<float>(size), 200, 0, 0, 1};
        const InstancePlacement p = place_instance(in, m);
        ASSERT_TRUE(p.invertible);
        auto dev = [&](double ex, double ey) {
          return std::pair<double, double>{p.origin[0] + p.j[0] * ex + p.j[2] * ey,
                                           p.origin[1] + p.j[1] * ex + p.j[3] * ey};
        };
        // The outline in device space as line segments.
        struct Seg {
          double x0, y0, x1, y1;
        };
        std::vector<Seg> segs;
        double X0 = 1e9, Y0 = 1e9, X1 = -1e9, Y1 = -1e9;
        for (std::uint32_t c = 0; c < g.curve_count; ++c) {
          const Float2* q = &atlas.curves[3 * (g.curve_first + c)];
          auto prev = dev(q[0].x, q[0].y);
          for (int k = 1; k <= 32; ++k) {
            const double t = k / 32.0, u = 1 - t;
            const auto next = dev(u * u * q[0].x + 2 * u * t * q[1].x + t * t * q[2].x,
                                  u * u * q[0].y + 2 * u * t * q[1].y + t * t * q[2].y);
            segs.push_back({prev.first, prev.second, next.first, next.second});
            X0 = std::min(X0, next.first);
            X1 = std::max(X1, next.first);
            Y0 = std::min(Y0, next.second);
            Y1 = std::max(Y1, next.second);
            prev = next;
          }
        }
        const int px0 = static_cast<int>(std::floor(X0)) - 3,
                  py0 = static_cast<int>(std::floor(Y0)) - 3;
        const int W = static_cast<int>(std::ceil(X1)) + 3 - px0,
                  H = static_cast<int>(std::ceil(Y1)) + 3 - py0;
        // Samples inside, per pixel.
        std::vector<int> inside(static_cast<std::size_t>(W) * H, 0);
        std::vector<std::pair<double, int>> xs;
        for (int sr = 0; sr < H * kSub; ++sr) {
          const double y = py0 + (sr + 0.5) / kSub;
          xs.clear();
          for (const Seg& s : segs)
            if ((s.y0 <= y) != (s.y1 <= y))
              xs.push_back(
                  {s.x0 + (y - s.y0) / (s.y1 - s.y0) * (s.x1 - s.x0), s.y1 > s.y0 ? 1 : -1});
          std::sort(xs.begin(), xs.end());
          int wind = 0;
          std::size_t k = 0;
          for (int sc = 0; sc < W * kSub; ++sc) {
            const double x = px0 + (sc + 0.5) / kSub;
            while (k < xs.size() && xs[k].first < x) wind += xs[k++].second;
            if (wind != 0) ++inside[static_cast<std::size_t>(sr / kSub) * W + sc / kSub];
          }
        }
        const int full = kSub * kSub;
        for (int y = 1; y < H - 1; ++y) {
          for (int x = 1; x < W - 1; ++x) {
            const int n = inside[static_cast<std::size_t>(y) * W + x];
            const Float2 c = em_at(p, px0 + x + 0.5f, py0 + y + 0.5f);
            const float cov = atlas.coverage(slot, c.x, c.y, p.j[0], p.j[1], p.j[2], p.j[3]);
            bool uniform = n == 0 || n == full;
            for (int dy = -1; dy <= 1 && uniform; ++dy)
              for (int dx = -1; dx <= 1 && uniform; ++dx)
                uniform = inside[static_cast<std::size_t>(y + dy) * W + x + dx] == n;
            if (uniform) {
              // More than a pixel from every edge: exact.
              EXPECT_EQ(cov, n == full ? 1.0f : 0.0f) << ch << " " << size << " " << deg;
              ++exact_pixels;
              continue;
            }
            const double err = std::fabs(cov - static_cast<double>(n) / full);
            sum_err += err;
            max_err = std::max(max_err, err);
            ++edge_pixels;
          }
        }
      }
    }
  }
  ASSERT_GT(edge_pixels, 0);
  ASSERT_GT(exact_pixels, 0);
  // The two-ray estimate is exact for an edge that crosses a pixel straight; corners and tight
  // curves within a pixel cost it a little.
  std::printf("edge pixels %d, mean error %.4f, max error %.4f\n", edge_pixels,
              sum_err / edge_pixels, max_err);
  EXPECT_LT(sum_err / edge_pixels, 0.04) << "mean";
  EXPECT_LT(max_err, 0.35) << "max";
}

}  // namespace
}  // namespace textgpu
