#include <gtest/gtest.h>

#include <cmath>

#include "gen_test_util.h"
#include "generators/generator.h"

namespace svgscene::gen {
namespace {

using test::count;
using test::make;

TEST(RadialGenerators, RingStackWholeCirclesAndArcs) {
  // 100 × 100, 4 rings, thickness 0.5: spacing 50 / 4.5, sw = 5.56, R2 = 50 - sw / 2.
  const GeneratorResult full = run_generator(make(
      "ring-stack", 100, 100, {{"rings", 4}, {"segments", 1}, {"gap", 0}, {"thickness", 0.5}}));
  EXPECT_EQ(full.elements, 4);
  EXPECT_EQ(count(full.svg, "<circle cx=\"50\" cy=\"50\""), 4);
  const double sw = 0.5 * 50 / 4.5, r2 = 50 - sw * 0.5;
  EXPECT_NE(full.svg.find("r=\"" + format_number(r2) + "\""), std::string::npos);
  EXPECT_NE(full.svg.find("r=\"" + format_number(1.5 * r2 / 4.5) + "\""), std::string::npos);
  EXPECT_EQ(full.svg.find("butt"), std::string::npos);
  // Whole circles take no draws: any seed gives the same.
  EXPECT_EQ(full.svg,
            run_generator(make("ring-stack", 100, 100,
                               {{"rings", 4}, {"segments", 1}, {"gap", 0}, {"thickness", 0.5}}, 99))
                .svg);

  const GeneratorResult arcs = run_generator(
      make("ring-stack", 100, 100, {{"rings", 3}, {"segments", 1}, {"gap", 0.2}, {"jitter", 0}}));
  EXPECT_EQ(count(arcs.svg, " 0 1 1 "), 3);
  EXPECT_EQ(count(arcs.svg, "stroke-linecap=\"butt\"/>"), 3);
  // With jitter 0 every ring starts at the top.
  EXPECT_EQ(arcs.svg.rfind("<path d=\"M50 ", 0), 0u);
  const GeneratorResult many =
      run_generator(make("ring-stack", 300, 300, {{"rings", 5}, {"segments", 4}, {"gap", 0.5}}));
  EXPECT_EQ(many.elements, 20);
  EXPECT_EQ(count(many.svg, " 0 0 1 "), 20);
}

TEST(RadialGenerators, SunburstReachesTheBorder) {
  const GeneratorResult r = run_generator(
      make("sunburst-rays", 200, 100, {{"rays", 4}, {"jitter", 0}, {"inner", 0}, {"width", 0.5}}));
  EXPECT_EQ(r.elements, 4);
  // Triangles with their tip at the centre.
  EXPECT_EQ(count(r.svg, " 100 50Z\""), 4);
  // First ray points up: its outer corners lie on the top border.
  EXPECT_EQ(r.svg.rfind("<path d=\"M79.29 0L120.71 0 100 50Z\"", 0), 0u);
  const GeneratorResult quads =
      run_generator(make("sunburst-rays", 200, 200, {{"rays", 8}, {"taper", 0.5}, {"inner", 0.2}}));
  EXPECT_EQ(quads.elements, 8);
  EXPECT_EQ(count(quads.svg, "<path d=\"M"), 8);
  EXPECT_EQ(count(quads.svg, " "),
            count(run_generator(
                      make("sunburst-rays", 200, 200, {{"rays", 8}, {"taper", 1}, {"inner", 0.2}}))
                      .svg,
                  " ") +
                16);
}

TEST(RadialGenerators, SpiralWobble) {
  const GeneratorResult plain =
      run_generator(make("spiral-wobble", 200, 200, {{"wobble", 0}, {"arms", 2}, {"turns", 2}}));
  EXPECT_EQ(plain.elements, 2);
  EXPECT_EQ(plain.svg.rfind("<path d=\"M100 100L", 0), 0u);
  EXPECT_NE(plain.svg.find("<path d=\"M100 100L", 10), std::string::npos);
  // Too small: the reach is at most 1.
  EXPECT_FALSE(run_generator(make("spiral-wobble", 4.2, 100, {{"width", 1.2}})).ok);
  EXPECT_TRUE(run_generator(make("spiral-wobble", 4.6, 100, {{"width", 1.2}})).ok);
  // A huge spiral stays within the point limit.
  const GeneratorResult big =
      run_generator(make("spiral-wobble", 100000, 100000, {{"turns", 40}, {"arms", 6}}));
  EXPECT_LE(big.points, kMaxPoints);
  EXPECT_EQ(big.elements, 6);
}

TEST(RadialGenerators, Phyllotaxis) {
  const auto a = run_generator(make("phyllotaxis", 300, 300, {{"count", 100}, {"grow", 0}}, 1));
  EXPECT_EQ(a.svg,
            run_generator(make("phyllotaxis", 300, 300, {{"count", 100}, {"grow", 0}}, 5)).svg);
  EXPECT_EQ(a.elements, 100);
  EXPECT_EQ(count(a.svg, "r=\"3.5\""), 100);
  // The first dot lies Rmax / sqrt(N) from the centre, the last at Rmax.
  const double rmax = 150 - 3.5, k = rmax / 10, t1 = 137.508 * 3.141592653589793 / 180;
  EXPECT_EQ(a.svg.rfind("<circle cx=\"" + format_number(150 + k * std::cos(t1)) + "\" cy=\"" +
                            format_number(150 + k * std::sin(t1)) + "\"",
                        0),
            0u);
  const auto squares = run_generator(make("phyllotaxis", 300, 300, {{"count", 10}, {"shape", 1}}));
  EXPECT_EQ(count(squares.svg, "Z\""), 10);
  EXPECT_FALSE(run_generator(make("phyllotaxis", 8, 300, {{"size", 3}})).ok);
}

TEST(RadialGenerators, Harmonograph) {
  const auto r = run_generator(make("harmonograph", 300, 200, {}));
  EXPECT_EQ(r.elements, 1);
  EXPECT_EQ(r.points, 5000);
  const auto flat = run_generator(make("harmonograph", 300, 2, {}));
  EXPECT_FALSE(flat.ok);
  // Detune 0: both axes use fx and fy whatever the last two draws were.
  const auto d0 = run_generator(make("harmonograph", 300, 200, {{"detune", 0}, {"points", 300}}));
  EXPECT_EQ(d0.points, 300);
}

}  // namespace
}  // namespace svgscene::gen
