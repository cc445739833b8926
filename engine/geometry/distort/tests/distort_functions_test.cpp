#include "geometry/distort/distort_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/distort/distort.h"
#include "test_support.h"

namespace svgscene {
namespace {

using testing_support::all_finite;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

DistortPathFn fn_of(const std::string& kind, std::map<std::string, double> params) {
  return make_distort_op(DistortSpec{kind, std::move(params)}).fn;
}

std::string D(const std::string& d) { return parse_path_d(d).toDString(); }

Rect rect(double x0, double y0, double x1, double y1) { return Rect{x0, y0, x1, y1}; }

// The anchors (move and segment end points) of path data, in order.
std::vector<Point> anchors(const PathData& p) {
  std::vector<Point> out;
  for (const PathSeg& s : p.segs)
    if (s.kind != SegKind::Close) out.push_back(s.target());
  return out;
}

void expect_point(const Point& p, double x, double y, double tol = 1e-9) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

TEST(DistortOp, ZeroStrengthAndUnknownKindsDoNothing) {
  struct Case {
    std::string kind;
    std::map<std::string, double> params;
    std::string label;
  };
  const Case cases[] = {
      {"punkbloat", {{"amount", 0}}, "Punk & Bloat"},
      {"punkbloat", {{"amount", 5e-10}}, "Punk & Bloat"},
      {"twirl", {}, "Twirl"},
      {"zigzag", {{"size", 10}, {"ridges", 0.4}}, "Zig Zag"},  // rounds to 0 ridges
      {"zigzag", {{"size", 0}, {"ridges", 3}}, "Zig Zag"},
      {"tweak", {{"h", 0}, {"v", 0}}, "Scribble and Tweak"},
      {"tweak", {{"h", 5}, {"anchors", 0}, {"in", 0}, {"out", 0}}, "Scribble and Tweak"},
      {"freedistort", {{"o0", 0}}, "Free Distort"},
      {"roughen", {{"size", 5}}, ""},
      // A parameter that is not finite takes its default, here "nothing to do".
      {"punkbloat", {{"amount", kNaN}}, "Punk & Bloat"},
      {"twirl", {{"angle", std::numeric_limits<double>::infinity()}}, "Twirl"},
      {"zigzag", {{"size", 10}, {"ridges", kNaN}}, "Zig Zag"},
      {"freedistort", {{"o3", kNaN}}, "Free Distort"},
  };
  for (const Case& c : cases) {
    const DistortOp op = make_distort_op(DistortSpec{c.kind, c.params});
    EXPECT_FALSE(op.fn) << c.kind;
    EXPECT_EQ(op.label, c.label) << c.kind;
  }
  EXPECT_TRUE(make_distort_op({"twirl", {{"angle", 1}}}).use_common_bounds);
  EXPECT_TRUE(make_distort_op({"freedistort", {{"o0", 1}}}).use_common_bounds);
  EXPECT_FALSE(make_distort_op({"zigzag", {{"size", 1}, {"ridges", 1}}}).use_common_bounds);
}

TEST(CubicSubpaths, ShapesOfEverySegmentKind) {
  // Zero-length lines vanish; a close adds the closing line; quadratics and arcs become cubics.
  const auto subs = to_cubic_subpaths(parse_path_d("M0 0 L0 0 L10 0 Q20 0 20 10 Z M5 5 L5 5"));
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_TRUE(subs[0].closed);
  ASSERT_EQ(subs[0].pieces.size(), 3u);
  expect_point(subs[0].pieces[1].c1, 10 + 20.0 / 3, 0);
  expect_point(subs[0].pieces[1].c2, 20, 10.0 / 3);
  // Lines come back as lines, the closing line is not written twice.
  EXPECT_EQ(from_cubic_subpaths(subs).toDString(), D("M0 0 L10 0 C16.6667 0 20 3.33333 20 10 Z"));
  EXPECT_TRUE(to_cubic_subpaths(parse_path_d("M1 1 L1 1 L1 1 Z")).empty());
  EXPECT_EQ(to_cubic_subpaths(parse_path_d("M0 0 A10 10 0 0 1 20 0")).front().pieces.size(), 2u);
}

TEST(CubicSubpaths, NonFiniteCoordinatesNeverReachTheText) {
  CubicSubpath sp;
  sp.pieces.push_back(Cubic{{0, 0}, {kNaN, 0}, {1, 1}, {2, 2}});
  EXPECT_TRUE(from_cubic_subpaths({sp}).segs.empty());
}

TEST(CubicSubpaths, SplitsAreCappedAt64) {
  const auto subs = to_cubic_subpaths(parse_path_d("M0 0 L1000 0"));
  const DistortPointMap same = [](const Point& p) { return p; };
  EXPECT_EQ(map_cubic_subpaths(subs, same, 1e-6).front().pieces.size(), 64u);
  // The length measure is the control polygon: 1000 + 3 x 333.3 = 2000.
  EXPECT_EQ(map_cubic_subpaths(subs, same, 250).front().pieces.size(), 8u);
  EXPECT_EQ(map_cubic_subpaths(subs, same, 0).front().pieces.size(), 1u);
  // A count beyond any int is clamped before the cast; a NaN length leaves the piece whole.
  const auto huge = to_cubic_subpaths(parse_path_d("M-1e150 0 L1e150 0"));
  EXPECT_EQ(map_cubic_subpaths(huge, same, 1e-8).front().pieces.size(), 64u);
  const auto overflow = to_cubic_subpaths(parse_path_d("M-1e308 0 L1e308 0"));
  EXPECT_EQ(map_cubic_subpaths(overflow, same, 1).front().pieces.size(), 1u);
}

TEST(PunkBloat, BloatMovesSideMiddlesOutAndKeepsAnchors) {
  const PathData square = parse_path_d("M0 0 L100 0 L100 100 L0 100 Z");
  const PathData out = fn_of("punkbloat", {{"amount", 50}})(square, Rect{});
  ASSERT_GE(out.segs.size(), 2u);
  ASSERT_EQ(out.segs[1].kind, SegKind::CubicTo);
  expect_point(out.segs[1].pts[0], 100.0 / 3, -100.0 / 3);
  expect_point(out.segs[1].pts[1], 200.0 / 3, -100.0 / 3);
  const auto subs = to_cubic_subpaths(out);
  const Cubic& top = subs[0].pieces[0];
  const Point mid{0.125 * top.p0.x + 0.375 * top.c1.x + 0.375 * top.c2.x + 0.125 * top.p3.x,
                  0.125 * top.p0.y + 0.375 * top.c1.y + 0.375 * top.c2.y + 0.125 * top.p3.y};
  expect_point(mid, 50, -25);
  const std::vector<Point> a = anchors(out);
  expect_point(a[0], 0, 0);
  expect_point(a[2], 100, 100);
}

TEST(PunkBloat, FullPunkMeetsAtTheCentre) {
  const PathData shape = parse_path_d("M10 10 L90 20 L70 80 Z");
  const auto subs = to_cubic_subpaths(fn_of("punkbloat", {{"amount", -100}})(shape, Rect{}));
  const Rect box = shape.bbox();
  for (const Cubic& c : subs.at(0).pieces) {
    expect_point(Point{0.125 * c.p0.x + 0.375 * (c.c1.x + c.c2.x) + 0.125 * c.p3.x,
                       0.125 * c.p0.y + 0.375 * (c.c1.y + c.c2.y) + 0.125 * c.p3.y},
                 (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, 1e-9);
  }
}

TEST(Twirl, TurnFallsOffToNothingAtTheRadius) {
  // Rectangle 0..60 x 0..80: centre (30, 40), R = 50.
  const DistortPathFn fn = fn_of("twirl", {{"angle", 90}});
  const Rect r = rect(0, 0, 60, 80);
  // A point at distance R from the centre and the centre itself stay.
  PathData far = fn(parse_path_d("M0 0 L30 40"), r);
  expect_point(anchors(far).at(0), 0, 0);
  expect_point(anchors(far).back(), 30, 40);
  // Halfway out (distance 25, w = 0.5) a point turns by 45 degrees.
  const PathData half = fn(parse_path_d("M55 40 L56 40"), r);
  const double k = 25 * std::cos(std::numbers::pi / 4);
  expect_point(anchors(half).at(0), 30 + k, 40 + k);
  EXPECT_TRUE(fn(parse_path_d("M0 0 L1 1"), Rect{}).segs.empty());
  // The angle is clamped to ten turns.
  const PathData a = fn_of("twirl", {{"angle", 1e9}})(parse_path_d("M55 40 L56 40"), r);
  const PathData b = fn_of("twirl", {{"angle", 3600}})(parse_path_d("M55 40 L56 40"), r);
  EXPECT_EQ(a.toDString(), b.toDString());
}

TEST(ZigZag, RidgePointsAlternateSides) {
  const PathData line = parse_path_d("M0 0 L100 0");
  const PathData one = fn_of("zigzag", {{"size", 10}, {"ridges", 1}})(line, Rect{});
  EXPECT_EQ(one.toDString(), D("M0 0 L50 10 L100 0"));
  const std::vector<Point> two =
      anchors(fn_of("zigzag", {{"size", 10}, {"ridges", 2}})(line, Rect{}));
  ASSERT_EQ(two.size(), 4u);
  expect_point(two[1], 100.0 / 3, 10);
  expect_point(two[2], 200.0 / 3, -10);
  // Ridges round halves away from zero and are capped at 100.
  EXPECT_EQ(anchors(fn_of("zigzag", {{"size", 1}, {"ridges", 1.5}})(line, Rect{})).size(), 4u);
  EXPECT_EQ(anchors(fn_of("zigzag", {{"size", 1}, {"ridges", 1e9}})(line, Rect{})).size(), 102u);
}

TEST(ZigZag, ClosedSquareKeepsCornersAndAlternatesAcrossThem) {
  const PathData square = parse_path_d("M0 0 L10 0 L10 10 L0 10 Z");
  const PathData out = fn_of("zigzag", {{"size", 1}, {"ridges", 1}})(square, Rect{});
  EXPECT_EQ(out.toDString(), D("M0 0 L5 1 L10 0 L11 5 L10 10 L5 9 L0 10 L-1 5 Z"));
  // Smooth: a Catmull-Rom spline through the same points.
  const PathData smooth =
      fn_of("zigzag", {{"size", 1}, {"ridges", 1}, {"smooth", 1}})(square, Rect{});
  ASSERT_EQ(smooth.segs.size(), 10u);
  EXPECT_EQ(smooth.segs[1].kind, SegKind::CubicTo);
  // The first control leans along the chord from the last point (-1, 5) to the second (5, 1).
  expect_point(smooth.segs[1].pts[0], 1, -4.0 / 6);
}

TEST(Tweak, SeededAndDirectional) {
  const PathData path = parse_path_d("M0 0 C10 0 20 10 30 10 L40 0");
  const DistortPathFn a = fn_of("tweak", {{"h", 5}, {"v", 3}, {"seed", 7}});
  EXPECT_EQ(a(path, Rect{}).toDString(), a(path, Rect{}).toDString());
  EXPECT_NE(a(path, Rect{}).toDString(),
            fn_of("tweak", {{"h", 5}, {"v", 3}, {"seed", 8}})(path, Rect{}).toDString());
  EXPECT_EQ(fn_of("tweak", {{"h", 5}, {"v", 3}})(path, Rect{}).toDString(),
            fn_of("tweak", {{"h", 5}, {"v", 3}, {"seed", 2654435769.0}})(path, Rect{}).toDString());
  // A NaN seed takes the default seed 0.
  EXPECT_EQ(fn_of("tweak", {{"h", 5}, {"v", 3}, {"seed", kNaN}})(path, Rect{}).toDString(),
            fn_of("tweak", {{"h", 5}, {"v", 3}})(path, Rect{}).toDString());
  // Only horizontal moves with v = 0; the first draw is reproducible by hand.
  const PathData horiz = fn_of("tweak", {{"h", 5}, {"v", 0}, {"in", 0}, {"out", 0}, {"seed", 1}})(
      parse_path_d("M0 0 L30 0"), Rect{});
  const std::vector<Point> pts = anchors(horiz);
  for (const Point& p : pts) EXPECT_EQ(p.y, 0);
  std::uint32_t s = 1;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  expect_point(pts.at(0), (2.0 * s / 4294967295.0 - 1) * 5, 0, 1e-4);
}

TEST(FreeDistort, CornersLandOnTheQuadrilateral) {
  const Rect r = rect(0, 0, 100, 50);
  const PathData box = parse_path_d("M0 0 L100 0 L100 50 L0 50 Z");
  const PathData out = fn_of("freedistort", {{"o0", 0.1}, {"o1", 0.1}})(box, r);
  // Pieces are subdivided (5 % of the diagonal), so corners are every few anchors apart.
  const std::vector<Point> a = anchors(out);
  expect_point(a.at(0), 10, 5);
  bool top_right = false, bottom_right = false;
  for (const Point& p : a) {
    top_right |= std::fabs(p.x - 100) < 1e-9 && std::fabs(p.y) < 1e-9;
    bottom_right |= std::fabs(p.x - 100) < 1e-9 && std::fabs(p.y - 50) < 1e-9;
  }
  EXPECT_TRUE(top_right);
  EXPECT_TRUE(bottom_right);
  // A parallelogram (every corner moved alike) is affine: straight pieces stay lines.
  const PathData shift =
      fn_of("freedistort", {{"o0", 0.2}, {"o2", 0.2}, {"o4", 0.2}, {"o6", 0.2}})(box, r);
  for (const PathSeg& s : shift.segs) EXPECT_NE(s.kind, SegKind::CubicTo);
  for (const Point& p : anchors(shift))
    EXPECT_TRUE(p.y == 0 || p.y == 50 || std::fabs(p.x - 20) < 1e-9 || std::fabs(p.x - 120) < 1e-9);
  expect_point(anchors(shift).at(0), 20, 0);
  // Folding the top-left corner past the bottom-right one leaves no valid map.
  EXPECT_TRUE(fn_of("freedistort", {{"o0", 1}, {"o1", 1}})(box, r).segs.empty());
  // Offsets so large that coordinates overflow give nothing rather than NaN.
  const PathData huge = fn_of("freedistort", {{"o0", 1e308}, {"o5", -1e308}})(box, r);
  EXPECT_TRUE(all_finite(huge));
}

TEST(DistortFunctions, ZeroLengthPathsGiveNothing) {
  const PathData dots = parse_path_d("M5 5 L5 5 M7 7 Z");
  const Rect r = rect(0, 0, 10, 10);
  for (const auto& [kind, params] :
       std::vector<std::pair<std::string, std::map<std::string, double>>>{
           {"punkbloat", {{"amount", 20}}},
           {"twirl", {{"angle", 20}}},
           {"zigzag", {{"size", 2}, {"ridges", 2}}},
           {"tweak", {{"h", 2}}},
           {"freedistort", {{"o0", 0.1}}}}) {
    EXPECT_TRUE(fn_of(kind, params)(dots, r).segs.empty()) << kind;
  }
}

}  // namespace
}  // namespace svgscene
