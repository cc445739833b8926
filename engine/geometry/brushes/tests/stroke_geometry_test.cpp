#include "geometry/brushes/stroke_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "geometry/brushes/pieces.h"

namespace svgscene::brushlib {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

Brush pen(double size = 2, double roundness = 100) {
  Brush b = make_brush("Pen", Kind::calligraphic);
  b.calligraphic.size = size;
  b.calligraphic.roundness = roundness;
  return b;
}

std::string text_of(const std::vector<Piece>& pieces) {
  std::string s;
  for (const Piece& p : pieces) s += piece_path_d(p.path, true) + "|" + std::to_string(p.opacity);
  return s;
}

TEST(StrokeGeometry, EmptyPathsAndWidths) {
  for (Kind k : {Kind::calligraphic, Kind::bristle, Kind::ink, Kind::art}) {
    const Brush b = make_brush("b", k);
    EXPECT_TRUE(stroke_geometry(b, PathData{}, 1, nullptr).empty());
    EXPECT_TRUE(stroke_geometry(b, parse_path_d("M5 5"), 1, nullptr).empty());
  }
  const PathData line = parse_path_d("M0 0 L10 0");
  EXPECT_EQ(text_of(stroke_geometry(pen(), line, 0, nullptr)),
            text_of(stroke_geometry(pen(), line, 1, nullptr)));
  EXPECT_EQ(text_of(stroke_geometry(pen(), line, -2, nullptr)),
            text_of(stroke_geometry(pen(), line, 1, nullptr)));
}

TEST(StrokeGeometry, NonFiniteInputGivesNoPieces) {
  const PathData line = parse_path_d("M0 0 L10 0");
  for (double w : {kInf, -kInf, std::nan("")})
    EXPECT_TRUE(stroke_geometry(pen(), line, w, nullptr).empty()) << w;
  for (double size : {kInf, std::nan("")}) {
    EXPECT_TRUE(stroke_geometry(pen(size), line, 1, nullptr).empty());
    Brush b = make_brush("b", Kind::bristle);
    b.bristle.size = size;
    EXPECT_TRUE(stroke_geometry(b, line, 1, nullptr).empty());
  }
  Brush wild = pen();
  wild.calligraphic.variation[2] = 1e308;  // the drawn size overflows
  EXPECT_TRUE(stroke_geometry(wild, line, 1, nullptr).empty());
  // A huge but finite nib whose outline overflows draws plainly too.
  EXPECT_TRUE(stroke_geometry(pen(1e300), line, 1e10, nullptr).empty());
  // Non-finite segments of the path are dropped; the rest is drawn.
  PathData p = parse_path_d("M0 0 L10 0 L20 0");
  p.segs[2].pts[0].y = kInf;
  EXPECT_EQ(text_of(stroke_geometry(pen(), p, 1, nullptr)),
            text_of(stroke_geometry(pen(), line, 1, nullptr)));
}

TEST(StrokeGeometry, StrokesPastTheKernelCapDrawPlainly) {
  // Huge coordinates at the finest tolerance would flatten into millions of points.
  std::string d = "M0 0";
  for (int i = 0; i < 40; ++i)
    d += " C" + std::to_string(i * 2e8 + 1e8) + " 9e8 " + std::to_string(i * 2e8 + 1.5e8) +
         " -9e8 " + std::to_string((i + 1) * 2e8) + " 0";
  EXPECT_TRUE(stroke_geometry(pen(0.05), parse_path_d(d), 1, nullptr).empty());
}

TEST(Calligraphic, CapsuleOnALine) {
  const std::vector<Piece> out = stroke_geometry(pen(), parse_path_d("M0 0 L10 0"), 1, nullptr);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].opacity, 1);
  EXPECT_TRUE(out[0].ink && out[0].filled && !out[0].stroked && !out[0].even_odd);
  EXPECT_EQ(out[0].path.segs.size(), 35u);
  const Rect r = out[0].path.bbox();
  EXPECT_NEAR(r.y0, -1, 1e-9);
  EXPECT_NEAR(r.y1, 1, 1e-9);
  EXPECT_NEAR(r.x1, 11, 1e-9);

  // Roundness 0 is raised to 1 percent; size 0 is 0.05 of the width.
  const Rect thin =
      stroke_geometry(pen(2, 0), parse_path_d("M0 0 L10 0"), 1, nullptr)[0].path.bbox();
  EXPECT_NEAR(thin.y1, 0.01, 1e-9);
  const Rect tiny = stroke_geometry(pen(0), parse_path_d("M0 0 L10 0"), 4, nullptr)[0].path.bbox();
  EXPECT_NEAR(tiny.y1, 0.1, 1e-9);
}

TEST(Calligraphic, PressureAndClosedPaths) {
  Brush b = pen();
  b.calligraphic.size_dynamics = Dynamics{Method::pressure, 1, 5};
  const Rect full = stroke_geometry(b, parse_path_d("M0 0 L10 0"), 2, nullptr)[0].path.bbox();
  EXPECT_NEAR(full.y1, 5, 1e-9);  // pressure 1 everywhere: diameter 5 x width 2
  const std::vector<double> ramp{0, 1};
  const Rect varied = stroke_geometry(b, parse_path_d("M0 0 L10 0"), 2, &ramp)[0].path.bbox();
  EXPECT_NEAR(varied.y1, 5, 1e-9);
  EXPECT_NEAR(varied.x0, -1, 1e-9);  // the start cap at pressure 0: diameter 1 x width 2

  const std::vector<Piece> closed =
      stroke_geometry(pen(), parse_path_d("M0 0 L10 0 L10 10 L0 10 Z"), 1, nullptr);
  ASSERT_EQ(closed.size(), 1u);
  int moves = 0;
  for (const PathSeg& s : closed[0].path.segs) moves += s.kind == SegKind::MoveTo;
  EXPECT_EQ(moves, 2);
}

TEST(Calligraphic, DeterministicPerShapeAndName) {
  Brush b = pen(3);
  b.calligraphic.variation[0] = 40;
  b.calligraphic.variation[2] = 2;
  const PathData p = parse_path_d("M0 0 C10 10 20 -10 30 0");
  const PathData moved = parse_path_d("M100 50 C110 60 120 40 130 50");
  const auto first = stroke_geometry(b, p, 1, nullptr);
  EXPECT_EQ(text_of(first), text_of(stroke_geometry(b, p, 1, nullptr)));
  const Rect r1 = pieces_bounds(first);
  const Rect r2 = pieces_bounds(stroke_geometry(b, moved, 1, nullptr));
  EXPECT_NEAR(r2.x0 - r1.x0, 100, 1e-6);
  EXPECT_NEAR(r2.y1 - r1.y1, 50, 1e-6);
  b.name = "Other";
  EXPECT_NE(text_of(first), text_of(stroke_geometry(b, p, 1, nullptr)));
}

TEST(Bristle, BundleCountsAndOpacity) {
  Brush b = make_brush("Bristles", Kind::bristle);
  b.bristle.stiffness = 100;  // no bend
  const PathData line = parse_path_d("M0 0 L100 0");
  for (const auto& [density, count] : {std::pair{50.0, 10u}, {0.0, 3u}, {100.0, 16u}}) {
    b.bristle.density = density;
    const auto pieces = stroke_geometry(b, line, 1, nullptr);
    EXPECT_EQ(pieces.size(), count) << density;
    for (const Piece& p : pieces) {
      EXPECT_GE(p.opacity, 0.7f * 0.75f - 1e-6);
      EXPECT_LE(p.opacity, 0.75 + 1e-6);
      EXPECT_TRUE(p.ink);
    }
  }
  // Opacity following pressure: one piece per segment, each with its own opacity.
  b.bristle.density = 0;
  b.bristle.opacity_dynamics = Dynamics{Method::pressure, 10, 90};
  const std::vector<double> ramp{0, 1};
  const auto pieces = stroke_geometry(b, line, 1, &ramp);
  EXPECT_GT(pieces.size(), 3u);
  EXPECT_LT(pieces.front().opacity, pieces.back().opacity);
  EXPECT_EQ(text_of(pieces), text_of(stroke_geometry(b, line, 1, &ramp)));
}

TEST(Bristle, TrackTooShortGivesNothing) {
  const Brush b = make_brush("Bristles", Kind::bristle);
  EXPECT_TRUE(stroke_geometry(b, parse_path_d("M0 0 L0.000001 0"), 1, nullptr).empty());
}

TEST(BrushPieces, ArtPiecesAndPressureUse) {
  ArtNode leaf = art_path(parse_path_d("M0 0 L1 0 L1 1 Z"), true, RGB{1, 0, 0});
  leaf.opacity = 0.5;
  ArtNode hidden = art_path(parse_path_d("M0 0 L1 1"), false, RGB{});
  ArtNode group = art_group(std::vector<ArtNode>{leaf, hidden, ArtNode{}});
  group.opacity = 0.5;
  std::vector<Piece> out;
  art_pieces(group, out, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0].opacity, 0.25);
  EXPECT_FALSE(out[0].ink);

  Brush b = make_brush("b", Kind::scatter);
  EXPECT_FALSE(brush_uses_pressure(b));
  b.scatter.rotation_method = Method::pressure;
  EXPECT_TRUE(brush_uses_pressure(b));
  b.kind = Kind::bristle;
  EXPECT_FALSE(brush_uses_pressure(b));
}

TEST(BrushPieces, PaintBoundsAndMarkup) {
  Brush art = make_brush("a", Kind::art);  // colorization: tints
  std::vector<Piece> pieces(2);
  pieces[1].ink = false;
  pieces[1].fill = RGB{0, 0, 0};
  pieces[1].stroked = true;
  pieces[1].stroke = RGB{1, 1, 1};
  paint_pieces(art, pieces, RGB{1, 0, 0}, false);
  EXPECT_EQ(to_hex(pieces[0].fill), "#ff0000");
  EXPECT_EQ(to_hex(pieces[1].fill), "#000000");
  paint_pieces(art, pieces, RGB{1, 0, 0}, true);
  EXPECT_EQ(to_hex(pieces[1].fill), "#ff0000");
  EXPECT_EQ(to_hex(pieces[1].stroke), "#ffffff");
  std::vector<Piece> plain(pieces);
  paint_pieces(pen(), plain, RGB{0, 0, 1}, true);
  EXPECT_EQ(to_hex(plain[1].fill), "#ff0000");

  Piece p;
  p.path = parse_path_d("M0 0 L10 0 L10 10 Z");
  EXPECT_EQ(piece_markup(p, ""), "<path d=\"M0 0 L10 0 L10 10 Z\" fill=\"#000000\"/>");
  EXPECT_EQ(piece_markup(p, "url(#g)"), "<path d=\"M0 0 L10 0 L10 10 Z\" fill=\"url(#g)\"/>");
  EXPECT_NE(piece_markup(p, "a\"&b").find("fill=\"a&quot;&amp;b\""), std::string::npos);
  for (const auto& [value, text] :
       {std::pair{0.12345, "0.123"}, {0.0005, "0.001"}, {-0.0005, "-0.001"}, {0.9995, "1"}}) {
    p.fill_opacity = value;
    EXPECT_NE(piece_markup(p, "").find(std::string("fill-opacity=\"") + text + "\""),
              std::string::npos)
        << value;
  }
  p.fill_opacity = 1;
  p.opacity = std::nan("");
  EXPECT_EQ(piece_markup(p, "").find("opacity"), std::string::npos);
  p.opacity = 1;
  p.filled = false;
  p.even_odd = true;
  p.stroked = true;
  p.stroke_width = 4;
  EXPECT_EQ(piece_markup(p, ""),
            "<path d=\"M0 0 L10 0 L10 10 Z\" fill=\"none\" fill-rule=\"evenodd\" "
            "stroke=\"#000000\" stroke-width=\"4\"/>");
  const Rect grown = pieces_bounds({p});
  EXPECT_EQ(grown.x0, -2);
  EXPECT_EQ(grown.y1, 12);
  EXPECT_TRUE(pieces_bounds({Piece{}}).empty());
}

TEST(BrushPreview, DocumentOpensInAnSvgRenderer) {
  const PathData curve = preview_path(200, 40);
  EXPECT_EQ(piece_path_d(curve, true), "M20 20 C76 2 124 38 180 20");
  const std::string svg = preview_svg(defaults()[0], 200, 40);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"40\" "
                      "viewBox=\"0 0 200 40\"><path d=\"M",
                      0),
            0u);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
  EXPECT_EQ(svg.find('\n'), std::string::npos);

  if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) GTEST_SKIP();
  const std::string base = ::testing::TempDir() + "brush_preview";
  for (const Brush& b : {defaults()[0], defaults()[9]}) {
    std::ofstream(base + ".svg") << preview_svg(b, 200.5, 40);
    const std::string cmd =
        "rsvg-convert -o '" + base + ".png' '" + base + ".svg' > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << b.name;
  }
  std::remove((base + ".svg").c_str());
  std::remove((base + ".png").c_str());
}

}  // namespace
}  // namespace svgscene::brushlib
