#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "gen_test_util.h"
#include "generators/flow.h"
#include "generators/generator.h"

namespace svgscene::gen {
namespace {

using test::count;
using test::make;

TEST(OrganicGenerators, ChaikinSmooth) {
  const std::vector<GenPoint> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const auto closed = chaikin_smooth(square, true, 2);
  EXPECT_EQ(closed.size(), 16u);
  EXPECT_DOUBLE_EQ(closed[0].x, 1.0 * 0.75 + 0.25 * 3);  // second pass over (1,0)-(3,0)
  const auto open = chaikin_smooth(square, false, 1);
  ASSERT_EQ(open.size(), 2u + 2 * 3);
  EXPECT_DOUBLE_EQ(open.front().x, 0);
  EXPECT_DOUBLE_EQ(open.back().y, 4);
  EXPECT_DOUBLE_EQ(open[1].x, 1);
  const std::vector<GenPoint> two = {{0, 0}, {1, 1}};
  EXPECT_EQ(chaikin_smooth(two, false, 3).size(), 2u);
  EXPECT_EQ(chaikin_smooth(square, true, 0).size(), 4u);
}

TEST(OrganicGenerators, ContourMap) {
  const GeneratorResult r = run_generator(make("contour-map", 400, 300, {}));
  ASSERT_TRUE(r.ok);
  // Levels touching the border give open chains; the others close with Z.
  EXPECT_GT(count(r.svg, "Z\""), 0);
  EXPECT_GT(r.elements, count(r.svg, "Z\""));
  // Without smoothing, more passes multiply the points of closed chains.
  const GeneratorResult raw = run_generator(make("contour-map", 400, 300, {{"smooth", 0}}));
  const GeneratorResult one = run_generator(make("contour-map", 400, 300, {{"smooth", 1}}));
  EXPECT_EQ(raw.elements, one.elements);
  EXPECT_GT(one.points, raw.points);
  // A large area samples on a coarser step: about 250,000 samples at most.
  const GeneratorResult big = run_generator(
      make("contour-map", 100000, 100000, {{"resolution", 2}, {"levels", 6}, {"detail", 1}}));
  EXPECT_LE(big.elements, kMaxElements);
}

TEST(OrganicGenerators, ScatterBlobs) {
  const GeneratorResult r = run_generator(make("scatter-blobs", 300, 200, {}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(count(r.svg, "C"), 18 * r.elements);
  EXPECT_EQ(r.points, 55 * r.elements);
  EXPECT_EQ(count(r.svg, "Z\" fill=\"#000000\" stroke=\"none\"/>"), r.elements);
}

TEST(OrganicGenerators, PackedCircles) {
  const GeneratorResult r = run_generator(make("packed-circles", 300, 200, {{"style", 1}}));
  ASSERT_TRUE(r.ok);
  static const std::regex circle("cx=\"([0-9.]+)\" cy=\"([0-9.]+)\" r=\"([0-9.]+)\"");
  std::vector<std::array<double, 3>> cs;
  for (std::sregex_iterator it(r.svg.begin(), r.svg.end(), circle), end; it != end; ++it) {
    cs.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  }
  ASSERT_EQ(static_cast<int>(cs.size()), r.elements);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const auto [x, y, rad] = cs[i];
    // Outlines keep half a unit inside the box (numbers are written to hundredths).
    EXPECT_LE(rad, std::min({x, y, 300 - x, 200 - y}) - 0.5 + 0.02);
    for (std::size_t j = 0; j < i; ++j) {
      const double d = std::hypot(cs[j][0] - x, cs[j][1] - y);
      ASSERT_GE(d - cs[j][2] - rad, 2 - 0.03);
    }
  }
  // A minimum the box cannot hold: 400 attempts, nothing written.
  EXPECT_FALSE(run_generator(make("packed-circles", 50, 50, {{"count", 10}, {"min", 40}})).ok);
}

// On a huge area the grid cell is widened to keep the grid small; placements must match a plain
// search over every circle placed so far.
TEST(OrganicGenerators, PackedCirclesWiderCellsKeepPlacements) {
  const double w = 100000, h = 100000, rmin = 0.5, rmax = 2, padding = 2;
  const int n = 3000;
  Rng rng(7);
  struct C {
    double x, y, r;
  };
  std::vector<C> placed;
  for (int a = 0; static_cast<int>(placed.size()) < n && a < 120000; ++a) {
    const double x = rng.uniform() * w, y = rng.uniform() * h;
    double r = std::min({rmax, x, y, w - x, h - y});
    for (const C& c : placed) r = std::min(r, std::hypot(c.x - x, c.y - y) - c.r - padding);
    if (r >= rmin) placed.push_back({x, y, r});
  }
  Sink expected;
  for (const C& c : placed) expected.circle(c.x, c.y, c.r, fill_attrs("#000000"));
  EXPECT_EQ(
      run_generator(make("packed-circles", w, h, {{"count", n}, {"min", rmin}, {"max", rmax}})).svg,
      expected.svg);
}

TEST(OrganicGenerators, SymmetryTile) {
  EXPECT_FALSE(run_generator(make("symmetry-tile", 50, 50, {{"tile", 60}})).ok);
  const struct {
    int group;
    int matrices;
  } groups[] = {{0, 1}, {1, 2}, {2, 2}, {3, 8}, {4, 12}};
  for (const auto& g : groups) {
    const GeneratorResult r =
        run_generator(make("symmetry-tile", 240, 180, {{"group", g.group}, {"strokes", 3}}));
    ASSERT_TRUE(r.ok) << g.group;
    EXPECT_EQ(count(r.svg, "Q"), 3 * g.matrices * r.elements) << g.group;
  }
  // Square lattice: 4 × 3 tiles of 60.
  EXPECT_EQ(run_generator(make("symmetry-tile", 240, 180, {{"group", 0}})).elements, 12);
}

}  // namespace
}  // namespace svgscene::gen
