#include "geometry/path_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_paths.h"

namespace svgscene {
namespace {

PathData P(const char* d) { return parse_path_d(d); }

int count(const PathData& d, SegKind k) {
  int n = 0;
  for (const PathSeg& s : d.segs) n += s.kind == k;
  return n;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(PathEffects, ArgumentChecksGiveEmpty) {
  const PathData sq = P("M 0 0 L 100 0 L 100 100 L 0 100 Z");
  const PathData none;
  EXPECT_TRUE(path_roughen(none, 5, 2, 1).segs.empty());
  for (double bad : {0.0, -1.0, kNaN, kInf}) {
    EXPECT_TRUE(path_roughen(sq, bad, 2, 1).segs.empty()) << bad;
    EXPECT_TRUE(path_roughen(sq, 5, bad, 1).segs.empty()) << bad;
    EXPECT_TRUE(path_round_corners(sq, bad).segs.empty()) << bad;
    EXPECT_TRUE(path_hatch(sq, 0, bad, false).segs.empty()) << bad;
    EXPECT_TRUE(path_pattern_along(sq, sq, bad, 0, StampStyle::translate, false).segs.empty());
  }
  EXPECT_TRUE(path_hatch(sq, kNaN, 5, false).segs.empty());
  EXPECT_TRUE(path_pattern_along(sq, none, 10, 0, StampStyle::translate, false).segs.empty());
  EXPECT_TRUE(path_pattern_along(sq, sq, 10, kInf, StampStyle::translate, false).segs.empty());
  EXPECT_TRUE(path_trim(sq, kNaN, 0.5, false).segs.empty());
  EXPECT_TRUE(apply_path_effect(nullptr, to_float_path(sq, false)).segs.empty());
}

TEST(PathEffects, TrimClamping) {
  const PathData line = P("M 0 0 L 100 0");
  struct Case {
    double start, stop;
    bool complement;
    bool empty;
    double x0, x1;
  } cases[] = {
      {0, 1, false, true, 0, 0},  // the whole length changes nothing
      {0, 1, true, true, 0, 0},   // the complement of everything is nothing
      {-0.5, 0.5, false, false, 0, 50}, {0.7, 0.3, false, true, 0, 0},
      {1.2, 2, false, true, 0, 0},      {0.25, 0.75, false, false, 25, 75},
  };
  for (const Case& c : cases) {
    const PathData r = path_trim(line, c.start, c.stop, c.complement);
    EXPECT_EQ(r.segs.empty(), c.empty) << c.start << " " << c.stop;
    if (c.empty || r.segs.empty()) continue;
    EXPECT_NEAR(r.segs.front().pts[0].x, c.x0, 1e-4);
    EXPECT_NEAR(r.segs.back().target().x, c.x1, 1e-4);
  }
}

TEST(PathEffects, TrimComplementOfAClosedContourGivesTwoOpenPieces) {
  const PathData sq = P("M 0 0 L 100 0 L 100 100 L 0 100 Z");
  const PathData r = path_trim(sq, 0.25, 0.5, true);
  EXPECT_EQ(count(r, SegKind::MoveTo), 2);
  EXPECT_EQ(count(r, SegKind::Close), 0);
  // 0 .. 100 along the top, then 200 .. 400 around the rest.
  EXPECT_NEAR(path_arc_length(r), 300, 1e-3);
}

TEST(PathEffects, TrimSpansContoursOfTheWholePath) {
  const PathData two = P("M 0 0 L 100 0 M 0 10 L 100 10");
  const PathData r = path_trim(two, 0.25, 0.75, false);
  EXPECT_EQ(count(r, SegKind::MoveTo), 2);
  EXPECT_NEAR(path_arc_length(r), 100, 1e-3);
}

TEST(PathEffects, ArcsNeverComeBackAsArcs) {
  const PathData arc = P("M 0 0 A 50 50 0 0 1 100 0");
  const PathData r = path_trim(arc, 0.2, 0.4, false);
  ASSERT_FALSE(r.segs.empty());
  EXPECT_EQ(count(r, SegKind::ArcTo), 0);
  EXPECT_EQ(count(r, SegKind::QuadTo) % 8, 0);
  EXPECT_GT(count(r, SegKind::QuadTo), 0);
}

TEST(PathEffects, RoughenIsRepeatable) {
  const PathData sq = P("M 0 0 L 100 0 L 100 100 L 0 100 Z");
  const PathData a = path_roughen(sq, 5, 3, 42);
  const PathData b = path_roughen(sq, 5, 3, 42);
  const PathData c = path_roughen(sq, 5, 3, 43);
  ASSERT_FALSE(a.segs.empty());
  EXPECT_EQ(a.toDString(), b.toDString());
  EXPECT_NE(a.toDString(), c.toDString());
  // About one point every 5 units, none further than the deviation from the outline.
  EXPECT_NEAR(double(a.segs.size()), 80, 3);
  for (const PathSeg& s : a.segs) {
    if (s.kind == SegKind::Close) continue;
    const Point p = s.target();
    const double d =
        std::min({std::fabs(p.x), std::fabs(p.x - 100), std::fabs(p.y), std::fabs(p.y - 100)});
    EXPECT_LE(d, 3.0001);
  }
}

TEST(PathEffects, RoundCornersAddsQuadraticsAtCorners) {
  const PathData tri = P("M 0 0 L 100 0 L 100 100 Z");
  const PathData r = path_round_corners(tri, 10);
  EXPECT_EQ(count(r, SegKind::QuadTo), 3);
  EXPECT_EQ(count(r, SegKind::Close), 1);
  // The rounded corner at (100, 0): from (90, 0) through the corner to (100, 10).
  bool found = false;
  for (const PathSeg& s : r.segs) {
    if (s.kind == SegKind::QuadTo && s.pts[0].x == 100 && s.pts[0].y == 0) {
      EXPECT_NEAR(s.pts[1].x, 100, 1e-4);
      EXPECT_NEAR(s.pts[1].y, 10, 1e-4);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(PathEffects, HatchOfASquare) {
  const PathData sq = P("M 0 0 L 100 0 L 100 100 L 0 100 Z");
  const PathData h = path_hatch(sq, 0, 10, false);
  ASSERT_EQ(count(h, SegKind::MoveTo), 10);
  for (std::size_t i = 0; i + 1 < h.segs.size(); i += 2) {
    const Point a = h.segs[i].pts[0], b = h.segs[i + 1].pts[0];
    EXPECT_EQ(a.y, b.y);  // horizontal
    EXPECT_NEAR(std::fmod(a.y, 10.0), 5, 1e-3);
    EXPECT_NEAR(a.x, 0, 0.5);
    EXPECT_NEAR(b.x, 100, 0.5);
  }
  const PathData v = path_hatch(sq, 90, 10, false);
  ASSERT_EQ(count(v, SegKind::MoveTo), 10);
  EXPECT_NEAR(v.segs[0].pts[0].x, v.segs[1].pts[0].x, 1e-3);  // vertical
  // A straight open line has no inside.
  EXPECT_TRUE(path_hatch(P("M 0 0 L 100 100"), 30, 5, false).segs.empty());
}

TEST(PathEffects, HatchFollowsTheFillRule) {
  const PathData ring = P("M 0 0 L 100 0 L 100 100 L 0 100 Z M 25 25 L 75 25 L 75 75 L 25 75 Z");
  const PathData solid = path_hatch(ring, 0, 10, false);
  const PathData holed = path_hatch(ring, 0, 10, true);
  EXPECT_GT(count(holed, SegKind::MoveTo), count(solid, SegKind::MoveTo));
}

TEST(PathEffects, PatternAlongStyles) {
  const PathData line = P("M 0 0 L 100 0");
  const PathData stamp = P("M -1 -1 L 1 -1 L 1 1 L -1 1 Z");
  const PathData t = path_pattern_along(line, stamp, 25, 0, StampStyle::translate, false);
  EXPECT_EQ(count(t, SegKind::MoveTo), 4);  // at 0, 25, 50, 75
  EXPECT_NEAR(t.segs[0].pts[0].x, -1, 1e-4);
  const PathData odd = path_pattern_along(line, stamp, 25, 0, static_cast<StampStyle>(7), false);
  EXPECT_EQ(odd.toDString(), t.toDString());
  // Rotated along a vertical line, the stamp turns a quarter.
  const PathData r =
      path_pattern_along(P("M 0 0 L 0 100"), P("M 0 0 L 5 0"), 50, 0, StampStyle::rotate, false);
  ASSERT_GE(r.segs.size(), 2u);
  EXPECT_NEAR(r.segs[1].pts[0].x, 0, 1e-4);
  EXPECT_NEAR(r.segs[1].pts[0].y, 5, 1e-4);
  // Morphed stamps bend: lines become quadratics.
  const PathData m = path_pattern_along(line, stamp, 25, 0, StampStyle::morph, false);
  EXPECT_GT(count(m, SegKind::QuadTo), 0);
  EXPECT_EQ(count(m, SegKind::LineTo), 0);
}

TEST(PathEffects, OutputIsBounded) {
  const PathData big = P("M 0 0 L 100000 0 L 100000 100000 L 0 100000 Z");
  // Roughening caps each contour at 100,000 pieces (they grow longer instead) ...
  const PathData rough = path_roughen(big, 0.001, 1, 1);
  EXPECT_FALSE(rough.segs.empty());
  EXPECT_LE(rough.segs.size(), 100'002u);
  // ... and refuses a path whose contours together pass the output budget.
  std::string many;
  for (int i = 0; i < 30; ++i) many += "M 0 0 L 100000 0 L 100000 100000 Z ";
  EXPECT_TRUE(path_roughen(P(many.c_str()), 0.001, 1, 1).segs.empty());
  EXPECT_EQ(make_discrete_effect(0.001, 1, 1)->filter(to_float_path(P(many.c_str()), false)).error,
            KernelError::too_large);
  // Each of these would produce hundreds of millions of points.
  EXPECT_TRUE(path_hatch(big, 0, 0.0001, false).segs.empty());
  EXPECT_TRUE(
      path_pattern_along(big, P("M 0 0 L 1 1"), 0.0001, 0, StampStyle::rotate, false).segs.empty());
  // The kernel says why.
  const FloatPath fp = to_float_path(big, false);
  EXPECT_EQ(make_dash_effect({0.001, 0.001}, 0)->filter(fp).error, KernelError::too_large);
}

TEST(PathEffects, DashPattern) {
  const FloatPath line = to_float_path(P("M 0 0 L 100 0"), false);
  const KernelResult r = make_dash_effect({10, 5}, 0)->filter(line);
  ASSERT_TRUE(r.ok());
  const PathData d = from_float_path(r.path);
  EXPECT_EQ(count(d, SegKind::MoveTo), 7);  // 0-10, 15-25, ..., 90-100
  EXPECT_NEAR(path_arc_length(d), 70, 1e-3);
  // A phase shifts the pattern: starting 5 into it leaves a first dash of 5.
  const PathData s = from_float_path(make_dash_effect({10, 5}, 5)->filter(line).path);
  EXPECT_NEAR(s.segs[1].pts[0].x, 5, 1e-4);
  // On a closed contour the last dash joins the first.
  const FloatPath sq = to_float_path(P("M 0 0 L 40 0 L 40 40 L 0 40 Z"), false);
  const PathData c = from_float_path(make_dash_effect({30, 10}, 0)->filter(sq).path);
  EXPECT_EQ(count(c, SegKind::MoveTo), 4);
  EXPECT_NEAR(path_arc_length(c), 120, 1e-3);
  EXPECT_FALSE(make_dash_effect({10}, 0));
  EXPECT_FALSE(make_dash_effect({0, 0}, 0));
  EXPECT_FALSE(make_dash_effect({1, -1}, 0));
}

TEST(PathEffects, ArcLength) {
  EXPECT_EQ(path_arc_length(PathData{}), 0);
  EXPECT_NEAR(path_arc_length(P("M 0 0 L 3 4 M 10 10 L 10 20")), 15, 1e-6);
  EXPECT_NEAR(path_arc_length(P("M 10 0 A 10 10 0 0 1 -10 0")), std::numbers::pi * 10, 0.005);
}

TEST(ContourSampler, PointsAlongContours) {
  const ContourSampler s(std::string_view("M 0 0 Q 5 5 10 0 M 20 0 Q 25 5 30 0"));
  const double one = s.length() / 2;  // two equal curves
  EXPECT_NEAR(one, path_arc_length(P("M 0 0 Q 5 5 10 0")), 1e-4);
  // Negative: the start of the first contour; past the end: the end of the last.
  Point p = s.pointAt(-5);
  EXPECT_NEAR(p.x, 0, 1e-6);
  p = s.pointAt(1e9);
  EXPECT_NEAR(p.x, 30, 1e-4);
  // Exactly the start distance of the second contour is its start.
  p = s.pointAt(one);
  EXPECT_NEAR(p.x, 20, 1e-3);
  p = s.pointAt(kNaN);
  EXPECT_NEAR(p.x, 0, 1e-6);
  double tx = 0, ty = 0;
  ASSERT_TRUE(s.tangentAt(one / 2, tx, ty));
  EXPECT_NEAR(tx, 1, 1e-3);
  EXPECT_NEAR(ty, 0, 1e-3);
}

TEST(ContourSampler, EmptyAndZeroLength) {
  const ContourSampler none(std::string_view(""));
  EXPECT_EQ(none.length(), 0);
  const Point p = none.pointAt(3);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  double tx = 7, ty = 7;
  EXPECT_FALSE(none.tangentAt(1, tx, ty));
  EXPECT_EQ(tx, 7);
  const ContourSampler dot(std::string_view("M 0 0 Q 0 0 0 0"));
  EXPECT_EQ(dot.length(), 0);
  std::vector<ContourSampler::Entry> entries;
  EXPECT_EQ(measure_contours(P("M 0 0 L 0 0 M 1 1 L 4 5"), entries), 5);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].start, 0);
}

}  // namespace
}  // namespace svgscene
