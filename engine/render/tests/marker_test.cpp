// Markers: vertices and their angles, orientation (auto, auto-start-reverse, degrees), units,
// viewports and clipping, which references resolve, and markers that refer to themselves.
#include <gtest/gtest.h>

#include <cmath>

#include "render/markers.h"
#include "render/tests/paint_test_util.h"
#include "scene/path_data.h"

namespace svgscene {
namespace {

using paint_test::Fixture;
using paint_test::render;
using paint_test::svg;

constexpr double kPi = 3.141592653589793;

TEST(MarkerVertices, AnglesAlongThePath) {
  const auto closed = marker_vertices(parse_path_d("M 0 0 L 10 0 L 10 10 Z"));
  ASSERT_EQ(closed.size(), 4u);
  EXPECT_FALSE(closed[0].has_in);
  EXPECT_DOUBLE_EQ(closed[0].out_angle, 0);
  EXPECT_DOUBLE_EQ(closed[1].in_angle, 0);
  EXPECT_DOUBLE_EQ(closed[1].out_angle, kPi / 2);
  EXPECT_DOUBLE_EQ(closed[3].in_angle, -3 * kPi / 4);
  EXPECT_FALSE(closed[3].has_out);

  const auto zero = marker_vertices(parse_path_d("M 0 0 L 0 0"));
  ASSERT_EQ(zero.size(), 2u);
  EXPECT_TRUE(zero[0].has_out);
  EXPECT_DOUBLE_EQ(zero[0].out_angle, 0);
  EXPECT_DOUBLE_EQ(zero[1].in_angle, 0);

  // Curves take their tangents; a move in the middle adds a vertex with neither angle; a path
  // already back at its start adds nothing on close.
  const auto curves =
      marker_vertices(parse_path_d("M0 0 C 0 10 10 10 10 0 M 20 0 Q 30 0 30 10 L 20 0 Z"));
  ASSERT_EQ(curves.size(), 5u);
  EXPECT_DOUBLE_EQ(curves[0].out_angle, kPi / 2);
  EXPECT_DOUBLE_EQ(curves[1].in_angle, -kPi / 2);
  EXPECT_FALSE(curves[2].has_in);
  EXPECT_DOUBLE_EQ(curves[2].out_angle, 0);
  EXPECT_DOUBLE_EQ(curves[3].in_angle, kPi / 2);

  const auto arc = marker_vertices(parse_path_d("M0 0 A 10 10 0 0 1 20 0"));
  ASSERT_EQ(arc.size(), 2u);
  EXPECT_NEAR(arc[0].out_angle, -kPi / 2, 1e-9);
  EXPECT_NEAR(arc[1].in_angle, kPi / 2, 1e-9);
}

TEST(Markers, StartMidEndWithOrientations) {
  // A 10 x 2 bar from the marker's origin shows which way it points.
  const std::string defs =
      "<defs><marker id='a' orient='auto' markerUnits='userSpaceOnUse' markerWidth='10' "
      "markerHeight='2' refY='1'><rect width='10' height='2' fill='red'/></marker>"
      "<marker id='r' orient='auto-start-reverse' markerUnits='userSpaceOnUse' "
      "markerWidth='10' markerHeight='2' refY='1'><rect width='10' height='2' fill='blue'/>"
      "</marker>"
      "<marker id='d' orient='90' markerUnits='userSpaceOnUse' markerWidth='10' "
      "markerHeight='2' refY='1'><rect width='10' height='2' fill='lime'/></marker></defs>";
  const auto r =
      render(svg(defs + "<path d='M20 20 L60 20' stroke='black' stroke-width='0.1' "
                        "marker-start='url(#r)' marker-end='url(#r)'/>"
                        "<polyline points='20,50 50,50 50,80' fill='none' stroke='black' "
                        "stroke-width='0.1' marker-mid='url(#a)'/>"
                        "<line x1='80' y1='10' x2='90' y2='10' stroke='black' "
                        "marker-start='url(#d)'/>"));
  EXPECT_EQ(r.at(15, 20), 0xFF0000FFu);  // the start marker points back
  EXPECT_EQ(r.at(25, 20) & 0xFF, 0u);
  EXPECT_EQ(r.at(65, 20), 0xFF0000FFu);  // the end marker points on
  EXPECT_EQ(r.at(54, 54) >> 24, 0xFFu);  // the mid marker bisects: 45 degrees down-right
  EXPECT_EQ(r.at(46, 46) >> 24, 0u);
  EXPECT_EQ(r.at(80, 15), 0xFF00FF00u);  // 90 degrees: pointing down
  EXPECT_EQ(r.stats.markers_drawn, 4);
}

TEST(Markers, UnitsViewBoxAndClipping) {
  const auto r = render(
      svg("<defs><marker id='sw' markerWidth='5' markerHeight='5'><rect width='5' height='5' "
          "fill='red'/></marker>"
          "<marker id='vb' viewBox='0 0 10 10' markerWidth='3' markerHeight='6' "
          "markerUnits='USERSPACEONUSE'><rect width='10' height='10' fill='blue'/></marker>"
          "<marker id='clip' markerUnits='userSpaceOnUse' markerWidth='4' markerHeight='4'>"
          "<rect width='10' height='10' fill='lime'/></marker>"
          "<marker id='open' markerUnits='userSpaceOnUse' markerWidth='4' markerHeight='4' "
          "style='overflow: VISIBLE'><rect width='10' height='10' fill='lime'/></marker>"
          "<marker id='zero' markerWidth='0'><rect width='10' height='10' fill='red'/></marker>"
          "</defs>"
          "<path d='M10 10 L11 10' stroke='black' stroke-width='2' marker-start='url(#sw)'/>"
          "<path d='M10 40 L11 40' stroke='none' marker-start='url(#vb)'/>"
          "<path d='M40 10 L41 10' marker-start='url(#clip)'/>"
          "<path d='M60 10 L61 10' marker-start='url(#open)'/>"
          "<path d='M40 40 L41 40' marker-start='url(#zero)'/>"));
  EXPECT_EQ(r.at(19, 19), 0xFFFF0000u);  // stroke-width units: scaled by 2
  EXPECT_EQ(r.at(21, 21), 0u);
  // viewBox 10 x 10 into 3 x 6: scale 0.3, moved down by 1.5, the reference point (0, 0) of the
  // viewBox on the vertex: the content covers (10, 40)-(13, 43).
  EXPECT_EQ(r.at(11, 41), 0xFF0000FFu);
  EXPECT_EQ(r.at(11, 43), 0u);
  EXPECT_EQ(r.at(14, 41), 0u);
  EXPECT_EQ(r.at(42, 12), 0xFF00FF00u);
  EXPECT_EQ(r.at(46, 16), 0u);  // clipped to the marker box
  EXPECT_EQ(r.at(66, 16), 0xFF00FF00u);
  EXPECT_EQ(r.at(45, 45), 0u);
  EXPECT_EQ(r.stats.markers_drawn, 5);  // the zero-sized one is counted, not drawn
}

TEST(Markers, EditorMarkersNeedAStrokeAndRectanglesHaveNone) {
  Fixture f(svg("<defs><marker id='fnwa_marker_dot'/><marker id='plain'/><g id='grp'/></defs>"));
  EXPECT_EQ(findMarker(f.ctx, "fnwa_marker_dot", false), nullptr);
  EXPECT_NE(findMarker(f.ctx, "fnwa_marker_dot", true), nullptr);
  EXPECT_NE(findMarker(f.ctx, "plain", false), nullptr);
  EXPECT_EQ(findMarker(f.ctx, "grp", true), nullptr);
  EXPECT_EQ(findMarker(f.ctx, "", true), nullptr);
  const auto r =
      render(svg("<defs><marker id='m' markerUnits='userSpaceOnUse'><rect "
                 "width='3' height='3' fill='red'/></marker></defs>"
                 "<rect x='50' y='50' width='10' height='10' fill='none' "
                 "stroke='black' marker-start='url(#m)'/>"));
  EXPECT_EQ(r.stats.markers_drawn, 0);
}

TEST(Markers, SelfReferenceEndsAndTheRestDraws) {
  // The marker's own path names the marker again; a second marker reached through `use`
  // refers back to the first.
  const auto r = render(svg(
      "<defs><marker id='m' markerUnits='userSpaceOnUse' markerWidth='20' markerHeight='20'>"
      "<rect width='4' height='4' fill='red'/>"
      "<path d='M0 10 L10 10' stroke='blue' marker-end='url(#m)'/><use href='#u'/></marker>"
      "<path id='u' d='M0 15 L5 15' stroke='lime' stroke-width='2' marker-start='url(#m)'/></defs>"
      "<path d='M10 10 L30 10' stroke='black' marker-start='url(#m)'/>"));
  EXPECT_EQ(r.at(12, 12), 0xFFFF0000u);
  EXPECT_EQ(r.at(12, 25), 0xFF00FF00u);
  EXPECT_EQ(r.at(14, 20) & 0xFF, 0x80u);  // the blue path, half a pixel wide here
  EXPECT_EQ(r.stats.markers_drawn, 3);    // the two inner references are counted, not drawn
}

TEST(Markers, NestedMarkersAreBoundedByTheInstanceBudget) {
  // Each level's content is a path of 30 vertices marked with the level below: 30^6 instances.
  std::string pts = "M0 0";
  for (int i = 1; i < 30; ++i) pts += " L" + std::to_string(i % 2) + " " + std::to_string(i);
  std::string defs = "<marker id='m0'><rect width='1' height='1'/></marker>";
  for (int i = 1; i <= 6; ++i)
    defs += "<marker id='m" + std::to_string(i) + "'><path d='" + pts +
            "' stroke='black' marker-mid='url(#m" + std::to_string(i - 1) + ")'/></marker>";
  const auto r = render(
      svg("<defs>" + defs + "</defs><path d='" + pts + "' stroke='black' marker-mid='url(#m6)'/>"),
      100, 0, 1, 20000);
  EXPECT_GE(r.stats.use_budget_exceeded, 1);
  EXPECT_LE(r.stats.markers_drawn, 20000);
}

}  // namespace
}  // namespace svgscene
