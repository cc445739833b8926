#include <gtest/gtest.h>

#include "gen_test_util.h"
#include "generators/generator.h"

namespace svgscene::gen {
namespace {

// The markup of every generator at the palette's preview size, from our build: a hash of the
// bytes and the element count, so that any drift in arithmetic, draw order or number format
// shows.
TEST(GeneratorGoldens, EveryGeneratorAtThePreviewSize) {
  const struct {
    const char* id;
    std::uint64_t hash;
    int elements;
  } cases[] = {
      {"dot-lattice", 0x874873e5646e9b74ull, 216},
      {"square-mosaic", 0x9dd6f706824cae2aull, 110},
      {"warp-lines", 0xfc5505480385d328ull, 175},
      {"tri-mosaic", 0x7bd5ce177b6bc5b5ull, 111},
      {"honeycomb", 0xc7449da672b892c6ull, 146},
      {"streamfield", 0xad43be1a5eadaa9dull, 262},
      {"drift-particles", 0xf8e5f1a6a041021full, 700},
      {"dash-field", 0xb39a3e8ecfc2e680ull, 1000},
      {"vortex-field", 0xca2238b7164e316dull, 145},
      {"ring-stack", 0x9da87dc9bd5ab273ull, 42},
      {"sunburst-rays", 0xaac0349898527600ull, 36},
      {"spiral-wobble", 0x9c88fa88630ea9faull, 1},
      {"phyllotaxis", 0xf1310d8b196b9964ull, 700},
      {"contour-map", 0x6247ee2c26d6bb59ull, 129},
      {"halftone-field", 0x4723c2915c5f68bull, 871},
      {"warped-grid", 0x2e70f64ec88653e3ull, 38},
      {"iso-blocks", 0xe74482f42c48e7a0ull, 285},
      {"iso-lattice", 0x38e77b3cfe09f2d0ull, 328},
      {"arc-weave", 0xe6d8ce37c32ad4caull, 126},
      {"bias-lines", 0xfdc82ab112471a07ull, 14},
      {"harmonograph", 0x3167b20a86695ac7ull, 1},
      {"scatter-blobs", 0x1cb621eec5b2e9cbull, 117},
      {"packed-circles", 0x23ddc2cc5d9d0e38ull, 400},
      {"symmetry-tile", 0x6bf1ec20d2a82a7ull, 60},
  };
  ASSERT_EQ(std::size(cases), generator_catalogue().size());
  for (const auto& c : cases) {
    const GeneratorResult r = test::golden_run(c.id);
    EXPECT_EQ(test::fnv1a(r.svg), c.hash) << c.id;
    EXPECT_EQ(r.elements, c.elements) << c.id;
  }
}

}  // namespace
}  // namespace svgscene::gen
