#include "geometry/freehand/brush_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "geometry/polyline_sampler.h"

namespace svgscene {
namespace {

PolylineSampler line(double length) { return PolylineSampler({{0, 0}, {length, 0}}); }

// The x of each stamp's leading translate.
std::vector<double> stamp_xs(const std::vector<BrushPlacement>& ps) {
  std::vector<double> xs;
  for (const BrushPlacement& p : ps) xs.push_back(std::stod(p.transform.substr(10)));
  return xs;
}

BrushDef plain(double spacing) {
  BrushDef d;
  d.markup = "<path d=\"M0 0h10\"/>";
  d.spacing = spacing;
  d.follow = false;
  return d;
}

TEST(BrushNames, TablesAndFallbacks) {
  EXPECT_EQ(brush_space_name(BrushSpace::fit_rand), "fit-rand");
  EXPECT_EQ(brush_space_name(static_cast<BrushSpace>(9)), "fixed");
  EXPECT_EQ(brush_space_from_name("Fit"), BrushSpace::fixed);
  EXPECT_EQ(brush_space_from_name("scale-rand"), BrushSpace::scale_rand);
  EXPECT_EQ(brush_rot_from_name("step"), BrushRot::rotate);
  EXPECT_EQ(brush_rot_from_name("vibrate"), BrushRot::vibra);
  EXPECT_EQ(brush_cycle_from_name("cycle"), BrushCycle::cycle);
  EXPECT_EQ(brush_cycle_name(static_cast<BrushCycle>(-1)), "all");
  BrushDef d;
  d.markup = "m";
  EXPECT_EQ(brush_artworks(d), std::vector<std::string>{"m"});
  d.markups = {"", "a", "", "b"};
  EXPECT_EQ(brush_artworks(d), (std::vector<std::string>{"a", "b"}));
}

TEST(BrushVelocityTest, Sample) {
  BrushVelocity v{{0, 0.5, 1}, {0.2, 1.4, 0.6}};
  EXPECT_EQ(v.sample(-1), 0.2);
  EXPECT_EQ(v.sample(2), 0.6);
  EXPECT_DOUBLE_EQ(v.sample(0.25), 0.8);
  EXPECT_EQ(v.sample(0.5), 1);  // clamped inside
  EXPECT_EQ(BrushVelocity({{0}, {1}}).sample(0.5), 0);
}

TEST(BrushPlacementTest, SpacingTypes) {
  const BrushBBox box{0, 0, 40, 10};
  struct Case {
    const char* name;
    double length;
    BrushSpace space;
    double spacing;
    int count;
    std::vector<double> xs;
  } cases[] = {
      {"fixed 10 on 30", 30, BrushSpace::fixed, 10, 0, {0, 10, 20, 30}},
      {"fixed 10 on 29.9", 29.9, BrushSpace::fixed, 10, 0, {0, 10, 20}},
      {"from the box", 120, BrushSpace::fixed, 0, 0, {0, 50, 100}},
      {"tiny step", 1, BrushSpace::fixed, 0.2, 0, {0, 0.5, 1}},
      {"count 0", 50, BrushSpace::count, 10, 0, {0}},
      {"count 2", 50, BrushSpace::count, 10, 2, {0, 50}},
      {"fit", 100, BrushSpace::fit, 30, 0, {0, 33.333, 66.667, 100}},
  };
  for (const Case& c : cases) {
    BrushDef d = plain(c.spacing);
    d.space_type = c.space;
    d.count = c.count;
    const auto ps = brush_stamp_placements(line(c.length), box, d, nullptr);
    const auto xs = stamp_xs(ps);
    ASSERT_EQ(xs.size(), c.xs.size()) << c.name;
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << c.name;
    for (const BrushPlacement& p : ps) {
      EXPECT_EQ(p.opacity, 1) << c.name;
      EXPECT_EQ(p.art, -1) << c.name;
      EXPECT_EQ(p.transform.find("rotate"), std::string::npos) << c.name;
    }
  }
  BrushDef s = plain(30);
  s.space_type = BrushSpace::scale;
  const auto ps = brush_stamp_placements(line(100), box, s, nullptr);
  ASSERT_EQ(ps.size(), 4u);
  EXPECT_NE(ps[0].transform.find(" scale(1.111) "), std::string::npos) << ps[0].transform;
  EXPECT_EQ(ps[0].transform, "translate(0,0) scale(1.111) translate(-20,-5)");
}

TEST(BrushPlacementTest, NothingToPlace) {
  const BrushDef d = plain(10);
  for (double len :
       {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(brush_stamp_placements(line(len), {0, 0, 10, 10}, d, nullptr).empty());
  }
  EXPECT_TRUE(brush_stamp_placements(line(100), {5, 5, 0, 0}, d, nullptr).empty());
}

TEST(BrushPlacementTest, StampCountsAreBounded) {
  const BrushBBox box{0, 0, 1, 1};
  BrushDef fit = plain(0.5);
  fit.space_type = BrushSpace::fit;
  auto ps = brush_stamp_placements(line(1e9), box, fit, nullptr);
  ASSERT_EQ(ps.size(), 100001u);
  EXPECT_EQ(ps.back().transform.rfind("translate(1000000000,0)", 0), 0u);

  // Fixed and count are held to the velocity cap too, whatever the stored data says.
  // (A small cap keeps this quick; the benchmark runs the real one.)
  EXPECT_EQ(kMaxBrushStamps, 500000u);
  constexpr std::size_t cap = 1000;
  BrushDef fixed = plain(0.5);
  EXPECT_EQ(brush_stamp_placements(line(1e9), box, fixed, nullptr, cap).size(), cap);
  BrushDef count = plain(1);
  count.space_type = BrushSpace::count;
  count.count = 2147483647;
  ps = brush_stamp_placements(line(10), box, count, nullptr, cap);
  EXPECT_EQ(ps.size(), cap);
  EXPECT_EQ(ps.back().transform.rfind("translate(10,0)", 0), 0u);

  BrushDef vel = plain(0.5);
  vel.spacing_velocity = -100;  // steps never grow past the 0.5 floor
  const BrushVelocity v{{0, 1}, {1, 1}};
  EXPECT_EQ(brush_stamp_placements(line(1e9), box, vel, &v, cap).size(), cap);
}

TEST(BrushPlacementTest, TransformsFadesAndPivot) {
  BrushDef d = plain(10);
  d.rot_center_x = 0;
  d.rot_center_y = 0;
  d.fade_start = 0;
  d.fade_end = 1;
  const auto ps = brush_stamp_placements(line(20), {0, 0, 20, 10}, d, nullptr);
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(ps[0].transform, "translate(0,0) scale(0.05) translate(0,-10)");
  EXPECT_EQ(ps[0].opacity, 0);
  EXPECT_EQ(ps[1].transform, "translate(10,0) scale(0.5) translate(0,-10)");
  EXPECT_EQ(ps[1].opacity, 0.5);
  EXPECT_EQ(ps[2].transform, "translate(20,0) translate(0,-10)");
  EXPECT_EQ(ps[2].opacity, 1);

  // Following a vertical spine, with a step rotation on top.
  BrushDef f = plain(10);
  f.follow = true;
  f.rot_style = BrushRot::rotate;
  f.rot_step = 5;
  const PolylineSampler up({{0, 0}, {0, 20}});
  const auto fs = brush_stamp_placements(up, {0, 0, 10, 10}, f, nullptr);
  ASSERT_EQ(fs.size(), 3u);
  EXPECT_EQ(fs[0].transform, "translate(0,0) rotate(90) translate(-5,-5)");
  EXPECT_EQ(fs[2].transform, "translate(0,20) rotate(100) translate(-5,-5)");
}

TEST(BrushPlacementTest, SeededDrawsAreRepeatableAndOrdered) {
  BrushDef d = plain(10);
  d.markups = {"<a/>", "<b/>", "<c/>"};
  d.space_type = BrushSpace::fit_rand;
  d.offset_jitter = 3;
  d.rot_style = BrushRot::vibra;
  d.rot_jitter = 20;
  d.scale_jitter = 30;
  d.opacity_jitter = 40;
  d.cycle = BrushCycle::random;
  const auto a = brush_stamp_placements(line(100), {0, 0, 10, 10}, d, nullptr);
  const auto b = brush_stamp_placements(line(100), {0, 0, 10, 10}, d, nullptr);
  ASSERT_EQ(a.size(), 11u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].transform, b[i].transform);
    EXPECT_EQ(a[i].opacity, b[i].opacity);
    EXPECT_EQ(a[i].art, b[i].art);
    EXPECT_GE(a[i].art, 0);
    EXPECT_LE(a[i].art, 2);
  }
  // The seed 0 is the fixed seed 0x9E3779B9.
  BrushDef seeded = d;
  seeded.seed = 0x9E3779B9u;
  EXPECT_EQ(brush_stamp_placements(line(100), {0, 0, 10, 10}, seeded, nullptr)[3].transform,
            a[3].transform);
  seeded.seed = 5;
  EXPECT_NE(brush_stamp_placements(line(100), {0, 0, 10, 10}, seeded, nullptr)[3].transform,
            a[3].transform);

  // First draw of fit-rand with the default seed: the first gap's share of the line.
  std::uint32_t x = 0x9E3779B9u;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x / 4294967296.0;
  };
  std::vector<double> r;
  double sum = 0;
  for (int i = 0; i < 10; ++i) sum += r.emplace_back(next() + 0.5);
  BrushDef only_fit = plain(10);
  only_fit.space_type = BrushSpace::fit_rand;
  const auto g = brush_stamp_placements(line(100), {0, 0, 10, 10}, only_fit, nullptr);
  EXPECT_NEAR(stamp_xs(g)[1], std::floor(r[0] * 100 / sum * 1000 + 0.5) / 1000, 1e-9);
  // Then per stamp: offset, vibra, scale, opacity, cycle. With only the opacity jitter the
  // eleventh draw is the first stamp's.
  BrushDef jitter = only_fit;
  jitter.opacity_jitter = 50;
  const double s = 2 * next() - 1;
  const auto j = brush_stamp_placements(line(100), {0, 0, 10, 10}, jitter, nullptr);
  EXPECT_DOUBLE_EQ(j[0].opacity, std::floor(std::clamp(1 + s * 0.5, 0.0, 1.0) * 1000 + 0.5) / 1000);

  BrushDef cyc = plain(10);
  cyc.markups = {"a", "b", "c"};
  cyc.cycle = BrushCycle::cycle;
  const auto cs = brush_stamp_placements(line(40), {0, 0, 1, 1}, cyc, nullptr);
  ASSERT_EQ(cs.size(), 5u);
  EXPECT_EQ(cs[3].art, 0);
  EXPECT_EQ(cs[4].art, 1);
}

}  // namespace
}  // namespace svgscene
