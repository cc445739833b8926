#include "geometry/brushes/art_brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/brushes/pieces.h"

namespace svgscene::brushlib {
namespace {

ArtNode rect_art(double x0, double y0, double x1, double y1) {
  PathData p;
  p.segs.resize(5);
  const Point pts[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < 4; ++i) {
    p.segs[i].kind = i == 0 ? SegKind::MoveTo : SegKind::LineTo;
    p.segs[i].pts[0] = pts[i];
  }
  p.segs[4].kind = SegKind::Close;
  return art_path(p, true, RGB{});
}

Brush art_brush_of(ArtNode art, ArtScale mode) {
  Brush b = make_brush("Art", Kind::art);
  b.art.art = std::move(art);
  b.art.scale_mode = mode;
  b.art.width = 100;
  return b;
}

Rect bounds_of(const Piece& p) {
  Rect r;
  for (const PathSeg& s : p.path.segs)
    if (s.kind != SegKind::Close) r.add(s.pts[0].x, s.pts[0].y);
  return r;
}

TEST(ArtBrushGeometry, StretchAndProportionalOnAStraightTrack) {
  struct Case {
    ArtScale mode;
    double half_height;
  } cases[] = {{ArtScale::stretch, 5}, {ArtScale::proportional, 15}};
  for (const Case& c : cases) {
    const Brush b = art_brush_of(rect_art(0, 0, 100, 10), c.mode);
    const std::vector<Piece> pieces = stroke_geometry(b, parse_path_d("M0 0 L300 0"), 1, nullptr);
    ASSERT_EQ(pieces.size(), 1u);
    const Rect r = bounds_of(pieces[0]);
    EXPECT_NEAR(r.x0, 0, 1e-9);
    EXPECT_NEAR(r.x1, 300, 1e-9);
    EXPECT_NEAR(r.y0, -c.half_height, 1e-9);
    EXPECT_NEAR(r.y1, c.half_height, 1e-9);
  }
}

TEST(ArtBrushGeometry, BetweenGuidesKeepsHeadAndTail) {
  std::vector<ArtNode> two{rect_art(0, 0, 25, 10), rect_art(75, 0, 100, 10)};
  struct Case {
    double g1, g2, length;
    double head_end, tail_start;
  } cases[] = {
      {0.25, 0.75, 300, 25, 275},
      {0.75, 0.25, 300, 25, 275},  // wrong order
      {0.25, 0.75, 40, 10, 30},    // too short: plain stretch
      {0.5, 0.5, 300, 75, 225},    // equal guides: plain stretch
  };
  for (const Case& c : cases) {
    Brush b = art_brush_of(art_group(std::vector<ArtNode>(two)), ArtScale::betweenGuides);
    b.art.guide_start = c.g1;
    b.art.guide_end = c.g2;
    const std::vector<Piece> pieces =
        stroke_geometry(b, parse_path_d("M0 0 L" + std::to_string(c.length) + " 0"), 1, nullptr);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(bounds_of(pieces[0]).x1, c.head_end, 1e-9) << c.length;
    EXPECT_NEAR(bounds_of(pieces[1]).x0, c.tail_start, 1e-9) << c.length;
  }
}

TEST(ArtBrushGeometry, OrientationAndDegenerateArt) {
  ArtNode out;
  Rect r;
  // rightToLeft mirrors; topToBottom lays the top edge at the start.
  ASSERT_TRUE(orient_art(rect_art(0, 0, 10, 4), 1, false, false, out, r));
  EXPECT_NEAR(r.x0, -10, 1e-12);
  ASSERT_TRUE(orient_art(rect_art(0, 0, 10, 4), 2, false, false, out, r));
  EXPECT_NEAR(r.x1 - r.x0, 4, 1e-9);
  EXPECT_NEAR(r.y1 - r.y0, 10, 1e-9);
  // A vertical line has no width under leftToRight.
  PathData v = parse_path_d("M0 0 L0 10");
  Brush b = art_brush_of(art_path(v, false, RGB{}), ArtScale::stretch);
  b.art.art.stroked = true;
  b.art.art.stroke_width = 1;
  EXPECT_TRUE(stroke_geometry(b, parse_path_d("M0 0 L100 0"), 1, nullptr).empty());
  Brush nan = art_brush_of(rect_art(0, 0, 10, 4), ArtScale::stretch);
  nan.art.width = std::nan("");
  EXPECT_TRUE(stroke_geometry(nan, parse_path_d("M0 0 L100 0"), 1, nullptr).empty());
}

TEST(ArtBrushGeometry, StrokeWidthFollowsAcrossScale) {
  ArtNode leaf = rect_art(0, 0, 10, 4);
  leaf.stroked = true;
  leaf.stroke_width = 2;
  Brush b = art_brush_of(leaf, ArtScale::stretch);
  b.art.width = 300;
  const std::vector<Piece> pieces = stroke_geometry(b, parse_path_d("M0 0 L50 0"), 1, nullptr);
  ASSERT_FALSE(pieces.empty());
  EXPECT_DOUBLE_EQ(pieces[0].stroke_width, 6);
}

TEST(ArtBrushGeometry, HugeMagnificationPassesTheBudgetAndDrawsPlainly) {
  // 600 edges across an art one unit wide, bent along 1e8 units: each edge would be cut into
  // 4000 parts, 2.4 million points in all.
  std::string d = "M0 0";
  for (int i = 1; i <= 600; ++i)
    d += " L" + std::to_string(i / 600.0) + " " + std::to_string(i % 2);
  Brush b = art_brush_of(art_path(parse_path_d(d), true, RGB{}), ArtScale::stretch);
  EXPECT_TRUE(stroke_geometry(b, parse_path_d("M0 0 L1e8 0"), 1, nullptr).empty());
  EXPECT_FALSE(stroke_geometry(b, parse_path_d("M0 0 L100 0"), 1, nullptr).empty());
}

}  // namespace
}  // namespace svgscene::brushlib
