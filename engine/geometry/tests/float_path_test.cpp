#include "geometry/float_path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contour_measure.h"
#include "test_paths.h"

namespace svgscene {
namespace {

std::string kinds(const PathData& d) {
  std::string s;
  for (const PathSeg& seg : d.segs) s += "MLQCAZ"[static_cast<int>(seg.kind)];
  return s;
}

TEST(FloatPath, WalkYieldsTheClosingLineOnlyWhenNeeded) {
  const FloatPath open_tri = to_float_path(parse_path_d("M 0 0 L 10 0 L 10 10 Z"), false);
  EXPECT_EQ(kinds(from_float_path(open_tri)), "MLLLZ");
  const PathData back = from_float_path(open_tri);
  EXPECT_EQ(back.segs[3].pts[0].x, 0);
  EXPECT_EQ(back.segs[3].pts[0].y, 0);
  // Already back at the start: no extra line.
  const FloatPath closed = to_float_path(parse_path_d("M 0 0 L 10 0 L 10 10 L 0 0 Z"), false);
  EXPECT_EQ(kinds(from_float_path(closed)), "MLLLZ");
  // Open contours are never closed by the walk.
  EXPECT_EQ(kinds(from_float_path(to_float_path(parse_path_d("M 0 0 L 5 5"), false))), "ML");
}

TEST(FloatPath, DrawingAfterACloseStartsAtTheContourStart) {
  const FloatPath p = to_float_path(parse_path_d("M 5 5 L 10 5 L 10 10 Z L 0 10"), false);
  const PathData d = from_float_path(p);
  ASSERT_EQ(kinds(d), "MLLLZML");
  EXPECT_EQ(d.segs[5].pts[0].x, 5);
  EXPECT_EQ(d.segs[5].pts[0].y, 5);
}

TEST(FloatPath, ArcsBecomeConicsAndComeBackAsQuadratics) {
  // A full circle of two half arcs: each half is two conics (at most a third of a turn... a half
  // turn needs two), each conic eight quadratics.
  const PathData circle = parse_path_d("M 0 -10 A 10 10 0 0 1 0 10 A 10 10 0 0 1 0 -10 Z");
  const FloatPath p = to_float_path(circle, false);
  int conics = 0;
  for (PathVerb v : p.verbs()) conics += v == PathVerb::conic;
  EXPECT_EQ(conics, 4);
  const PathData back = from_float_path(p);
  EXPECT_EQ(kinds(back), "M" + std::string(32, 'Q') + "Z");
  for (const PathSeg& s : back.segs) {
    if (s.kind != SegKind::QuadTo) continue;
    EXPECT_NEAR(std::hypot(s.pts[1].x, s.pts[1].y), 10, 1e-4);
  }
  EXPECT_NEAR(testing::area_of(p), std::numbers::pi * 100, 0.05);
}

TEST(FloatPath, ArcEdgeCases) {
  // Zero radius and equal end points give a line; too small radii are scaled up.
  const FloatPath zero = to_float_path(parse_path_d("M 0 0 A 0 5 0 0 1 10 0"), false);
  EXPECT_EQ(kinds(from_float_path(zero)), "ML");
  const FloatPath same = to_float_path(parse_path_d("M 3 3 A 5 5 0 0 1 3 3"), false);
  EXPECT_EQ(kinds(from_float_path(same)), "ML");
  const FloatPath small = to_float_path(parse_path_d("M 0 0 A 1 1 0 0 1 10 0"), false);
  FPoint last;
  ASSERT_TRUE(small.last_point(last));
  EXPECT_EQ(last.x, 10);
  EXPECT_EQ(last.y, 0);
  // The half circle of radius 5 bulges to y = -5 or 5 depending on the sweep.
  const Rect box = small.bounds();
  EXPECT_NEAR(std::max(std::fabs(box.y0), std::fabs(box.y1)), 5, 0.01);
}

TEST(FloatPath, ConicToQuadsMatchesTheConic) {
  // A quarter of the circle of radius 10 about the origin, as one conic.
  const FPoint p0{10, 0}, p1{10, 10}, p2{0, 10};
  const float w = std::sqrt(0.5f);
  std::vector<FPoint> q;
  ASSERT_EQ(conic_to_quads(p0, p1, p2, w, 3, q), 8);
  ASSERT_EQ(q.size(), 17u);
  EXPECT_EQ(q.front(), p0);
  EXPECT_EQ(q.back(), p2);
  // Every piece ends on the circle, and each quadratic's middle stays close to it.
  for (int i = 1; i <= 8; ++i) {
    const FPoint e = q[2 * i];
    EXPECT_NEAR(std::hypot(e.x, e.y), 10, 1e-4) << i;
    const Point quad[3] = {
        {q[2 * i - 2].x, q[2 * i - 2].y}, {q[2 * i - 1].x, q[2 * i - 1].y}, {e.x, e.y}};
    const Point mid = eval_quad(quad, 0.5);
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 10, 1e-3) << i;
  }
}

TEST(FloatPath, ConversionKeepsSinglePrecisionCoordinates) {
  const PathData d = parse_path_d("M 0.1 0.2 C 1.1 1.2 2.1 2.2 3.1 3.2 Q 4 4 5 5");
  const PathData back = from_float_path(to_float_path(d, true));
  ASSERT_EQ(kinds(back), "MCQ");
  EXPECT_EQ(back.segs[0].pts[0].x, double(0.1f));
  EXPECT_EQ(back.segs[1].pts[2].y, double(3.2f));
  EXPECT_EQ(to_float_path(d, true).fill_type(), FillType::even_odd);
  EXPECT_EQ(to_float_path(d, false).fill_type(), FillType::winding);
}

TEST(ContourMeasure, LengthPositionAndSegments) {
  const FloatPath p = to_float_path(parse_path_d("M 0 0 L 30 0 L 30 40 Z M 100 0"), false);
  ContourMeasureIter it(p, false, 1);
  auto m = it.next();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->closed());
  EXPECT_NEAR(m->length(), 120, 1e-9);
  Point pos, tan;
  ASSERT_TRUE(m->pos_tan(45, &pos, &tan));
  EXPECT_NEAR(pos.x, 30, 1e-9);
  EXPECT_NEAR(pos.y, 15, 1e-9);
  EXPECT_NEAR(tan.y, 1, 1e-9);
  // Past the end clamps to the end.
  ASSERT_TRUE(m->pos_tan(1000, &pos, nullptr));
  EXPECT_NEAR(pos.x, 0, 1e-9);
  FloatPath seg;
  ASSERT_TRUE(m->get_segment(20, 50, seg, true));
  EXPECT_EQ(kinds(from_float_path(seg)), "MLL");
  // The lone move has no length: no further contour.
  EXPECT_FALSE(it.next());
}

TEST(ContourMeasure, CurveLengthAtResolution) {
  // A quarter circle drawn as one cubic, measured finely.
  const FloatPath p = to_float_path(parse_path_d("M 100 0 A 100 100 0 0 1 0 100"), false);
  ContourMeasureIter it(p, false, 64);
  auto m = it.next();
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->length(), std::numbers::pi * 50, 0.01);
  FloatPath half;
  ASSERT_TRUE(m->get_segment(0, m->length() / 2, half, true));
  FPoint end;
  ASSERT_TRUE(half.last_point(end));
  EXPECT_NEAR(end.x, 100 * std::cos(std::numbers::pi / 4), 0.01);
  EXPECT_NEAR(end.y, 100 * std::sin(std::numbers::pi / 4), 0.01);
}

TEST(ContourMeasure, WildCurvesStayBounded) {
  // Huge, tangled curves: the measure's subdivision is capped.
  FloatPath p;
  p.move_to({0, 0});
  for (int i = 0; i < 2000; ++i) {
    p.cubic_to({3e30f, -3e30f}, {-3e30f, 3e30f}, {float(i), 0});
  }
  ContourMeasureIter it(p, false, 64);
  auto m = it.next();
  ASSERT_TRUE(m);
  EXPECT_TRUE(std::isfinite(m->length()));
}

}  // namespace
}  // namespace svgscene
