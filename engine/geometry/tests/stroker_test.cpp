#include "geometry/stroker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "canvas/cairo_owner.h"
#include "geometry/path_ops.h"
#include "test_paths.h"

namespace svgscene {
namespace {

using testing::area_of;

FloatPath parse(const char* d) { return to_float_path(parse_path_d(d), false); }

void add_to_cairo(cairo_t* cr, const FloatPath& p) {
  FloatPath::Iter it(p);
  PathStep st;
  std::vector<FPoint> quads;
  auto quad = [&](FPoint a, FPoint c, FPoint b) {
    cairo_curve_to(cr, a.x + 2.0 / 3 * (c.x - a.x), a.y + 2.0 / 3 * (c.y - a.y),
                   b.x + 2.0 / 3 * (c.x - b.x), b.y + 2.0 / 3 * (c.y - b.y), b.x, b.y);
  };
  while (it.next(st)) {
    switch (st.verb) {
      case PathVerb::move:
        cairo_move_to(cr, st.pts[0].x, st.pts[0].y);
        break;
      case PathVerb::line:
        cairo_line_to(cr, st.pts[1].x, st.pts[1].y);
        break;
      case PathVerb::quad:
        quad(st.pts[0], st.pts[1], st.pts[2]);
        break;
      case PathVerb::conic: {
        quads.clear();
        const int n = conic_to_quads(st.pts[0], st.pts[1], st.pts[2], st.weight, 3, quads);
        for (int i = 0; i < n; ++i) quad(quads[2 * i], quads[2 * i + 1], quads[2 * i + 2]);
        break;
      }
      case PathVerb::cubic:
        cairo_curve_to(cr, st.pts[1].x, st.pts[1].y, st.pts[2].x, st.pts[2].y, st.pts[3].x,
                       st.pts[3].y);
        break;
      case PathVerb::close:
        cairo_close_path(cr);
        break;
    }
  }
}

constexpr int kSize = 200;

std::vector<std::uint8_t> rasterise(const FloatPath& p, const StrokeParams* stroke) {
  CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize));
  CairoContext cr(cairo_create(s.get()));
  add_to_cairo(cr.get(), p);
  if (stroke) {
    cairo_set_line_width(cr.get(), stroke->width);
    cairo_set_line_cap(cr.get(), stroke->cap == StrokeCap::round    ? CAIRO_LINE_CAP_ROUND
                                 : stroke->cap == StrokeCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                    : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr.get(), stroke->join == StrokeJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                  : stroke->join == StrokeJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                      : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr.get(), stroke->miter_limit);
    cairo_stroke(cr.get());
  } else {
    cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr.get());
  }
  cairo_surface_flush(s.get());
  std::vector<std::uint8_t> out(kSize * kSize);
  const int stride = cairo_image_surface_get_stride(s.get());
  const unsigned char* data = cairo_image_surface_get_data(s.get());
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) out[y * kSize + x] = data[y * stride + x];
  }
  return out;
}

// Pixels whose coverage differs by more than antialiasing can explain, between `outline` filled
// and `path` stroked by cairo.
long count_differing(const FloatPath& outline, const FloatPath& path, const StrokeParams& sp,
                     long& covered) {
  const auto ours = rasterise(outline, nullptr);
  const auto theirs = rasterise(path, &sp);
  long differing = 0;
  covered = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (theirs[i] > 0) ++covered;
    if (std::abs(int(ours[i]) - int(theirs[i])) > 96) ++differing;
  }
  return differing;
}

TEST(Stroker, ComparisonSeesAWrongOutline) {
  // The comparison below must notice a pen one unit too wide or a wrong cap.
  const FloatPath p = parse("M 30 150 C 30 20 170 20 170 150");
  StrokeParams sp;
  sp.width = 17;
  const KernelResult wide = stroke_to_fill(p, sp);
  sp.width = 16;
  long covered = 0;
  EXPECT_GT(count_differing(wide.path, p, sp, covered), covered / 50);
  sp.cap = StrokeCap::square;
  const KernelResult square = stroke_to_fill(p, sp);
  sp.cap = StrokeCap::round;
  EXPECT_GT(count_differing(square.path, p, sp, covered), 20);
}

// Our outline, filled by cairo, against cairo's own stroke of the path: pixels may differ by
// antialiasing only.
TEST(Stroker, AgreesWithCairoStroke) {
  const char* paths[] = {
      "M 20 20 L 180 30 L 40 100 L 170 170",           // sharp corners
      "M 30 150 C 30 20 170 20 170 150",               // a curve
      "M 30 100 Q 100 -20 170 100 T 100 180",          // quadratics
      "M 40 40 L 160 40 L 160 160 L 40 160 Z",         // closed square
      "M 100 30 A 60 60 0 1 1 99.9 30 Z",              // a circle of conics
      "M 20 100 L 100 100 L 100 100 L 180 100",        // a repeated point
      "M 30 30 L 170 170 L 30 170 M 120 40 L 180 40",  // two contours
      "M 20 60 C 200 60 0 140 180 140",                // a tight S
      "M 40 160 L 100 20 L 160 160",                   // an acute apex
      "M 20 100 L 180 100 L 20 101",                   // an almost reversal
  };
  const StrokeCap caps[] = {StrokeCap::butt, StrokeCap::round, StrokeCap::square};
  const StrokeJoin joins[] = {StrokeJoin::miter, StrokeJoin::round, StrokeJoin::bevel};
  for (const char* d : paths) {
    const FloatPath p = parse(d);
    for (StrokeCap cap : caps) {
      for (StrokeJoin join : joins) {
        for (double width : {3.0, 16.0}) {
          StrokeParams sp;
          sp.width = width;
          sp.cap = cap;
          sp.join = join;
          sp.miter_limit = 4;
          const KernelResult outline = stroke_to_fill(p, sp);
          ASSERT_TRUE(outline.ok()) << d;
          long covered = 0;
          const long differing = count_differing(outline.path, p, sp, covered);
          EXPECT_LE(differing, std::max(4L, covered / 200))
              << d << " cap " << int(cap) << " join " << int(join) << " width " << width
              << " covered " << covered;
        }
      }
    }
  }
}

TEST(Stroker, OutlineAreaOfALine) {
  StrokeParams sp;
  sp.width = 4;
  struct Case {
    StrokeCap cap;
    double area;
  } cases[] = {{StrokeCap::butt, 400},
               {StrokeCap::square, 416},
               {StrokeCap::round, 400 + std::numbers::pi * 4}};
  for (const Case& c : cases) {
    sp.cap = c.cap;
    const KernelResult r = stroke_to_fill(parse("M 0 0 L 100 0"), sp);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(area_of(r.path), c.area, 0.05) << int(c.cap);
  }
}

TEST(Stroker, MiterLimitBevelsSharpCorners) {
  // A 90-degree corner has a miter ratio of sqrt(2).
  const FloatPath p = parse("M 0 0 L 100 0 L 100 100");
  StrokeParams sp;
  sp.width = 10;
  sp.miter_limit = 1.5;
  const double mitred = area_of(stroke_to_fill(p, sp).path);
  sp.miter_limit = 1.4;
  const double bevelled = area_of(stroke_to_fill(p, sp).path);
  EXPECT_NEAR(mitred - bevelled, 12.5, 0.05);  // the corner triangle, 5 x 5 / 2
}

TEST(Stroker, DegenerateContours) {
  StrokeParams sp;
  sp.width = 10;
  sp.cap = StrokeCap::round;
  // A zero-length line with round caps is a dot; with butt caps nothing.
  const KernelResult dot = stroke_to_fill(parse("M 50 50 L 50 50"), sp);
  ASSERT_TRUE(dot.ok());
  EXPECT_NEAR(area_of(dot.path), std::numbers::pi * 25, 0.2);
  sp.cap = StrokeCap::butt;
  const KernelResult none = stroke_to_fill(parse("M 50 50 L 50 50"), sp);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.path.empty());
  // A lone move draws nothing.
  sp.cap = StrokeCap::square;
  EXPECT_TRUE(stroke_to_fill(parse("M 50 50"), sp).path.empty());
}

TEST(Stroker, BadArgumentsAndInput) {
  StrokeParams sp;
  for (double w : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    sp.width = w;
    EXPECT_EQ(stroke_to_fill(parse("M 0 0 L 10 0"), sp).error, KernelError::bad_argument) << w;
  }
  sp.width = 1;
  FloatPath bad;
  bad.move_to({0, 0});
  bad.line_to({std::numeric_limits<float>::quiet_NaN(), 1});
  EXPECT_EQ(stroke_to_fill(bad, sp).error, KernelError::non_finite);
}

TEST(Stroker, HugeOutputIsRefused) {
  // Very many segments with a wide pen: the outline would pass the budget.
  FloatPath p;
  p.move_to({0, 0});
  for (int i = 0; i < 400'000; ++i) p.line_to({float(i % 2 ? 10 : 0), float(i)});
  StrokeParams sp;
  sp.width = 3;
  sp.join = StrokeJoin::round;
  EXPECT_EQ(stroke_to_fill(p, sp).error, KernelError::too_large);
}

}  // namespace
}  // namespace svgscene
