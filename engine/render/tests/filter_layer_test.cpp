// The filter layer: regions from units, the bounds answer for filtered nodes, references that do
// not resolve, and a filter drawn through the layer.
#include "render/filter_layer.h"

#include <gtest/gtest.h>

#include "render/tests/paint_test_util.h"

namespace svgscene {
namespace {

using paint_test::Fixture;
using paint_test::render;
using paint_test::svg;

LengthValue pct(double v) { return LengthValue{true, true, v}; }
LengthValue num(double v) { return LengthValue{true, false, v}; }

TEST(FilterRegion, FromUnits) {
  const Rect user = regionFromUnits(num(0), num(0), num(100), num(50), false, Rect{}, 800, 600);
  EXPECT_DOUBLE_EQ(user.x1, 100);
  EXPECT_DOUBLE_EQ(user.y1, 50);
  const Rect half = regionFromUnits(num(0), num(0), pct(50), num(5), false, Rect{}, 800, 600);
  EXPECT_DOUBLE_EQ(half.x1, 400);
  const Rect box =
      regionFromUnits(pct(-10), pct(-10), pct(120), pct(120), true, Rect{10, 10, 30, 20}, 800, 600);
  EXPECT_DOUBLE_EQ(box.x0, 8);
  EXPECT_DOUBLE_EQ(box.y0, 9);
  EXPECT_DOUBLE_EQ(box.x1, 32);
  EXPECT_DOUBLE_EQ(box.y1, 21);
}

TEST(FilterRegion, BoundsAnswers) {
  Fixture f(
      svg("<defs><filter id='user' filterUnits='userSpaceOnUse' x='0' y='0' width='100' "
          "height='50'><feGaussianBlur stdDeviation='2'/></filter>"
          "<filter id='bbox'><feGaussianBlur stdDeviation='2'/></filter>"
          "<filter id='sub'><feOffset x='3'/></filter>"
          "<filter id='bg'><feBlend in='BackgroundImage'/></filter>"
          "<filter id='img'><feImage/></filter>"
          "<filter id='empty'/>"
          "<filter id='fx' data-fnwa-sksl='HalfTone '><feOffset/></filter>"
          "<filter id='bad' data-fnwa-sksl='sparkle'><feOffset/></filter></defs>"
          "<rect id='r1' filter='url(#user)'/>"
          "<rect id='r2' x='10' y='10' width='20' height='10' filter='url(#bbox)'/>"
          "<rect id='r3' filter='url(#sub)'/><rect id='r4' filter='url(#bg)'/>"
          "<rect id='r5' filter='url(#img)'/><rect id='r6' filter='url(#empty)'/>"
          "<rect id='r7' filter='url(#fx)'/><rect id='r8' filter='url(#bad)'/>"
          "<rect id='r9' filter='NONE'/><rect id='r10' filter='url(#missing)'/>"
          "<use id='u' filter='url(#bbox)'/>"));
  Rect out;
  EXPECT_EQ(filterRegionLocal(f.ctx, f.node("r1"), out), 1);
  EXPECT_DOUBLE_EQ(out.x1, 100);
  EXPECT_EQ(filterRegionLocal(f.ctx, f.node("r2"), out), 1);
  EXPECT_DOUBLE_EQ(out.x0, 8);
  EXPECT_DOUBLE_EQ(out.y1, 21);
  for (const char* id : {"r3", "r4", "r5", "r7", "r8", "u"})
    EXPECT_EQ(filterRegionLocal(f.ctx, f.node(id), out), 2) << id;
  for (const char* id : {"r6", "r9", "r10"})
    EXPECT_EQ(filterRegionLocal(f.ctx, f.node(id), out), 0) << id;
  f.ctx.display_quality = 0;
  EXPECT_EQ(filterRegionLocal(f.ctx, f.node("r1"), out), 0);
}

TEST(FilterLayer, DrawsTheFilteredNode) {
  const std::string doc =
      svg("<defs><filter id='shift' filterUnits='userSpaceOnUse' x='0' y='0' width='100' "
          "height='100'><feOffset dx='20' dy='0'/></filter>"
          "<filter id='flood' x='0' y='0' width='1' height='1'><feFlood flood-color='lime'/>"
          "</filter></defs>"
          "<rect x='10' y='10' width='10' height='10' fill='red' filter='url(#shift)'/>"
          "<g filter='url(#flood)'><rect x='10' y='50' width='30' height='20' fill='red'/></g>"
          "<rect x='60' y='60' width='10' height='10' fill='blue' filter='url(#missing)'/>"
          "<rect x='80' y='60' width='10' height='10' fill='blue' filter='none'/>");
  for (int threads : {0, 3}) {
    for (double scale : {1.0, 2.0}) {
      const auto r = render(doc, static_cast<int>(100 * scale), threads, scale);
      const int k = static_cast<int>(scale);
      EXPECT_EQ(r.at(15 * k, 15 * k), 0u);
      EXPECT_EQ(r.at(35 * k, 15 * k), 0xFFFF0000u);
      EXPECT_EQ(r.at(20 * k, 60 * k), 0xFF00FF00u);
      EXPECT_EQ(r.at(45 * k, 60 * k), 0u);
      EXPECT_EQ(r.at(65 * k, 65 * k), 0xFF0000FFu);  // unresolved: drawn without filter
      EXPECT_EQ(r.at(85 * k, 65 * k), 0xFF0000FFu);
      EXPECT_EQ(r.stats.filters_used, 2);
      EXPECT_EQ(r.stats.unsupported_by_kind.at("filter-unresolved"), 1);
    }
  }
}

TEST(FilterLayer, RotatedCanvasStillFilters) {
  const auto r = render(
      svg("<defs><filter id='f' x='0' y='0' width='1' height='1'><feFlood flood-color='lime'/>"
          "</filter></defs><g transform='rotate(90 50 50)'><rect x='10' y='40' width='30' "
          "height='20' fill='red' filter='url(#f)'/></g>"));
  EXPECT_EQ(r.at(50, 20), 0xFF00FF00u);
  EXPECT_EQ(r.at(50, 80), 0u);
}

}  // namespace
}  // namespace svgscene
