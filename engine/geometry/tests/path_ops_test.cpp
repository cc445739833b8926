#include "geometry/path_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "test_paths.h"

namespace svgscene {
namespace {

using testing::area_of;
using testing::circle_path;
using testing::random_blob;
using testing::random_tangle;
using testing::rect_path;

bool has_curves(const FloatPath& p) {
  for (PathVerb v : p.verbs()) {
    if (v == PathVerb::cubic || v == PathVerb::quad || v == PathVerb::conic) return true;
  }
  return false;
}

TEST(PathOps, SquaresCombine) {
  const FloatPath a = rect_path(0, 0, 10, 10);
  const FloatPath b = rect_path(5, 5, 10, 10);
  struct Case {
    PathOp op;
    double area;
  } cases[] = {{PathOp::unite, 175},
               {PathOp::intersect, 25},
               {PathOp::difference, 75},
               {PathOp::exclusive_or, 150}};
  for (const Case& c : cases) {
    for (PathOpMethod m : {PathOpMethod::automatic, PathOpMethod::polygons}) {
      const KernelResult r = path_op(a, b, c.op, m);
      ASSERT_TRUE(r.ok()) << int(c.op);
      EXPECT_NEAR(area_of(r.path), c.area, 1e-3) << int(c.op) << " method " << int(m);
    }
  }
}

TEST(PathOps, DisjointIntersectionIsEmptyNotFailure) {
  const KernelResult r =
      path_op(rect_path(0, 0, 10, 10), rect_path(20, 0, 10, 10), PathOp::intersect);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.path.empty());
}

TEST(PathOps, CirclesKeepCurves) {
  const FloatPath a = circle_path(0, 0, 50);
  const FloatPath b = circle_path(40, 0, 50);
  const KernelResult r = path_op(a, b, PathOp::unite);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(has_curves(r.path));
  const KernelResult i = path_op(a, b, PathOp::intersect);
  ASSERT_TRUE(i.ok());
  EXPECT_TRUE(has_curves(i.path));
  const double one = area_of(a);
  EXPECT_NEAR(area_of(r.path) + area_of(i.path), 2 * one, one * 0.002);
}

TEST(PathOps, FillRulesOfOperandsAreRespected) {
  // Two nested squares wound the same way: a hole under even-odd, solid under nonzero.
  FloatPath ring = rect_path(0, 0, 30, 30);
  ring.add_path(rect_path(10, 10, 10, 10));
  FloatPath eo = ring;
  eo.set_fill_type(FillType::even_odd);
  const FloatPath probe = rect_path(12, 12, 6, 6);
  for (PathOpMethod m : {PathOpMethod::automatic, PathOpMethod::polygons, PathOpMethod::curves}) {
    const KernelResult solid = path_op(ring, probe, PathOp::intersect, m);
    const KernelResult holed = path_op(eo, probe, PathOp::intersect, m);
    ASSERT_TRUE(solid.ok() && holed.ok()) << int(m);
    EXPECT_NEAR(area_of(solid.path), 36, 1e-3) << int(m);
    EXPECT_NEAR(area_of(holed.path), 0, 1e-3) << int(m);
  }
}

TEST(PathOps, NonFiniteInputIsAnErrorNotEmpty) {
  FloatPath bad;
  bad.move_to({0, 0});
  bad.line_to({std::numeric_limits<float>::infinity(), 0});
  bad.line_to({0, std::numeric_limits<float>::quiet_NaN()});
  bad.close();
  const FloatPath good = rect_path(0, 0, 1, 1);
  EXPECT_EQ(path_op(bad, good, PathOp::unite).error, KernelError::non_finite);
  EXPECT_EQ(path_op(good, bad, PathOp::difference).error, KernelError::non_finite);
  EXPECT_EQ(simplify_path(bad).error, KernelError::non_finite);
  EXPECT_TRUE(std::isnan(filled_area(bad)));
}

TEST(PathOps, SimplifyRemovesOverlapAndKeepsArea) {
  FloatPath p = rect_path(0, 0, 10, 10);
  p.add_path(rect_path(5, 0, 10, 10));
  const KernelResult r = simplify_path(p);
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(area_of(r.path), 150, 1e-3);
  // Now even-odd and nonzero agree on the simplified path.
  FloatPath eo = r.path;
  eo.set_fill_type(FillType::even_odd);
  EXPECT_NEAR(area_of(eo), 150, 1e-3);
}

TEST(PathOps, OverlappingContoursOfOneOperandAreResolvedWithCurves) {
  // Two overlapping circles in one path: under nonzero their union, under even-odd their
  // exclusive-or; either way the curve method resolves them and keeps curves.
  FloatPath two = circle_path(0, 0, 30);
  two.add_path(circle_path(25, 3, 30));
  const double one = area_of(circle_path(0, 0, 30));
  const double lens = area_of(path_op(circle_path(0, 0, 30), circle_path(25, 3, 30),
                                      PathOp::intersect, PathOpMethod::polygons)
                                  .path);
  for (FillType fill : {FillType::winding, FillType::even_odd}) {
    two.set_fill_type(fill);
    const KernelResult s = simplify_path(two, PathOpMethod::curves);
    ASSERT_TRUE(s.ok()) << int(fill);
    EXPECT_TRUE(has_curves(s.path));
    const double want = fill == FillType::winding ? 2 * one - lens : 2 * one - 2 * lens;
    EXPECT_NEAR(area_of(s.path), want, want * 0.003) << int(fill);
    const KernelResult u =
        path_op(two, circle_path(60, 0, 10), PathOp::unite, PathOpMethod::curves);
    ASSERT_TRUE(u.ok()) << int(fill);
    EXPECT_TRUE(has_curves(u.path));
  }
  // Opposite windings crossing under nonzero: no curve answer, but the automatic method is right.
  FloatPath mixed = circle_path(0, 0, 30);
  FloatPath reversed;
  reversed.add_path(circle_path(25, 3, 30), Affine{-1, 0, 0, 1, 50, 0});  // mirrored: other winding
  mixed.add_path(reversed);
  EXPECT_FALSE(simplify_path(mixed, PathOpMethod::curves).ok());
  const KernelResult m = simplify_path(mixed);
  ASSERT_TRUE(m.ok());
  EXPECT_NEAR(area_of(m.path), area_of(mixed), 1e-3);
}

TEST(PathOps, SimplifyOfCleanCurvesKeepsThem) {
  const KernelResult r = simplify_path(circle_path(0, 0, 10));
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(has_curves(r.path));
}

// Properties on many random operands: inclusion-exclusion, partition, and agreement of the curve
// and polygon methods.
TEST(PathOps, RandomOperandProperties) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> pos(-40, 40);
  std::uniform_int_distribution<int> pieces(3, 12);
  int curve_successes = 0, trials = 0;
  for (int iter = 0; iter < 60; ++iter) {
    const FloatPath a = random_blob(rng, pos(rng), pos(rng), 50, pieces(rng));
    const FloatPath b = random_blob(rng, pos(rng), pos(rng), 40, pieces(rng));
    const double aa = area_of(a), ab = area_of(b);
    const KernelResult u = path_op(a, b, PathOp::unite);
    const KernelResult i = path_op(a, b, PathOp::intersect);
    const KernelResult d = path_op(a, b, PathOp::difference);
    const KernelResult x = path_op(a, b, PathOp::exclusive_or);
    ASSERT_TRUE(u.ok() && i.ok() && d.ok() && x.ok());
    const double au = area_of(u.path), ai = area_of(i.path), ad = area_of(d.path),
                 ax = area_of(x.path);
    const double tol = 0.002 * (aa + ab);
    EXPECT_NEAR(au, aa + ab - ai, tol) << iter;
    EXPECT_NEAR(ad + ai, aa, tol) << iter;
    EXPECT_NEAR(ax, au - ai, tol) << iter;
    // The parts of a partition do not overlap.
    const KernelResult overlap = path_op(d.path, i.path, PathOp::intersect);
    ASSERT_TRUE(overlap.ok());
    EXPECT_NEAR(area_of(overlap.path), 0, tol) << iter;
    for (PathOp op : {PathOp::unite, PathOp::intersect, PathOp::difference}) {
      ++trials;
      const KernelResult c = path_op(a, b, op, PathOpMethod::curves);
      const KernelResult p = path_op(a, b, op, PathOpMethod::polygons);
      ASSERT_TRUE(p.ok());
      if (!c.ok()) continue;
      ++curve_successes;
      const double ac = area_of(c.path), ap = area_of(p.path);
      EXPECT_NEAR(ac, ap, 0.005 * std::max(ap, 1.0)) << iter << " op " << int(op);
    }
  }
  // Clean blobs are the curve method's home ground: it must carry nearly all of them.
  EXPECT_GT(curve_successes, trials * 8 / 10);
}

TEST(PathOps, SelfCrossingOperandsFallBackToPolygons) {
  std::mt19937 rng(99);
  for (int iter = 0; iter < 30; ++iter) {
    const bool eo = iter % 2 == 0;
    const FloatPath a = random_tangle(rng, 100, 7, eo);
    const FloatPath b = random_tangle(rng, 100, 5, !eo);
    const double aa = area_of(a), ab = area_of(b);
    const KernelResult u = path_op(a, b, PathOp::unite);
    const KernelResult i = path_op(a, b, PathOp::intersect);
    const KernelResult d = path_op(a, b, PathOp::difference);
    ASSERT_TRUE(u.ok() && i.ok() && d.ok());
    const double tol = 0.002 * (aa + ab) + 1e-6;
    EXPECT_NEAR(area_of(u.path), aa + ab - area_of(i.path), tol) << iter;
    EXPECT_NEAR(area_of(d.path) + area_of(i.path), aa, tol) << iter;
  }
}

TEST(PathOps, EmptyOperands) {
  const FloatPath a = rect_path(0, 0, 10, 10);
  const FloatPath none;
  for (PathOpMethod m : {PathOpMethod::automatic, PathOpMethod::curves, PathOpMethod::polygons}) {
    const KernelResult u = path_op(a, none, PathOp::unite, m);
    ASSERT_TRUE(u.ok());
    EXPECT_NEAR(area_of(u.path), 100, 1e-3);
    const KernelResult i = path_op(none, a, PathOp::intersect, m);
    ASSERT_TRUE(i.ok());
    EXPECT_TRUE(i.path.empty());
    const KernelResult d = path_op(none, a, PathOp::difference, m);
    ASSERT_TRUE(d.ok());
    EXPECT_TRUE(d.path.empty());
  }
}

}  // namespace
}  // namespace svgscene
