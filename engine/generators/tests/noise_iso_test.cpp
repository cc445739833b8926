#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "gen_test_util.h"
#include "generators/generator.h"

namespace svgscene::gen {
namespace {

using test::count;
using test::make;

// Every number pair of the path data in the markup.
std::vector<std::pair<double, double>> pairs(const std::string& svg) {
  std::vector<std::pair<double, double>> out;
  static const std::regex pair("(-?[0-9.]+) (-?[0-9.]+)");
  for (std::sregex_iterator it(svg.begin(), svg.end(), pair), end; it != end; ++it) {
    out.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  }
  return out;
}

TEST(NoiseGridGenerators, HalftoneField) {
  // Threshold 0: nearly every position gets a dot; hexagonal rows alternate cols and cols - 1.
  const GeneratorResult hex = run_generator(
      make("halftone-field", 200, 200, {{"cols", 10}, {"threshold", 0}, {"grid", 1}}));
  const GeneratorResult sq = run_generator(
      make("halftone-field", 200, 200, {{"cols", 10}, {"threshold", 0}, {"grid", 0}}));
  EXPECT_GT(hex.elements, 0);
  EXPECT_LE(sq.elements, 100);
  EXPECT_LE(hex.elements, 6 * 10 + 5 * 9 + 1);
  // Dots never cross the border.
  for (const auto& [x, y] : pairs(sq.svg)) {
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 200);
  }
  const GeneratorResult squares = run_generator(
      make("halftone-field", 200, 200, {{"cols", 10}, {"threshold", 0}, {"shape", 1}}));
  EXPECT_EQ(count(squares.svg, "Z\""), squares.elements);
  // The largest dot cannot reach 0.05: nothing, at once, even on a huge sliver.
  EXPECT_FALSE(run_generator(make("halftone-field", 1, 100000, {{"cols", 120}})).ok);
}

TEST(NoiseGridGenerators, WarpedGrid) {
  const GeneratorResult plain =
      run_generator(make("warped-grid", 120, 60, {{"cols", 4}, {"rows", 2}, {"amount", 0}}));
  EXPECT_EQ(plain.elements, 3 + 5);
  EXPECT_EQ(plain.points, 3 * 25 + 5 * 13);
  EXPECT_EQ(plain.svg.rfind("<path d=\"M0 0L5 0 10 0 ", 0), 0u);
  // Border points never move, nothing leaves the area.
  const GeneratorResult warped = run_generator(make("warped-grid", 120, 60, {{"amount", 1}}));
  EXPECT_EQ(warped.svg.rfind("<path d=\"M0 0L", 0), 0u);
  for (const auto& [x, y] : pairs(warped.svg)) {
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 120);
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 60);
  }
  // Waves depend on the seed only through seed mod 1000.
  EXPECT_EQ(run_generator(make("warped-grid", 120, 60, {{"mode", 0}}, 7)).svg,
            run_generator(make("warped-grid", 120, 60, {{"mode", 0}}, 1007)).svg);
  EXPECT_NE(run_generator(make("warped-grid", 120, 60, {{"mode", 1}}, 7)).svg,
            run_generator(make("warped-grid", 120, 60, {{"mode", 1}}, 1007)).svg);
}

TEST(IsometricGenerators, IsoBlocks) {
  const GeneratorResult one = run_generator(
      make("iso-blocks", 300, 200, {{"cols", 3}, {"rows", 2}, {"dropout", 0}, {"height", 1}}));
  EXPECT_EQ(one.elements, 3 * 6);
  EXPECT_EQ(count(one.svg, "fill=\"#000000\""), 6);
  EXPECT_EQ(count(one.svg, "fill=\"#999999\""), 6);  // 60 % towards white
  EXPECT_EQ(count(one.svg, "fill=\"#4d4d4d\""), 6);  // 30 %
  // The layout leaves room for height 1 everywhere: dropping blocks does not move the rest.
  const GeneratorResult outline = run_generator(
      make("iso-blocks", 300, 200,
           {{"cols", 3}, {"rows", 2}, {"dropout", 0}, {"height", 1}, {"shading", 0}}));
  EXPECT_EQ(count(outline.svg,
                  " fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1\" "
                  "stroke-linejoin=\"round\"/>"),
            18);
  for (const auto& [x, y] : pairs(outline.svg)) {
    EXPECT_GE(x, 1 - 1e-9);
    EXPECT_LE(x, 299 + 1e-9);
    EXPECT_GE(y, 1 - 1e-9);
    EXPECT_LE(y, 199 + 1e-9);
  }
  const GeneratorResult tall = run_generator(
      make("iso-blocks", 300, 200, {{"cols", 4}, {"rows", 4}, {"dropout", 0}, {"height", 3}}));
  EXPECT_GE(tall.elements, 16 * 3);
  EXPECT_LE(tall.elements, 16 * 9);
}

TEST(IsometricGenerators, IsoLattice) {
  // Without drop-out every crossing line is one border-to-border segment.
  const GeneratorResult all =
      run_generator(make("iso-lattice", 100, 100, {{"dropout", 0}, {"spacing", 20}}));
  EXPECT_EQ(all.points, 2 * all.elements);
  for (const auto& [x, y] : pairs(all.svg)) {
    const bool on_border = std::fabs(x) < 0.01 || std::fabs(x - 100) < 0.01 ||
                           std::fabs(y) < 0.01 || std::fabs(y - 100) < 0.01;
    EXPECT_TRUE(on_border) << x << " " << y;
  }
  // The vertical family: lines 20 × kappa apart through the centre.
  EXPECT_NE(all.svg.find("<path d=\"M50 0L50 100\""), std::string::npos);
  const GeneratorResult sparse = run_generator(make("iso-lattice", 300, 300, {{"dropout", 0.9}}));
  EXPECT_GT(sparse.elements, 0);
  EXPECT_LT(sparse.elements, all.elements * 20);
}

TEST(TruchetGenerators, ArcWeave) {
  const GeneratorResult first =
      run_generator(make("arc-weave", 100, 105, {{"cells", 10}, {"bias", 0}, {"arcs", 2}}));
  EXPECT_EQ(first.elements, 100);
  EXPECT_EQ(first.points, 100 * 8);
  EXPECT_EQ(count(first.svg, " 0 0 0 "), 0);
  // Rows centred: 10 rows of 10 leave 2.5 above and below.
  EXPECT_EQ(first.svg.rfind("<path d=\"M2.5 2.5A2.5 2.5 0 0 1 0 5M7.5 12.5A2.5 2.5 0 0 1 10 10M7.5 "
                            "2.5A7.5 7.5 0 0 1 0 10",
                            0),
            0u);
  const GeneratorResult second =
      run_generator(make("arc-weave", 100, 100, {{"cells", 10}, {"bias", 1}}));
  EXPECT_EQ(count(second.svg, " 0 0 0 "), 100);
  EXPECT_NE(second.svg.find("stroke-linecap=\"butt\"/>"), std::string::npos);
}

TEST(TruchetGenerators, BiasLines) {
  const GeneratorResult r =
      run_generator(make("bias-lines", 100, 105, {{"cells", 10}, {"bias", 1}}));
  EXPECT_EQ(r.elements, 10);
  EXPECT_EQ(r.points, 200);
  EXPECT_EQ(r.svg.rfind("<path d=\"M0 2.5L10 12.5M10 2.5L20 12.5", 0), 0u);
  const GeneratorResult other =
      run_generator(make("bias-lines", 100, 100, {{"cells", 10}, {"bias", 0}}));
  EXPECT_EQ(other.svg.rfind("<path d=\"M10 0L0 10M20 0L10 10", 0), 0u);
}

}  // namespace
}  // namespace svgscene::gen
