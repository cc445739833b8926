#include "trace/layer_trace.h"

#include <gtest/gtest.h>

#include <string>

#include "trace/contour_walk.h"

namespace svgtrace {
namespace {

struct Walked {
  std::vector<IntPoint> points;
  std::int64_t area;
};

std::vector<std::uint8_t> mask_of(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> mask;
  for (const std::string& row : rows)
    for (char c : row) mask.push_back(c == '#');
  return mask;
}

std::vector<Walked> walk(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> mask = mask_of(rows);
  std::vector<Walked> out;
  walk_contours(mask.data(), rows[0].size(), rows.size(),
                [&](std::vector<IntPoint>& p, std::int64_t area, std::size_t) {
                  out.push_back({p, area});
                });
  return out;
}

TEST(ContourWalk, SinglePixel) {
  std::vector<Walked> c = walk({"...", ".#.", "..."});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].points, (std::vector<IntPoint>{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
  EXPECT_EQ(c[0].area, 2);
}

TEST(ContourWalk, DiagonalNeighboursStayApart) {
  for (auto rows : {std::vector<std::string>{"#.", ".#"}, std::vector<std::string>{".#", "#."}}) {
    std::vector<Walked> c = walk(rows);
    ASSERT_EQ(c.size(), 2u);
    for (const Walked& w : c) {
      EXPECT_EQ(w.points.size(), 4u);
      EXPECT_EQ(w.area, 2);
    }
    std::vector<std::uint8_t> mask = mask_of(rows);
    std::vector<std::uint32_t> region;
    std::vector<std::uint64_t> counts;
    label_regions(mask.data(), 2, 2, region, counts);
    EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 1}));
  }
}

TEST(ContourWalk, RingHasAnOuterBoundaryAndAHole) {
  std::vector<Walked> c = walk({"###", "#.#", "###"});
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].points, (std::vector<IntPoint>{{0, 0}, {3, 0}, {3, 3}, {0, 3}}));
  EXPECT_EQ(c[0].area, 18);
  EXPECT_EQ(c[1].points.size(), 4u);
  EXPECT_EQ(c[1].area, -2);
}

TEST(ContourWalk, DeepSpiralNeedsNoRecursion) {
  // One region that snakes through a 448 x 448 image, over 100,000 pixels long.
  const int n = 448;
  std::vector<std::uint8_t> mask(n * n, 0);
  for (int y = 0; y < n; y += 2) {
    for (int x = 0; x < n; ++x) mask[y * n + x] = 1;
    if (y + 1 < n) mask[(y + 1) * n + ((y / 2) % 2 ? 0 : n - 1)] = 1;
  }
  std::vector<std::uint32_t> region;
  std::vector<std::uint64_t> counts;
  label_regions(mask.data(), n, n, region, counts);
  ASSERT_EQ(counts.size(), 1u);
  int contours = 0;
  walk_contours(mask.data(), n, n, [&](std::vector<IntPoint>&, std::int64_t area, std::size_t) {
    ++contours;
    EXPECT_EQ(area, 2 * std::int64_t(counts[0]));
  });
  EXPECT_EQ(contours, 1);
}

struct LayerFixture {
  QuantizedImage image;
  TraceParams params;
  TraceContext context;

  LayerFixture(const std::vector<std::string>& rows, std::uint32_t noise) {
    // Digits are labels, '.' no label.
    for (const std::string& row : rows)
      for (char c : row) image.labels.push_back(c == '.' ? kNoLabel : std::uint16_t(c - '0'));
    image.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    params.noise = noise;
    context.width = rows[0].size();
    context.height = rows.size();
    context.image = &image;
    context.params = &params;
    context.ranks = {0, 1, 2};
    context.fit = FitParams{0.925, 1.0, 63.75, 0};
  }
  LayerResult trace(std::uint64_t rank, std::uint64_t label) {
    LayerResult r;
    trace_layer(r, context, rank, label);
    return r;
  }
};

TEST(LayerTrace, HolesFollowTheNoiseSetting) {
  for (std::uint32_t noise : {0u, 1u, 2u}) {
    LayerFixture f({"000", "010", "000"}, noise);
    LayerResult r = f.trace(0, 0);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 1u);
    EXPECT_EQ(r.shapes[0].pixel_count, 8u);
    EXPECT_EQ(r.shapes[0].color, (Rgb{10, 20, 30}));
    EXPECT_EQ(r.shapes[0].paths.size(), noise <= 1 ? 2u : 1u) << noise;
  }
}

TEST(LayerTrace, OverlappingCoversTheLayersAbove) {
  LayerFixture f({"0011", "0022", "..22"}, 0);
  EXPECT_EQ(f.trace(0, 0).shapes.at(0).pixel_count, 4u);
  f.params.overlapping = 1;
  LayerResult r = f.trace(0, 0);
  ASSERT_EQ(r.shapes.size(), 1u);
  EXPECT_EQ(r.shapes[0].pixel_count, 10u);  // every labelled pixel, never the unlabelled ones
  EXPECT_EQ(f.trace(1, 1).shapes.at(0).pixel_count, 6u);
}

TEST(LayerTrace, AnchorBudgetAllowsTheExactTotal) {
  // Three separate single pixels: four anchors each.
  LayerFixture f({"0.0.0"}, 0);
  f.context.anchor_limit = 12;
  LayerResult r = f.trace(0, 0);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.shapes.size(), 3u);
  EXPECT_EQ(f.context.anchors.load(), 12u);
  f.context.anchors = 0;
  f.context.anchor_limit = 11;
  r = f.trace(0, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.shapes.empty());
}

}  // namespace
}  // namespace svgtrace
