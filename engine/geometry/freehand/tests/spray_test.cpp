#include "geometry/freehand/spray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// Hands out the given values in order and counts the draws.
struct Script {
  std::vector<double> values;
  std::size_t next = 0;
  SprayRandom source() {
    return [this] { return values[next++ % values.size()]; };
  }
};

// A seeded source for larger sprays.
SprayRandom lcg(std::uint64_t seed) {
  return [state = seed]() mutable {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
}

TEST(SprayParamsTest, LimitsAndWidthAndFill) {
  SprayParams src;
  src.width = -3;
  src.density = 0;
  src.dot_width = 0.1;
  src.dot_variance = -1;
  src.opacity = 0;
  src.shape = 4;
  SprayParams dst;
  set_spray_params(dst, src, true, true, true, true, true);
  EXPECT_EQ(dst.width, 0);
  EXPECT_EQ(dst.density, 1);
  EXPECT_EQ(dst.dot_width, 0.25);
  EXPECT_EQ(dst.dot_variance, 0);
  EXPECT_EQ(dst.opacity, 1);
  EXPECT_EQ(dst.shape, 0);  // never copied
  src.opacity = 0.01;
  set_spray_params(dst, src, false, false, false, false, true);
  EXPECT_EQ(dst.opacity, 0.05);

  SprayParams p;
  EXPECT_EQ(spray_eff_width(p, 1), 10);
  EXPECT_EQ(spray_eff_width(p, 0), 15);
  EXPECT_EQ(spray_eff_width(p, 3), 30);
  EXPECT_EQ(spray_eff_width(p, 0.5), 10);
  p.width = 4;
  EXPECT_EQ(spray_eff_width(p, 3), 4);

  EXPECT_EQ(spray_fill("none", ""), "#000000");
  EXPECT_EQ(spray_fill("None", "#00f"), "None");
  EXPECT_EQ(spray_fill("", "#00f"), "#00f");
}

TEST(SprayShapeTest, Outlines) {
  EXPECT_EQ(spray_shape_d(SprayShape::square, 0, 0, 1, 0),
            "M0.707,0.707L-0.707,0.707L-0.707,-0.707L0.707,-0.707Z");
  EXPECT_EQ(spray_shape_d(static_cast<SprayShape>(9), 0, 0, 1, 0),
            spray_shape_d(SprayShape::square, 0, 0, 1, 0));
  EXPECT_EQ(spray_shape_d(SprayShape::diamond, 10, 10, 2, 90), "M10,12L8,10L10,8L12,10Z");
  const std::string star = spray_shape_d(SprayShape::star, 0, 0, 1, 0);
  EXPECT_EQ(std::count(star.begin(), star.end(), 'L'), 9);
  EXPECT_EQ(star.rfind("M0,-1L", 0), 0u);
}

TEST(SprayChunkTest, DrawsComeInOrderUnderTheirConditions) {
  SprayParams p;
  p.density = 1;
  p.dot_width = 2;
  p.direction = 0;
  p.spread = 90;

  // No variance, no rotation, no opacity variation: two draws per dot.
  {
    Script s{{0.5, 1.0 - 1e-12}};
    SprayKeys keys;
    std::vector<SprayDot> dots;
    spray_add_chunk_ex(100, 100, 20, p, s.source(), keys, dots);
    EXPECT_EQ(s.next, 2u);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].x, 110);  // straight along +x at the rim
    EXPECT_EQ(dots[0].y, 100);
    EXPECT_EQ(dots[0].radius, 2);
    EXPECT_EQ(dots[0].opacity, 1);
    EXPECT_EQ(keys.list, std::vector<std::string>{"110|100"});
  }
  // Everything on: u1..u5.
  {
    p.dot_variance = 1;
    p.rotate = 1;
    p.shape = 1;
    p.opacity_var = 1;
    p.edge_fade = 1;
    Script s{{0.5, 0.25, 0.5, 0.1234, 0.25}};
    SprayKeys keys;
    std::vector<SprayDot> dots;
    spray_add_chunk_ex(0, 0, 20, p, s.source(), keys, dots);
    EXPECT_EQ(s.next, 5u);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].x, 5);  // R * sqrt(0.25)
    EXPECT_EQ(dots[0].radius, 2);
    EXPECT_DOUBLE_EQ(dots[0].rotation, 44.4);
    EXPECT_EQ(dots[0].opacity, 0.25);  // (1 - 0.5) * (1 + (2 * 0.25 - 1))
    // The same centre again: the attempt ends after u2, adding nothing.
    spray_add_chunk_ex(0, 0, 20, p, s.source(), keys, dots);
    EXPECT_EQ(s.next, 7u);
    EXPECT_EQ(dots.size(), 1u);
  }
  // A random rotation with circles draws nothing for it.
  {
    SprayParams c;
    c.rotate = 1;
    c.shape = 0;
    Script s{{0.1, 0.2}};
    SprayKeys keys;
    std::vector<SprayDot> dots;
    spray_add_chunk_ex(0, 0, 20, c, s.source(), keys, dots);
    EXPECT_EQ(s.next, 2u);
    EXPECT_EQ(dots[0].rotation, 0);
  }
}

TEST(SprayChunkTest, KeysKeepCentresUniqueAcrossChunks) {
  SprayParams p;
  p.density = 200;
  SprayKeys keys;
  std::vector<SprayDot> dots;
  auto random = lcg(7);
  spray_add_chunk_ex(0, 0, 10, p, random, keys, dots);
  const std::size_t first = dots.size();
  spray_add_chunk_ex(0, 0, 10, p, random, keys, dots);
  EXPECT_GE(dots.size(), first);
  EXPECT_EQ(keys.list.size(), dots.size());
  std::set<std::pair<double, double>> centres;
  for (const SprayDot& d : dots) {
    EXPECT_LE(std::hypot(d.x, d.y), 5.8);
    EXPECT_TRUE(centres.insert({d.x, d.y}).second);
  }
  // A caller that empties its list starts afresh: the index follows it.
  keys.list.clear();
  dots.clear();
  spray_add_chunk_ex(0, 0, 10, p, random, keys, dots);
  EXPECT_FALSE(dots.empty());
  EXPECT_EQ(keys.index.size(), keys.list.size());

  // Direction 0 with a 90 degree fan keeps every dot within 45 degrees of +x.
  SprayParams fan;
  fan.density = 100;
  fan.direction = 0;
  fan.spread = 90;
  SprayKeys k2;
  std::vector<SprayDot> d2;
  spray_add_chunk_ex(0, 0, 100, fan, lcg(3), k2, d2);
  for (const SprayDot& d : d2) EXPECT_GE(d.x + 1, std::abs(d.y));

  // No random source: nothing.
  SprayKeys k3;
  std::vector<SprayDot> d3;
  spray_add_chunk_ex(0, 0, 10, p, SprayRandom(), k3, d3);
  EXPECT_TRUE(d3.empty());
  // A source outside [0, 1) is held inside it.
  spray_add_chunk(
      0, 0, 10, 5, 1, 0, [] { return std::nan(""); }, k3, d3);
  ASSERT_EQ(d3.size(), 1u);
  EXPECT_TRUE(std::isfinite(d3[0].x));
}

class SprayCommit : public ::testing::Test {
 protected:
  SprayCommit() : scene(parse("<svg><g id=\"layer\"/></svg>")) {
    layer = scene.root().children[0].children[0].nid;
  }
  const Node& group(std::uint64_t nid) { return *scene.find(nid); }

  Scene scene;
  std::uint64_t layer = 0;
  int ids = 0;
  std::function<std::string()> make_id = [this] { return "s" + std::to_string(++ids); };
  std::vector<SprayDot> dots{{10, 20, 1.5, 0, 1}, {0, 0, 1, 0, 0.5}, {5, 5, 1, 0, 1}};
};

TEST_F(SprayCommit, ByOpacityBucketsDotsInOneStep) {
  const SprayResult r = spray_commit_ex(scene, layer, 99, dots, "#f00", 0.5, SprayShape::circle,
                                        make_id, SprayEmit::by_opacity);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Spray");
  EXPECT_EQ(scene.history.steps.size(), 1u);
  EXPECT_EQ(serialize(group(r.nid)),
            "<g id=\"s1\" fill=\"#f00\" stroke=\"none\" style=\"pointer-events:inherit\">"
            "<path d=\"M11.5,20A1.5,1.5 0 0 1 8.5,20A1.5,1.5 0 0 1 11.5,20Z"
            "M6,5A1,1 0 0 1 4,5A1,1 0 0 1 6,5Z\" opacity=\"0.5\"/>"
            "<path d=\"M1,0A1,1 0 0 1 -1,0A1,1 0 0 1 1,0Z\" opacity=\"0.5\" "
            "fill-opacity=\"0.5\"/></g>");
  scene.undo();
  EXPECT_TRUE(scene.root().children[0].children[0].children.empty());
}

TEST_F(SprayCommit, PerDotAndOtherEmits) {
  SprayResult r = spray_commit(scene, layer, 0, dots, "#000", 0.5, make_id);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(serialize(group(r.nid)),
            "<g id=\"s1\" fill=\"#000\" stroke=\"none\" style=\"pointer-events:inherit\" "
            "fill-opacity=\"0.5\"><circle cx=\"10\" cy=\"20\" r=\"1.5\"/>"
            "<circle cx=\"0\" cy=\"0\" r=\"1\" fill-opacity=\"0.5\"/>"
            "<circle cx=\"5\" cy=\"5\" r=\"1\"/></g>");
  r = spray_commit_ex(scene, layer, 0, {dots[0]}, "#000", 0.5, SprayShape::square, make_id,
                      static_cast<SprayEmit>(2));
  ASSERT_TRUE(r.ok);
  const std::string text = serialize(group(r.nid));
  EXPECT_EQ(text.find("opacity"), std::string::npos);
  EXPECT_NE(text.find("<path d=\"M11.061,21.061L"), std::string::npos);
}

TEST_F(SprayCommit, RefusalsLeaveNoStep) {
  EXPECT_FALSE(spray_commit(scene, layer, 0, {}, "#000", 1, make_id).ok);
  EXPECT_EQ(ids, 0);
  EXPECT_FALSE(spray_commit(scene, layer, 0, dots, "#000", 1, nullptr).ok);
  // A parent that is gone: rolled back, not reported as drawn.
  const SprayResult gone = spray_commit(scene, 987654, 0, dots, "#000", 1, make_id);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.nid, 0u);
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_EQ(serialize(scene.root()), "<svg><g id=\"layer\"/></svg>");
}

}  // namespace
}  // namespace svgscene
