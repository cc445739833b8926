#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "gen_test_util.h"
#include "generators/generator.h"

namespace svgscene::gen {
namespace {

using test::count;
using test::make;

TEST(RunGenerator, RectangleChecks) {
  const struct {
    double x, y, w, h;
    bool ok;
  } cases[] = {
      {0, 0, 0.5, 10, false},       {0, 0, 10, 0, false},        {0, 0, NAN, 10, false},
      {0, 0, 100000, 10, true},     {0, 0, 100000.5, 10, false}, {NAN, 0, 10, 10, false},
      {0, INFINITY, 10, 10, false}, {1, 1, 1, 1, true},
  };
  for (const auto& c : cases) {
    GeneratorDef d = make("dot-lattice", c.w, c.h);
    d.x = c.x;
    d.y = c.y;
    const GeneratorResult r = run_generator(d);
    EXPECT_EQ(r.ok, c.ok) << c.w << "x" << c.h;
    if (!c.ok) {
      EXPECT_TRUE(r.svg.empty());
      EXPECT_EQ(r.elements, 0);
      EXPECT_EQ(r.points, 0);
    }
  }
  GeneratorDef bad = make("no-such", 100, 100);
  bad.background = "#fff";
  EXPECT_FALSE(run_generator(bad).ok);
}

TEST(RunGenerator, SeedsColoursAndBackground) {
  EXPECT_EQ(run_generator(make("dot-lattice", 200, 100, {}, 0)).svg,
            run_generator(make("dot-lattice", 200, 100, {}, 1)).svg);
  EXPECT_NE(run_generator(make("dot-lattice", 200, 100, {}, 2)).svg,
            run_generator(make("dot-lattice", 200, 100, {}, 1)).svg);
  EXPECT_EQ(pick_color("none", "#FF0000"), "#ff0000");
  EXPECT_EQ(pick_color("#FF0000", "none"), "#ff0000");
  EXPECT_EQ(pick_color("", ""), "#000000");
  EXPECT_EQ(background_color("none"), "");
  EXPECT_EQ(background_color("#FfF"), "#ffffff");

  GeneratorDef d = make("dot-lattice", 100, 50.5);
  d.fill = "none";
  d.stroke = "#F00";
  d.x = 10;
  const GeneratorResult plain = run_generator(d);
  EXPECT_NE(plain.svg.find("fill=\"#ff0000\""), std::string::npos);
  for (const char* bg : {"none", "", "white"}) {
    d.background = bg;
    EXPECT_EQ(run_generator(d).svg, plain.svg) << bg;
  }
  d.background = "#FFF";
  const GeneratorResult with = run_generator(d);
  const std::string rect =
      "<rect x=\"10\" width=\"100\" height=\"50.5\" fill=\"#ffffff\" stroke=\"none\"/>";
  EXPECT_EQ(with.svg, rect + plain.svg);
  EXPECT_EQ(with.elements, plain.elements + 1);
  d.x = 0;
  EXPECT_EQ(run_generator(d).svg.rfind("<rect width=\"100\"", 0), 0u);

  // Nothing drawn: no background either.
  GeneratorDef empty = make("tri-mosaic", 100, 100, {{"fill", 0}});
  empty.background = "#fff";
  const GeneratorResult none = run_generator(empty);
  EXPECT_FALSE(none.ok);
  EXPECT_TRUE(none.svg.empty());
}

TEST(RunGenerator, OriginShiftsEveryCoordinate) {
  GeneratorDef d = make("dot-lattice", 20, 20, {{"cols", 2}, {"rows", 2}, {"jitter", 0}});
  d.x = 100;
  d.y = 200;
  EXPECT_EQ(run_generator(d).svg,
            "<circle cx=\"105\" cy=\"205\" r=\"2.5\" fill=\"#000000\" stroke=\"none\"/>"
            "<circle cx=\"115\" cy=\"205\" r=\"2.5\" fill=\"#000000\" stroke=\"none\"/>"
            "<circle cx=\"105\" cy=\"215\" r=\"2.5\" fill=\"#000000\" stroke=\"none\"/>"
            "<circle cx=\"115\" cy=\"215\" r=\"2.5\" fill=\"#000000\" stroke=\"none\"/>");
  // Origins far beyond the 64-bit range of hundredths are written whole.
  d.x = 1e19;
  const std::string far = run_generator(d).svg;
  EXPECT_NE(far.find("cx=\"10000000000000000000\""), std::string::npos);
  EXPECT_EQ(far.find("-9223372036854775808"), std::string::npos);
}

TEST(GridGenerators, DotLattice) {
  const GeneratorResult r = run_generator(make("dot-lattice", 360, 240, {{"jitter", 0}}));
  EXPECT_EQ(r.elements, 216);
  EXPECT_EQ(r.svg.rfind("<circle cx=\"10\" cy=\"10\" r=\"5\"", 0), 0u);
  EXPECT_NE(r.svg.find("<circle cx=\"30\" cy=\"10\""), std::string::npos);
  EXPECT_NE(r.svg.find("<circle cx=\"350\" cy=\"230\""), std::string::npos);
  // Full size leaves no room: jitter does nothing; squares tile the cell.
  const GeneratorResult a = run_generator(make(
      "dot-lattice", 40, 20, {{"cols", 2}, {"rows", 2}, {"size", 1}, {"jitter", 1}, {"shape", 1}}));
  EXPECT_EQ(a.svg.rfind("<path d=\"M5 0L15 0 15 10 5 10Z\" fill=\"#000000\" stroke=\"none\"/>", 0),
            0u);
  const GeneratorResult diamond = run_generator(
      make("dot-lattice", 40, 20, {{"cols", 2}, {"rows", 2}, {"jitter", 0}, {"shape", 2}}));
  EXPECT_EQ(diamond.svg.rfind("<path d=\"M10 2.5L12.5 5 10 7.5 7.5 5Z\"", 0), 0u);
}

TEST(GridGenerators, SquareMosaic) {
  const GeneratorResult r = run_generator(
      make("square-mosaic", 100, 30, {{"cols", 10}, {"dropout", 0}, {"rotate", 0}, {"fill", 1}}));
  EXPECT_EQ(r.elements, 30);
  EXPECT_EQ(r.svg.rfind("<path d=\"M10 10L0 10 0 0 10 0Z\"", 0), 0u);
  // Every cell takes two draws: drop-out never changes the turn of the cells that stay.
  const std::string low = run_generator(make("square-mosaic", 300, 200, {{"dropout", 0}})).svg;
  const std::string high = run_generator(make("square-mosaic", 300, 200, {{"dropout", 0.5}})).svg;
  int kept = 0;
  for (std::size_t p = high.find("<path"); p != std::string::npos; p = high.find("<path", p + 1)) {
    const std::string el = high.substr(p, high.find("/>", p) - p);
    EXPECT_NE(low.find(el), std::string::npos);
    ++kept;
  }
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, count(low, "<path"));
}

TEST(GridGenerators, WarpLinesStraightWithoutWarp) {
  const GeneratorResult r =
      run_generator(make("warp-lines", 100, 50, {{"cells", 2}, {"lines", 2}, {"warp", 0}}));
  EXPECT_EQ(r.elements, 4);
  EXPECT_EQ(r.points, 4 * 13);
  // Left cell horizontal, right cell vertical.
  EXPECT_EQ(r.svg.rfind("<path d=\"M4 12.5L7.5 12.5 ", 0), 0u);
  EXPECT_NE(r.svg.find("<path d=\"M62.5 4L62.5 7.5 "), std::string::npos);
  EXPECT_NE(r.svg.find("stroke-width=\"1.2\" stroke-linecap=\"round\""), std::string::npos);
}

TEST(GridGenerators, TriMosaic) {
  const GeneratorResult all =
      run_generator(make("tri-mosaic", 120, 120, {{"fill", 1}, {"twotone", 0}}));
  EXPECT_EQ(all.elements, 2 * 144);
  EXPECT_EQ(count(all.svg, "#000000"), 288);
  EXPECT_FALSE(run_generator(make("tri-mosaic", 120, 120, {{"fill", 0}})).ok);
  const GeneratorResult tones = run_generator(make("tri-mosaic", 120, 120, {{"fill", 1}}));
  EXPECT_GT(count(tones.svg, "fill=\"#8c8c8c\""), 0);
  // The decisions of a drawn cell match a straightforward run through all five draws.
  const GeneratorResult part = run_generator(make("tri-mosaic", 120, 120, {{"fill", 0.3}}));
  Rng rng(7);
  std::string expected;
  int drawn = 0;
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 12; ++j) {
      const double d1 = rng.uniform(), d2 = rng.uniform(), d3 = rng.uniform();
      const double d4 = rng.uniform(), d5 = rng.uniform();
      (void)d1;
      (void)d4;
      (void)d5;
      drawn += (d2 < 0.3) + (d3 < 0.3);
    }
  }
  EXPECT_EQ(part.elements, drawn);
}

TEST(GridGenerators, Honeycomb) {
  // An area exactly 2R high holds one row, without the half-column shift.
  const GeneratorResult one = run_generator(make("honeycomb", 200, 44, {{"dropout", 0}}));
  const double col = 1.7320508075688772 * 22;
  EXPECT_EQ(one.elements, static_cast<int>(std::floor((200 - col / 2) / col)));
  EXPECT_FALSE(run_generator(make("honeycomb", 200, 43, {})).ok);
  EXPECT_FALSE(run_generator(make("honeycomb", 50, 200, {})).ok);
  const GeneratorResult outline =
      run_generator(make("honeycomb", 300, 200, {{"style", 1}, {"width", 3}}));
  EXPECT_NE(outline.svg.find("stroke-width=\"3\""), std::string::npos);
  // Higher drop-out keeps a subset of the hexagons.
  const std::string low = run_generator(make("honeycomb", 300, 200, {{"dropout", 0.1}})).svg;
  const std::string high = run_generator(make("honeycomb", 300, 200, {{"dropout", 0.9}})).svg;
  for (std::size_t p = high.find("<path"); p != std::string::npos; p = high.find("<path", p + 1)) {
    EXPECT_NE(low.find(high.substr(p, high.find("/>", p) - p)), std::string::npos);
  }
}

// Outputs of our build at the palette's preview size, kept to catch any drift in the bytes.
TEST(GridGenerators, SquareMosaicExactMarkup) {
  EXPECT_EQ(
      run_generator(make("square-mosaic", 40, 20, {{"cols", 2}}, 42)).svg,
      "<path d=\"M17.8 16.47L3.53 17.8 2.2 3.53 16.47 2.2Z\" fill=\"#000000\" stroke=\"none\"/>"
      "<path d=\"M37.8 15.24L24.76 17.8 22.2 4.76 35.24 2.2Z\" fill=\"#000000\" stroke=\"none\"/>");
}

TEST(GridGenerators, HugeAreasStopAtTheLimits) {
  const struct {
    const char* id;
    double w, h;
    ParamList params;
  } cases[] = {
      {"warp-lines", 1, 100000, {{"cells", 30}, {"lines", 12}}},
      {"warp-lines", 100000, 100000, {{"cells", 30}, {"lines", 12}}},
      {"square-mosaic", 1, 100000, {{"cols", 60}, {"dropout", 0.9}}},
      {"tri-mosaic", 1, 100000, {{"cols", 40}, {"fill", 0.001}}},
      {"honeycomb", 100000, 100000, {{"radius", 4}, {"dropout", 0.9}}},
      {"dot-lattice", 100000, 100000, {{"cols", 80}, {"rows", 80}}},
  };
  for (const auto& c : cases) {
    const GeneratorResult r = run_generator(make(c.id, c.w, c.h, c.params));
    EXPECT_TRUE(r.ok) << c.id;
    EXPECT_LE(r.elements, kMaxElements) << c.id;
  }
}

}  // namespace
}  // namespace svgscene::gen
