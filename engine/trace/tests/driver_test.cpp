#include "trace/driver.h"

#include <gtest/gtest.h>

#include "test_bitmaps.h"

namespace svgtrace {
namespace {

using tracetest::Bitmap;

TraceResult run(const Bitmap& b, const TraceParams& p, std::uint64_t budget = kNoBudget,
                DriverLimits limits = {}) {
  TraceResult r;
  trace_bitmap(r, b.data(), b.rgba.size(), b.width, b.height, p, budget, limits);
  return r;
}

TraceParams colour(std::uint32_t colors, std::uint32_t noise = 0) {
  TraceParams p;
  p.mode = 2;
  p.colors = colors;
  p.noise = noise;
  return p;
}

// A photo-like bitmap: smooth gradients with a few blobs, enough to give many layers.
Bitmap photo(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r = (x * 255) / w, g = (y * 255) / h, bl = ((x + y) * 5) % 256;
      if ((x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < w * h / 16) r = 255 - r, bl = 40;
      b.set(x, y,
            (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(bl) << 8) | 0xFF);
    }
  return b;
}

bool same_shapes(const TraceResult& a, const TraceResult& b) {
  if (a.ok != b.ok || a.shapes.size() != b.shapes.size() || a.colors != b.colors) return false;
  for (std::size_t i = 0; i < a.shapes.size(); ++i) {
    const TracedShape &s = a.shapes[i], &t = b.shapes[i];
    if (s.color != t.color || s.pixel_count != t.pixel_count || s.paths.size() != t.paths.size())
      return false;
    for (std::size_t k = 0; k < s.paths.size(); ++k) {
      const auto &m = s.paths[k].nodes, &n = t.paths[k].nodes;
      if (m.size() != n.size()) return false;
      for (std::size_t j = 0; j < m.size(); ++j)
        if (m[j].anchor.x != n[j].anchor.x || m[j].anchor.y != n[j].anchor.y ||
            m[j].in.x != n[j].in.x || m[j].in.y != n[j].in.y || m[j].out.x != n[j].out.x ||
            m[j].out.y != n[j].out.y)
          return false;
    }
  }
  return true;
}

TEST(Driver, BadSizesAndTransparencyGiveAnEmptySuccess) {
  Bitmap b(4, 4, 0x000000FF);
  TraceResult r;
  trace_bitmap(r, b.data(), b.rgba.size() - 1, 4, 4, TraceParams{}, kNoBudget);
  EXPECT_TRUE(r.ok && r.shapes.empty() && r.colors.empty());
  trace_bitmap(r, b.data(), 0, 0, 4, TraceParams{}, kNoBudget);
  EXPECT_TRUE(r.ok && r.shapes.empty());
  r = run(Bitmap(4, 4, 0x12345600), colour(4));
  EXPECT_TRUE(r.ok && r.shapes.empty() && r.colors.empty());
}

TEST(Driver, BlackAndWhiteDrawsTheLargerColourFirst) {
  Bitmap b(6, 6);
  b.rect(1, 1, 3, 3, 0x000000FF);
  TraceParams p;  // black and white, noise 25 leaves the 4-pixel square alone (no white around)
  p.noise = 0;
  TraceResult r = run(b, p);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.shapes.size(), 2u);
  EXPECT_EQ(r.shapes[0].color, (Rgb{255, 255, 255}));
  EXPECT_EQ(r.shapes[0].paths.size(), 2u);  // the white field with the black square as its hole
  EXPECT_EQ(r.shapes[1].color, (Rgb{0, 0, 0}));
  EXPECT_EQ(r.colors, (std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}}));
}

TEST(Driver, IgnoreWhiteSkipsNearWhiteLayersButKeepsTheirRank) {
  Bitmap b(8, 8, 0xF5F6F7FF);
  b.rect(2, 2, 4, 4, 0x000000FF);
  TraceParams p;
  p.ignore_white = 1;
  p.noise = 0;
  TraceResult r = run(b, p);
  ASSERT_EQ(r.shapes.size(), 1u);
  EXPECT_EQ(r.shapes[0].color, (Rgb{0, 0, 0}));
  EXPECT_TRUE(run(Bitmap(3, 3, 0xF5F5F5FF), p).shapes.empty());
}

TEST(Driver, EqualCountsPutTheLowerLabelFirst) {
  Bitmap b(4, 2, 0xFF0000FF);
  b.rect(0, 0, 2, 2, 0x0000FFFF);
  TraceResult r = run(b, colour(2));
  ASSERT_EQ(r.shapes.size(), 2u);
  EXPECT_EQ(r.shapes[0].color, (Rgb{0, 0, 255}));
  EXPECT_EQ(r.shapes[1].color, (Rgb{255, 0, 0}));
}

TEST(Driver, OutputDoesNotDependOnTheWorkers) {
  Bitmap b = photo(32, 24);
  for (TraceParams p : {colour(16, 4), colour(64, 0)}) {
    p.overlapping = 1;
    TraceResult one = run(b, p, kNoBudget, {.workers = 1});
    ASSERT_GT(one.shapes.size(), 8u);
    for (std::uint32_t workers : {3u, 16u})
      EXPECT_TRUE(same_shapes(one, run(b, p, kNoBudget, {.workers = workers}))) << workers;
    // Workers the system refuses leave their share to the calling thread, unchanged.
    for (std::uint32_t startable : {0u, 1u})
      EXPECT_TRUE(
          same_shapes(one, run(b, p, kNoBudget, {.workers = 4, .startable_threads = startable})));
    // A memory budget too small for two workers traces on the calling thread, unchanged.
    EXPECT_TRUE(same_shapes(one, run(b, p, kNoBudget, {.memory_budget = 1, .workers = 8})));
  }
}

TEST(Driver, BudgetExceededAnywhereFailsTheWholeTrace) {
  Bitmap b = photo(32, 24);
  TraceParams p = colour(8, 0);
  TraceResult full = run(b, p);
  std::uint64_t anchors = 0;
  for (const TracedShape& s : full.shapes)
    for (const TracePath& path : s.paths) anchors += path.nodes.size();
  for (std::uint32_t workers : {1u, 4u}) {
    EXPECT_TRUE(run(b, p, anchors, {.workers = workers}).ok);
    TraceResult over = run(b, p, anchors - 1, {.workers = workers});
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error.budget, anchors - 1);
    EXPECT_TRUE(over.shapes.empty());
  }
}

TEST(Driver, WorkersAreCappedByMemory) {
  const std::uint64_t budget = std::uint64_t{2} << 30;
  EXPECT_EQ(worker_count(16, 3, 1000, budget), 3u);
  EXPECT_EQ(worker_count(16, 64, 1000, budget), 16u);
  EXPECT_EQ(worker_count(0, 64, 1000, budget), 1u);
  EXPECT_EQ(worker_count(16, 64, 100'000'000, budget), 3u);        // 6 bytes a pixel
  EXPECT_EQ(worker_count(16, 64, 10'000'000'000ull, budget), 1u);  // never below one
  EXPECT_GE(processors_online(), 1u);
}

TEST(Driver, FitParamsFollowTheSettings) {
  TraceParams p;
  p.paths = 0, p.corners = 0;
  FitParams f = fit_params_for(p);
  EXPECT_DOUBLE_EQ(f.simplify_tolerance, 1.3);
  EXPECT_DOUBLE_EQ(f.fit_tolerance, 1.8);
  EXPECT_DOUBLE_EQ(f.corner_angle, 150);
  p.paths = 100, p.corners = 100;
  f = fit_params_for(p);
  EXPECT_DOUBLE_EQ(f.simplify_tolerance, 0.55);
  EXPECT_DOUBLE_EQ(f.fit_tolerance, 0.2);
  EXPECT_DOUBLE_EQ(f.corner_angle, 35);
}

}  // namespace
}  // namespace svgtrace
