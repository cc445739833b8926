#include "geometry/brushes/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "geometry/brushes/stroke_geometry.h"

namespace svgscene::brushlib {
namespace {

Brush ink_brush(double size = 4) {
  Brush b = make_brush("Ink", Kind::ink);
  b.ink.tip = InkTip::round;
  b.ink.size = size;
  b.ink.taper_in = 0;
  b.ink.taper_out = 0;
  b.ink.tip_taper = 0;
  b.ink.ribbons = 1;
  return b;
}

struct Outline {
  std::vector<std::vector<Point>> rings;
  Rect box;
};

// Subpath point lists and their bounding box.
Outline outline_of(const PathData& p) {
  Outline o;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const PathSeg& s : p.segs) {
    if (s.kind == SegKind::MoveTo) o.rings.emplace_back();
    if (s.kind == SegKind::Close) continue;
    const Point q = s.pts[0];
    o.rings.back().push_back(q);
    x0 = std::min(x0, q.x);
    y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x);
    y1 = std::max(y1, q.y);
  }
  o.box = Rect{x0, y0, x1, y1};
  return o;
}

TEST(InkGeometry, RoundCapsuleHasHalfWidthTwoAndFifteenPointCaps) {
  const std::vector<Piece> pieces =
      stroke_geometry(ink_brush(), parse_path_d("M0 0 L100 0"), 1, nullptr);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_DOUBLE_EQ(pieces[0].opacity, 1);
  const Outline o = outline_of(pieces[0].path);
  ASSERT_EQ(o.rings.size(), 1u);
  EXPECT_EQ(o.rings[0].size(), 2u + 15u + 2u + 15u);
  EXPECT_NEAR(o.box.x0, -2, 1e-9);
  EXPECT_NEAR(o.box.y0, -2, 1e-9);
  EXPECT_NEAR(o.box.x1, 102, 1e-9);
  EXPECT_NEAR(o.box.y1, 2, 1e-9);
}

TEST(InkGeometry, TapersNarrowToPointsWithUnitSubdivisions) {
  Brush b = ink_brush();
  b.ink.taper_in = 10;
  b.ink.taper_out = 10;
  const std::vector<Piece> pieces = stroke_geometry(b, parse_path_d("M0 0 L100 0"), 1, nullptr);
  ASSERT_EQ(pieces.size(), 1u);
  const Outline o = outline_of(pieces[0].path);
  ASSERT_EQ(o.rings.size(), 1u);
  // Side 0 runs from the tip (0, 0) through y = 0.2·s inside the taper-in, flat at 2 between.
  const std::vector<Point>& r = o.rings[0];
  EXPECT_NEAR(r[0].x, 0, 1e-12);
  EXPECT_NEAR(r[0].y, 0, 1e-12);
  EXPECT_NEAR(r[1].x, 1, 1e-12);
  EXPECT_NEAR(r[1].y, 0.2, 1e-12);
  EXPECT_NEAR(r[10].x, 10, 1e-12);
  EXPECT_NEAR(r[10].y, 2, 1e-12);
  EXPECT_NEAR(o.box.x0, 0, 1e-9);
  EXPECT_NEAR(o.box.x1, 100, 1e-9);
  // tip_taper wins over a shorter taper_out.
  b.ink.taper_out = 5;
  b.ink.tip_taper = 20;
  EXPECT_DOUBLE_EQ(ink_tapers(b.ink, 1).taper_out_length, 20);
}

TEST(InkGeometry, ClosedSquareGivesOuterAndInnerRingsPerRibbon) {
  for (InkTip tip : {InkTip::round, InkTip::flat, InkTip::chisel}) {
    Brush b = ink_brush();
    b.ink.tip = tip;
    const std::vector<Piece> pieces =
        stroke_geometry(b, parse_path_d("M0 0 L50 0 L50 50 L0 50 Z"), 1, nullptr);
    ASSERT_EQ(pieces.size(), 1u);
    const Outline o = outline_of(pieces[0].path);
    ASSERT_EQ(o.rings.size(), 2u) << int(tip);
    if (tip != InkTip::round) continue;
    // The inner ring is the trimmed square 2 in from each side; the outer is rounded.
    const std::vector<Point>& inner =
        o.rings[1].size() < o.rings[0].size() ? o.rings[1] : o.rings[0];
    EXPECT_EQ(inner.size(), 4u);
    for (const Point& q : inner) {
      EXPECT_NEAR(std::fabs(q.x - 25), 23, 1e-9);
      EXPECT_NEAR(std::fabs(q.y - 25), 23, 1e-9);
    }
  }
}

TEST(InkGeometry, RibbonsAreDrawnOnceAndStayInsideTheStroke) {
  Brush b = ink_brush();
  b.ink.ribbons = 3;
  const PathData line = parse_path_d("M0 0 L100 0");
  const InkDraws d = ink_draws(b.ink, cubic_path(line), b.name);
  ASSERT_EQ(d.ribbons.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const Ribbon& r = d.ribbons[k];
    EXPECT_GE(r.width, 0.8 / 3);
    EXPECT_LT(r.width, 1.3 / 3);
    EXPECT_NEAR(r.offset, (2.0 * k + 1) / 3 - 1, 0.25 / 3 + 1e-12);
    EXPECT_LE(std::fabs(r.offset), 1 - r.width + 1e-12);
    EXPECT_GE(r.opacity, 0.5);
    EXPECT_LT(r.opacity, 0.9);
  }
  const std::vector<Piece> a = stroke_geometry(b, line, 1, nullptr);
  const std::vector<Piece> again = stroke_geometry(b, line, 1, nullptr);
  ASSERT_EQ(a.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(piece_path_d(a[k].path, true), piece_path_d(again[k].path, true));
    EXPECT_DOUBLE_EQ(a[k].opacity, d.ribbons[k].opacity);
  }
}

TEST(InkGeometry, ChiselBandFollowsTheNibAngle) {
  struct Case {
    double angle;
    double half_width;  // W = 4: radius_u = 2, radius_v = roundness·2/100 = 1
  } cases[] = {{0, 1}, {90, 2}};
  for (const Case& c : cases) {
    Brush b = ink_brush();
    b.ink.tip = InkTip::chisel;
    b.ink.roundness = 50;
    b.ink.angle = c.angle;
    const std::vector<Piece> pieces = stroke_geometry(b, parse_path_d("M0 0 L100 0"), 1, nullptr);
    ASSERT_EQ(pieces.size(), 1u);
    const Outline o = outline_of(pieces[0].path);
    EXPECT_NEAR(o.box.y1, c.half_width, 1e-9) << c.angle;
    EXPECT_NEAR(o.box.y0, -c.half_width, 1e-9) << c.angle;
  }
}

TEST(InkGeometry, RandomSizeIsOneSizeForTheStroke) {
  Brush b = ink_brush();
  b.ink.size_dynamics = Dynamics{Method::random, 2, 6};
  const PathData path = parse_path_d("M0 0 L30 0 L30 30");
  const InkDraws d = ink_draws(b.ink, cubic_path(path), b.name);
  const double h = 0.5 * (2 + d.size_draw * 4);
  const std::vector<Piece> pieces = stroke_geometry(b, path, 1, nullptr);
  ASSERT_EQ(pieces.size(), 1u);
  const Outline o = outline_of(pieces[0].path);
  EXPECT_NEAR(o.box.x0, -h, 1e-9);
  EXPECT_NEAR(o.box.y1, 30 + h, 1e-9);
}

TEST(InkGeometry, DegenerateAndHugeInputsGiveNothing) {
  const Brush b = ink_brush();
  EXPECT_TRUE(stroke_geometry(b, parse_path_d("M0 0 L1e-10 0"), 1, nullptr).empty());
  // Tapers over a long path at a tiny width ask for millions of stations: past the stroke's
  // point budget the stroke gives no pieces and draws plainly.
  Brush t = ink_brush(0.0001);
  t.ink.taper_in = 1e12;
  std::string zigzag = "M0 0";
  for (int i = 1; i <= 600; ++i)
    zigzag += " L" + std::to_string(i % 2 * 10000) + " " + std::to_string(i);
  EXPECT_TRUE(stroke_geometry(t, parse_path_d(zigzag), 1, nullptr).empty());
  Brush n = ink_brush();
  n.ink.size = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(stroke_geometry(n, parse_path_d("M0 0 L10 0"), 1, nullptr).empty());
}

}  // namespace
}  // namespace svgscene::brushlib
