// Gradient shaders: stops and the href chain, the kinds (linear, radial, focal, conical, sweep),
// spread modes, units and what paints nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "render/gradient_shader.h"
#include "render/tests/paint_test_util.h"

namespace svgscene {
namespace {

using paint_test::Fixture;
using paint_test::render;
using paint_test::svg;
using testing_util::near_pixel;

TEST(GradientStops, ReadAndChain) {
  Fixture f(
      svg("<defs><linearGradient id='B' x2='0.5' y2='0.7'>"
          "<stop offset='0.6' stop-color='red'/><stop offset='20%' stop-color='lime'/>"
          "<stop offset='1.5' style='stop-color:rgba(255,0,0,0.5);stop-opacity:0.5'/>"
          "<stop offset='-1' stop-color='currentColor' color='blue'/></linearGradient>"
          "<linearGradient id='A' href='B' x2='0.9'/>"
          "<linearGradient id='L1' href='#L2'/><linearGradient id='L2' href='#L1'/>"
          "</defs>"));
  const GradientSpec a = collect_gradient(&f.ids, f.node("A"));
  EXPECT_EQ(gradient_attr(a.attrs, "x2", ""), "0.9");
  EXPECT_EQ(gradient_attr(a.attrs, "y2", ""), "0.7");
  ASSERT_EQ(a.stops.size(), 4u);
  EXPECT_DOUBLE_EQ(a.stops[0].offset, 0.6);
  EXPECT_DOUBLE_EQ(a.stops[1].offset, 0.2);
  EXPECT_DOUBLE_EQ(a.stops[2].offset, 1.0);
  EXPECT_EQ(a.stops[2].color >> 24, 64u);  // 0.5 x 128
  EXPECT_DOUBLE_EQ(a.stops[3].offset, 0.0);
  EXPECT_EQ(a.stops[3].color, 0xFF000000u);  // currentColor is black here
  // A loop ends after 16 elements with nothing found.
  EXPECT_TRUE(collect_gradient(&f.ids, f.node("L1")).stops.empty());
}

TEST(GradientStops, ColorAtPositions) {
  const std::vector<GradientStop> stops{
      {0, 0xFF000000u}, {0.5, 0xFFFF0000u}, {0.5, 0xFF0000FFu}, {1, 0xFF00FF00u}};
  EXPECT_EQ(gradient_color_at(stops, -1), 0xFF000000u);
  EXPECT_EQ(gradient_color_at(stops, 0.25), 0xFF800000u);
  EXPECT_EQ(gradient_color_at(stops, 0.5), 0xFF0000FFu);  // hard edge: the later stop
  EXPECT_EQ(gradient_color_at(stops, 2), 0xFF00FF00u);
}

TEST(GradientShader, WhatPaintsNothingAndSolidSingleStops) {
  const auto r =
      render(svg("<defs><linearGradient id='none'/>"
                 "<linearGradient id='one'><stop offset='0.3' stop-color='red'/></linearGradient>"
                 "<radialGradient id='r0' r='0'><stop stop-color='red'/></radialGradient>"
                 "<linearGradient id='c0' data-fnwa-gradient-type='conical' "
                 "data-fnwa-conical='0.5 0.5 0 0.5 0.5 0'><stop stop-color='red'/></linearGradient>"
                 "</defs>"
                 "<rect width='20' height='20' fill='url(#none) blue'/>"
                 "<rect x='30' width='20' height='20' fill='url(#one)'/>"
                 "<rect y='30' width='20' height='20' fill='url(#r0)'/>"
                 "<rect x='30' y='30' width='20' height='20' fill='url(#c0)'/>"));
  EXPECT_EQ(r.at(10, 10), 0u);  // a gradient without stops paints nothing, not the fallback
  EXPECT_EQ(r.at(40, 10), 0xFFFF0000u);
  EXPECT_EQ(r.at(10, 40), 0u);
  EXPECT_EQ(r.at(40, 40), 0u);
  EXPECT_EQ(r.stats.gradients_used, 1);
}

TEST(GradientShader, SpreadModesUnitsAndTransforms) {
  const std::string stops =
      "<stop offset='0' stop-color='#000'/><stop offset='1' stop-color='#fff'/>";
  const auto r =
      render(svg("<defs><linearGradient id='pad' x1='0.25' x2='0.75'>" + stops +
                 "</linearGradient>"
                 "<linearGradient id='rep' x2='0.5' spreadMethod='repeat'>" +
                 stops +
                 "</linearGradient>"
                 "<linearGradient id='ref' x2='0.5' spreadMethod=' REFLECT '>" +
                 stops +
                 "</linearGradient>"
                 "<linearGradient id='user' gradientUnits='userSpaceOnUse' x1='0' x2='100'>" +
                 stops +
                 "</linearGradient>"
                 "<linearGradient id='turn' gradientTransform='rotate(90 0.5 0.5)'>" +
                 stops +
                 "</linearGradient></defs>"
                 "<rect width='100' height='10' fill='url(#pad)'/>"
                 "<rect y='10' width='100' height='10' fill='url(#rep)'/>"
                 "<rect y='20' width='100' height='10' fill='url(#ref)'/>"
                 "<rect x='50' y='30' width='50' height='10' fill='url(#user)'/>"
                 "<rect y='50' width='40' height='40' fill='url(#turn)'/>"));
  auto grey = [&](int x, int y) { return static_cast<int>((r.at(x, y) >> 8) & 0xFF); };
  EXPECT_LE(grey(10, 5), 2);    // padded before x1
  EXPECT_GE(grey(90, 5), 253);  // padded after x2
  EXPECT_NEAR(grey(50, 5), 128, 4);
  EXPECT_NEAR(grey(25, 15), 128, 4);  // repeat: the second period starts again
  EXPECT_NEAR(grey(75, 15), 128, 4);
  EXPECT_LE(grey(51, 15), 8);
  EXPECT_GE(grey(49, 25), 247);  // reflect: mirrored about x = 50
  EXPECT_NEAR(grey(75, 25), 128, 4);
  EXPECT_NEAR(grey(75, 35), 191, 4);  // user space: x 75 of 0..100
  // Rotated a quarter turn: the ramp runs top to bottom.
  EXPECT_LE(grey(20, 51), 12);
  EXPECT_GE(grey(20, 88), 240);
}

TEST(GradientShader, HorizontalLineInBoundingBoxUnitsStillPaints) {
  const auto r = render(
      svg("<defs><linearGradient id='g'><stop stop-color='red'/><stop offset='1' stop-color='red'/>"
          "</linearGradient></defs><line x1='10' y1='50' x2='90' y2='50' stroke='url(#g)' "
          "stroke-width='10'/>"));
  EXPECT_EQ(r.at(50, 50), 0xFFFF0000u);
}

TEST(GradientShader, RadialFocalAndConical) {
  const std::string stops =
      "<stop offset='0' stop-color='#fff'/><stop offset='1' stop-color='#000'/>";
  const auto r = render(svg("<defs><radialGradient id='plain'>" + stops +
                            "</radialGradient>"
                            "<radialGradient id='focal' fx='0.2' fy='0.5'>" +
                            stops +
                            "</radialGradient>"
                            "<linearGradient id='cone' data-fnwa-gradient-type='Conical' "
                            "data-fnwa-conical='0.2 0.2 -1'>" +
                            stops +
                            "</linearGradient></defs>"
                            "<rect width='40' height='40' fill='url(#plain)'/>"
                            "<rect x='50' width='40' height='40' fill='url(#focal)'/>"
                            "<rect y='50' width='40' height='40' fill='url(#cone)'/>"));
  auto grey = [&](int x, int y) { return static_cast<int>((r.at(x, y) >> 8) & 0xFF); };
  EXPECT_GE(grey(20, 20), 245);  // the centre is the first stop
  EXPECT_LE(grey(1, 20), 30);    // the edge the last
  EXPECT_GE(grey(58, 20), 235);  // the focal point is white
  EXPECT_LT(grey(70, 20), 200);
  // r0 read as 0 and the default end circle (0.5, 0.5, 0.5): white at (0.2, 0.2).
  EXPECT_GE(grey(8, 58), 230);
}

TEST(GradientShader, SweepColoursEveryAngleExactly) {
  // Red at 0 degrees to blue at 360, centred: a quarter turn below the centre (90 degrees,
  // clockwise on screen) is a quarter of the way.
  const std::string doc =
      svg("<defs><linearGradient id='s' data-fnwa-gradient-type=' sweep '>"
          "<stop offset='0' stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/>"
          "</linearGradient>"
          "<radialGradient id='h' data-fnwa-gradient-type='sweep' data-fnwa-sweep='0.5 0.5 90 45' "
          "spreadMethod='repeat'><stop offset='0' stop-color='#000'/><stop offset='1' "
          "stop-color='#fff'/></radialGradient></defs>"
          "<rect width='100' height='50' fill='url(#s)'/>"
          "<rect y='50' width='100' height='50' fill='url(#h)'/>");
  for (int threads : {0, 3}) {
    const auto r = render(doc, 100, threads);
    const std::uint32_t below = r.at(50, 45);  // angle about 90 degrees: t = 0.25
    EXPECT_TRUE(near_pixel(below, 0xFFBF0040u, 6)) << std::hex << below;
    const std::uint32_t right = r.at(95, 24);  // just above the axis: the end of the turn
    EXPECT_GE((right & 0xFF), 240u) << std::hex << right;
    // 90 to 450 degrees: straight below the centre is the start (black), straight above halfway.
    EXPECT_LE((r.at(47, 98) >> 8) & 0xFF, 12u);
    EXPECT_NEAR(static_cast<int>((r.at(50, 52) >> 8) & 0xFF), 128, 8);
  }
}

TEST(GradientShader, FlatOutputSweepIsRasterisedOverThePaddedBox) {
  const Document doc = parse(
      svg("<defs><linearGradient id='s' data-fnwa-gradient-type='sweep'><stop stop-color='#f00'/>"
          "<stop offset='1' stop-color='#00f'/></linearGradient></defs>"
          "<rect width='100' height='50' fill='url(#s)'/>"));
  SceneRenderer renderer(doc.root);
  renderer.set_flat_output(true);
  CairoSurface img = make_image_surface(100, 100);
  CairoContext cr(cairo_create(img.get()));
  CairoCanvas canvas(cr.get());
  const RenderStats stats = renderer.render_full(&canvas, Rect{0, 0, 100, 100});
  EXPECT_EQ(stats.gradients_used, 1);
  EXPECT_TRUE(near_pixel(testing_util::pixel(img.get(), 50, 45), 0xFFBF0040u, 8));
}

TEST(GradientShader, TextEntryReportsWrongKinds) {
  Fixture f(
      svg("<defs><pattern id='p' width='1' height='1'><rect width='1' height='1'/>"
          "</pattern><linearGradient id='g'><stop stop-color='red'/></linearGradient>"
          "</defs>"));
  EXPECT_EQ(make_text_gradient_shader(f.ctx, "p"), nullptr);
  EXPECT_EQ(f.stats.unsupported_by_kind["text-gradient"], 1);
  EXPECT_EQ(make_text_gradient_shader(f.ctx, "g"), nullptr);  // no text box
  const Rect box{0, 0, 10, 10};
  f.ctx.text_box = &box;
  EXPECT_NE(make_text_gradient_shader(f.ctx, "g"), nullptr);
}

}  // namespace
}  // namespace svgscene
