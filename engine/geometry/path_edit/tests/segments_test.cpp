#include <gtest/gtest.h>

#include <cmath>

#include "geometry/path_edit/arc_transform.h"
#include "geometry/path_edit/resolved_segments.h"
#include "geometry/path_edit/scissors.h"

namespace svgscene {
namespace {

constexpr double kPi = 3.141592653589793;

std::vector<ResolvedSegment> resolve(const char* d) {
  std::vector<ResolvedSegment> out;
  EXPECT_TRUE(resolve_segments(parse_path_cmds(d), out)) << d;
  return out;
}

void expect_point(const Point& p, double x, double y, double eps = 1e-9) {
  EXPECT_NEAR(p.x, x, eps);
  EXPECT_NEAR(p.y, y, eps);
}

TEST(ResolvedSegments, SmoothCommandsGetTheirReflectedControls) {
  auto r = resolve("M0,0 S10,10 20,0");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].kind, 'C');
  expect_point(r[1].c1, 0, 0);
  r = resolve("M0,0 C0,10 10,10 10,0 S20,-10 20,0");
  expect_point(r[2].c1, 10, -10);
  r = resolve("M0,0 Q5,10 10,0 T20,0 T30,0");
  EXPECT_EQ(r[2].kind, 'Q');
  expect_point(r[2].c1, 15, -10);
  expect_point(r[3].c1, 25, 10);
  r = resolve("M0,0 L5,5 T10,0");
  expect_point(r[2].c1, 5, 5);
  r = resolve("M3,4 L5,5 Z");
  expect_point(r[2].end, 3, 4);
  std::vector<ResolvedSegment> out(1);
  EXPECT_FALSE(resolve_segments(parse_path_cmds("L10,10"), out));
  EXPECT_EQ(out.size(), 1u);
}

TEST(ResolvedSegments, ArcCenter) {
  auto r = resolve("M0,0 A1,1 0 0 1 10,0");
  ArcCenter ac = arc_center(r[1], r[0].end);
  ASSERT_TRUE(ac.valid);
  expect_point(ac.center, 5, 0);
  expect_point(ac.radii, 5, 5);
  EXPECT_NEAR(std::fabs(ac.delta_theta), kPi, 1e-12);
  EXPECT_FALSE(arc_center(resolve("M0,0 A5,5 0 0 1 0,0")[1], Point{0, 0}).valid);
  EXPECT_FALSE(arc_center(resolve("M0,0 A0,5 0 0 1 10,0")[1], Point{0, 0}).valid);
  // Results that overflow are not a valid centre.
  EXPECT_FALSE(
      arc_center(resolve("M-1e308,0 A1e-300,1e-300 0 0 1 1e308,0")[1], Point{-1e308, 0}).valid);
}

TEST(ResolvedSegments, PointOnAClosingSegment) {
  auto r = resolve("M0,0 L10,0 L10,10 Z");
  Point p;
  ASSERT_TRUE(segment_point_at(r[3], 0.5, r[2].end, r[0].end, ArcCenter{}, p));
  expect_point(p, 5, 5);
  EXPECT_FALSE(segment_point_at(r[0], 0.5, Point{}, Point{}, ArcCenter{}, p));
}

// The mapped arc must pass through the images of the original arc's points.
TEST(ArcTransform, MatchesTheMappedEllipse) {
  const Mat3 matrices[] = {
      Mat3{2, 0, 0, 1, 5, -3},         Mat3{1, 0, 0.7, 1, 0, 0},    Mat3{-1, 0, 0, 1, 0, 0},
      Mat3{0.6, 0.8, -0.8, 0.6, 1, 1}, Mat3{1, 0.3, -2, 0.5, 0, 0}, Mat3{3, 0, 0, -0.5, 2, 2},
  };
  const ArcParams arcs[] = {
      ArcParams{5, 3, 30, false, true, Point{10, 4}},
      ArcParams{4, 4, 0, true, false, Point{6, 0}},
      ArcParams{2, 7, -75, true, true, Point{1, 9}},
  };
  const Point start{0, 0};
  for (const Mat3& m : matrices) {
    for (const ArcParams& a : arcs) {
      ResolvedSegment seg;
      seg.kind = 'A';
      seg.rx = a.rx;
      seg.ry = a.ry;
      seg.rotation = a.rotation;
      seg.large_arc = a.large_arc;
      seg.sweep = a.sweep;
      seg.end = a.end;
      const ArcCenter before = arc_center(seg, start);
      ASSERT_TRUE(before.valid);
      const ArcParams b = transform_arc(a, m);
      EXPECT_EQ(b.large_arc, a.large_arc);
      EXPECT_EQ(b.sweep, (m.a * m.d - m.b * m.c < 0) != a.sweep);
      ResolvedSegment mapped = seg;
      mapped.rx = b.rx;
      mapped.ry = b.ry;
      mapped.rotation = b.rotation;
      mapped.sweep = b.sweep;
      mapped.end = b.end;
      const ArcCenter after = arc_center(mapped, m.apply(start));
      ASSERT_TRUE(after.valid);
      for (double t : {0.1, 0.3, 0.5, 0.8}) {
        Point p, q;
        ASSERT_TRUE(segment_point_at(seg, t, start, start, before, p));
        ASSERT_TRUE(segment_point_at(mapped, t, m.apply(start), start, after, q));
        const Point mp = m.apply(p);
        // Two of the arcs have radii too small for their chord; the centre conversion of such
        // half ellipses takes the root of a rounding-sized number, hence the looser bound.
        EXPECT_NEAR(q.x, mp.x, 1e-6) << t;
        EXPECT_NEAR(q.y, mp.y, 1e-6) << t;
      }
    }
  }
  // A rotation with uniform scale turns the written rotation by the matrix angle.
  const ArcParams r =
      transform_arc(ArcParams{5, 3, 10, false, true, Point{1, 0}}, Mat3{0, 2, -2, 0, 0, 0});
  EXPECT_DOUBLE_EQ(r.rotation, 100);
  EXPECT_DOUBLE_EQ(r.rx, 10);
  EXPECT_DOUBLE_EQ(r.ry, 6);
}

TEST(Scissors, Nearest) {
  ScissorsHit h = scissors_nearest("M0,0 L36,0", 0, 5);
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.segment, 1);
  EXPECT_DOUBLE_EQ(h.t, 1.0 / 36);
  expect_point(Point{h.x, h.y}, 1, 0);
  h = scissors_nearest("M0,0 L10,0 L10,10 Z", 2, 8);
  EXPECT_EQ(h.segment, 3);
  EXPECT_DOUBLE_EQ(h.t, 0.5);
  expect_point(Point{h.x, h.y}, 5, 5);
  EXPECT_FALSE(scissors_nearest("M0,0 M5,5", 1, 1).found);
  EXPECT_FALSE(scissors_nearest("L5,5", 1, 1).found);
  EXPECT_FALSE(scissors_nearest("M0,0 A5,5 0 0 1 0,0", 1, 1).found);
}

TEST(Scissors, RefinedFindsThePerpendicularFoot) {
  ScissorsHit h = scissors_nearest_refined("M0,0 L36,0", 10.3, 4);
  ASSERT_TRUE(h.found);
  EXPECT_NEAR(h.x, 10.3, 1e-6);
  EXPECT_NEAR(h.t, 10.3 / 36, 1e-8);
  h = scissors_nearest_refined("M0,0 L36,0", -3, 4);
  EXPECT_NEAR(h.t, 1e-6, 1e-9);
  h = scissors_nearest_refined("M0,0 A10,10 0 0 1 20,0", 10, -20);
  EXPECT_NEAR(h.x, 10, 1e-5);
  EXPECT_NEAR(h.y, -10, 1e-5);
}

TEST(Scissors, Split) {
  struct Case {
    const char* d;
    int g;
    double t;
    double scale;
    bool closed;
    bool ring_in_second;
    const char* first;
    const char* second;
  } cases[] = {
      {"M0,0 L10,0 L10,10", 1, 0.5, 1, false, false, "M0,0L5,0", "M5,0L10,0L10,10"},
      {"M0,0 L10,0 L10,10 L0,10 Z", 2, 0.5, 1, true, false, "M10,5L10,10L0,10L0,0L10,0L10,5", ""},
      {"M0,0 L10,0 L10,10 L0,10 Z", 4, 0.5, 1, true, false, "M0,5L0,0L10,0L10,10L0,10L0,5", ""},
      {"M0,0 L10,0 L10,10 L0,0 Z", 1, 0.5, 1, true, false, "M5,0L10,0L10,10L0,0L5,0", ""},
      {"M0,0 L10,0 L10,10 Z M20,0 L30,0 L30,10 Z", 5, 0.5, 1, true, true, "M0,0L10,0L10,10Z",
       "M25,0L30,0L30,10L20,0L25,0"},
      {"M0,0 L1,0 M10,0 L20,0 M30,0 L40,0", 3, 0.5, 1, false, false, "M0,0L1,0M10,0L15,0M30,0L40,0",
       "M15,0L20,0"},
      {"M0,0 L10.7,-10.7", 1, 0.999999, 1, false, false, "M0,0L10,-10", "M10,-10L10,-10"},
      {"M0,0 L10.7,1e-10", 1, 0.999999, 4, false, false, "M0,0L10.5,0", "M10.5,0L10.5,0"},
      {"M0,0 C0,10 10,10 10,0", 1, 0.5, 8, false, false, "M0,0C0,5 2.5,7.5 5,7.5",
       "M5,7.5C7.5,7.5 10,5 10,0"},
  };
  for (const auto& c : cases) {
    const ScissorsSplit s = scissors_split(c.d, c.g, c.t, c.scale);
    EXPECT_TRUE(s.ok) << c.d;
    EXPECT_EQ(s.closed, c.closed) << c.d;
    EXPECT_EQ(s.ring_in_second, c.ring_in_second) << c.d;
    EXPECT_EQ(s.first, c.first) << c.d;
    EXPECT_EQ(s.second, c.second) << c.d;
  }
}

TEST(Scissors, SplitArcHalves) {
  // Three quarters of a circle, cut in the middle: two halves of 3π/4, neither large.
  const ScissorsSplit s = scissors_split("M10,0 A10,10 0 1 1 0,-10", 1, 0.5, 1000);
  ASSERT_TRUE(s.ok);
  EXPECT_NE(s.first.find("A10,10 0 0,1"), std::string::npos) << s.first;
  EXPECT_NE(s.second.find("A10,10 0 0,1 0,-10"), std::string::npos) << s.second;
}

TEST(Scissors, SplitFailures) {
  const double inf = INFINITY;
  for (double scale : {0.0, -1.0, inf, std::nan("")}) {
    EXPECT_FALSE(scissors_split("M0,0 L10,0", 1, 0.5, scale).ok) << scale;
  }
  EXPECT_FALSE(scissors_split("M0,0 L10,0", 0, 0.5, 1).ok);
  EXPECT_FALSE(scissors_split("M0,0 L10,0 M5,5", 2, 0.5, 1).ok);
  EXPECT_FALSE(scissors_split("M0,0 L10,0", 2, 0.5, 1).ok);
  EXPECT_FALSE(scissors_split("M0,0 A5,5 0 0 1 0,0", 1, 0.5, 1).ok);
  const ScissorsSplit bad = scissors_split("L1,1 L10,0", 1, 0.5, 1);
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(bad.first.empty() && bad.second.empty());
}

TEST(Scissors, CutNumber) {
  EXPECT_EQ(cut_number(10.7, 1), "10");
  EXPECT_EQ(cut_number(-10.7, 1), "-10");
  EXPECT_EQ(cut_number(10.7, 4), "10.5");
  EXPECT_EQ(cut_number(1e-10, 1), "0");
  EXPECT_EQ(cut_number(std::nan(""), 1), "0");
  EXPECT_EQ(cut_number(INFINITY, 1), "0");
}

}  // namespace
}  // namespace svgscene
