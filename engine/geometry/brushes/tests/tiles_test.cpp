#include "geometry/brushes/tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

Rect bounds_of(const Piece& p) {
  Rect r;
  for (const PathSeg& s : p.path.segs)
    if (s.kind != SegKind::Close) r.add(s.pts[0].x, s.pts[0].y);
  return r;
}

std::string line_to(double length) { return "M0 0 L" + std::to_string(length) + " 0"; }

Brush pattern_of(PatternFit fit, double spacing = 0) {
  Brush b = make_brush("Tiles", Kind::pattern);
  b.pattern.side = rect_art(0, 0, 10, 2);
  b.pattern.scale = 100;
  b.pattern.spacing = spacing;
  b.pattern.fit = fit;
  return b;
}

TEST(PatternGeometry, FitsOnAStraightRun) {
  struct Case {
    PatternFit fit;
    double length, spacing;
    std::size_t tiles;
    double first_start, tile_length, second_start;
  } cases[] = {
      {PatternFit::stretch, 100, 0, 10, 0, 10, 10},
      {PatternFit::stretch, 104, 0, 10, 0, 10.4, 10.4},
      {PatternFit::approximate, 104, 0, 10, 2, 10, 12},
      {PatternFit::addSpace, 104, 0, 10, 0, 10, 10 + 4.0 / 9},
      {PatternFit::stretch, 100, 50, 7, 0, 10, 15},  // 7 tiles and 6 gaps fill 100 exactly
      {PatternFit::stretch, 4, 0, 1, 0, 4, 0},       // squeezed single tile
      {PatternFit::addSpace, 4, 0, 1, -3, 10, 0},    // centred, overhanging
  };
  for (const Case& c : cases) {
    const std::vector<Piece> pieces =
        stroke_geometry(pattern_of(c.fit, c.spacing), parse_path_d(line_to(c.length)), 1, nullptr);
    ASSERT_EQ(pieces.size(), c.tiles) << c.length;
    const Rect a = bounds_of(pieces[0]);
    EXPECT_NEAR(a.x0, c.first_start, 1e-9) << c.length;
    EXPECT_NEAR(a.x1 - a.x0, c.tile_length, 1e-9) << c.length;
    if (c.tiles > 1) {
      EXPECT_NEAR(bounds_of(pieces[1]).x0, c.second_start, 1e-9) << c.length;
    }
  }
}

TEST(PatternGeometry, CornersStartAndEnd) {
  Brush b = pattern_of(PatternFit::stretch);
  b.pattern.outer_corner.present = true;
  b.pattern.outer_corner.node = rect_art(0, 0, 4, 4);
  // A closed square: a corner tile at each corner and each side shortened by 2 at both ends.
  const std::vector<Piece> sq =
      stroke_geometry(b, parse_path_d("M0 0 L50 0 L50 50 L0 50 Z"), 1, nullptr);
  ASSERT_EQ(sq.size(), 4u + 4u * 5u);  // 46 units per side: nearest(4.6) = 5 tiles
  const Rect corner = bounds_of(sq[0]);
  EXPECT_NEAR((corner.x0 + corner.x1) / 2, 0, 1e-9);
  EXPECT_NEAR((corner.y0 + corner.y1) / 2, 0, 1e-9);
  EXPECT_NEAR(bounds_of(sq[4]).x0, 2, 1e-9);

  // A start tile longer than the run is left out: the run holds two side tiles only.
  Brush s = pattern_of(PatternFit::stretch);
  s.pattern.start.present = true;
  s.pattern.start.node = rect_art(0, 0, 20, 2);
  const std::vector<Piece> short_run = stroke_geometry(s, parse_path_d(line_to(15)), 1, nullptr);
  ASSERT_EQ(short_run.size(), 2u);
  EXPECT_NEAR(bounds_of(short_run[0]).x1, 7.5, 1e-9);
  const std::vector<Piece> long_run = stroke_geometry(s, parse_path_d(line_to(100)), 1, nullptr);
  ASSERT_EQ(long_run.size(), 1u + 8u);
  EXPECT_NEAR(bounds_of(long_run[0]).x1, 20, 1e-9);

  // No side width: nothing at all, even with corner, start and end tiles.
  Brush none = s;
  none.pattern.side = rect_art(0, 0, 0, 2);
  EXPECT_TRUE(stroke_geometry(none, parse_path_d(line_to(100)), 1, nullptr).empty());
}

TEST(PatternGeometry, RandomScaleFollowsTheBrushName) {
  Brush b = pattern_of(PatternFit::stretch);
  b.pattern.scale_dynamics = Dynamics{Method::random, 50, 150};
  const PathData path = parse_path_d("M0 0 L200 0");
  auto text = [](const std::vector<Piece>& ps) {
    std::string s;
    for (const Piece& p : ps) s += piece_path_d(p.path, true) + ";";
    return s;
  };
  const std::string one = text(stroke_geometry(b, path, 1, nullptr));
  EXPECT_EQ(one, text(stroke_geometry(b, path, 1, nullptr)));
  b.name = "Other";
  EXPECT_NE(one, text(stroke_geometry(b, path, 1, nullptr)));
}

TEST(PatternGeometry, TileCountsAreBoundedBeforeConversion) {
  // Tiles a billionth of a unit long on a long path: the count is clamped in double to the
  // per-run cap and the whole stroke then passes the point budget, so it draws plainly.
  Brush b = pattern_of(PatternFit::stretch);
  b.pattern.scale = 1;
  EXPECT_TRUE(stroke_geometry(b, parse_path_d("M0 0 L1e9 0 L1e9 1e9 L0 1e9 L0 2e9"), 1e-12, nullptr)
                  .empty());
  for (PatternFit fit : {PatternFit::stretch, PatternFit::addSpace, PatternFit::approximate}) {
    Brush n = pattern_of(fit);
    n.pattern.spacing = 1e308;
    EXPECT_NO_FATAL_FAILURE(stroke_geometry(n, parse_path_d(line_to(100)), 1, nullptr));
  }
}

Brush scatter_of(double size, double spacing, double scatter = 0, double rotation = 0) {
  Brush b = make_brush("Dots", Kind::scatter);
  b.scatter.art = rect_art(0, 0, 10, 10);
  b.scatter.size = Range{size, size};
  b.scatter.spacing = Range{spacing, spacing};
  b.scatter.scatter = Range{scatter, scatter};
  b.scatter.rotation = Range{rotation, rotation};
  b.scatter.size_method = b.scatter.spacing_method = b.scatter.scatter_method =
      b.scatter.rotation_method = Method::fixed;
  return b;
}

TEST(ScatterGeometry, CopiesAlongTheTrack) {
  struct Case {
    double size, spacing, scatter;
    const char* path;
    std::size_t copies;
    double first, step, offset;
  } cases[] = {
      {100, 100, 0, "M0 0 L100 0", 10, 5, 10, 0},
      {100, 100, 0, "M0 0 L100 0 L100 1e-12 Z", 10, 5, 10, 0},  // stops at the seam
      {200, 100, 0, "M0 0 L100 0", 5, 10, 20, 0},
      {100, 100, 50, "M0 0 L100 0", 10, 5, 10, 5},
      {100, 100, -50, "M0 0 L100 0", 10, 5, 10, -5},
      {100, 100, 0, "M0 0 L3 0", 0, 0, 0, 0},
      {100, 0, 0, "M0 0 L1 0", 10, 0.05, 0.1, 0},
  };
  for (const Case& c : cases) {
    const std::vector<Piece> pieces =
        stroke_geometry(scatter_of(c.size, c.spacing, c.scatter), parse_path_d(c.path), 1, nullptr);
    ASSERT_EQ(pieces.size(), c.copies) << c.path << " " << c.size;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Rect r = bounds_of(pieces[i]);
      EXPECT_NEAR((r.x0 + r.x1) / 2, c.first + i * c.step, 1e-9);
      EXPECT_NEAR((r.y0 + r.y1) / 2, c.offset, 1e-9);
    }
  }
}

TEST(ScatterGeometry, RandomCopiesRepeatAndMoveWithThePath) {
  Brush b = scatter_of(100, 100);
  b.scatter.size = Range{50, 150};
  b.scatter.size_method = Method::random;
  auto centres = [&](const char* d) {
    std::vector<double> xs;
    for (const Piece& p : stroke_geometry(b, parse_path_d(d), 1, nullptr)) {
      const Rect r = bounds_of(p);
      xs.push_back((r.x0 + r.x1) / 2);
    }
    return xs;
  };
  const std::vector<double> a = centres("M0 0 L100 0");
  const std::vector<double> moved = centres("M7 3 L107 3");
  ASSERT_EQ(a.size(), moved.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(moved[i], a[i] + 7, 1e-9);
}

TEST(ScatterGeometry, ManyCopiesOfLargeArtPassTheBudget) {
  Brush b = scatter_of(100, 0);
  std::string d = "M0 0";
  for (int i = 1; i <= 400; ++i) d += " L" + std::to_string(i % 2) + " " + std::to_string(i % 3);
  b.scatter.art = art_path(parse_path_d(d + " Z"), true, RGB{});
  // 20,000 copies per track of 400 points on ten tracks is past the budget.
  std::string path;
  for (int t = 0; t < 10; ++t)
    path += "M0 " + std::to_string(t * 10) + " L1e6 " + std::to_string(t * 10) + " ";
  EXPECT_TRUE(stroke_geometry(b, parse_path_d(path), 1, nullptr).empty());
}

}  // namespace
}  // namespace svgscene::brushlib
