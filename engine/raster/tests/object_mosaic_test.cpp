#include "raster/object_mosaic.h"

#include <gtest/gtest.h>

#include <string>

#include "raster/image_sampling.h"
#include "raster/tests/test_images.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

using rastertest::Rgba;

// 4 × 2 pixels: red, green, blue, half-transparent white on the top row; the bottom row
// fully transparent except a red pixel at the left.
std::string grid_url() {
  return rastertest::data_url(rastertest::png_bytes(4, 2, [](int x, int y) {
    if (y == 1) return x == 0 ? Rgba{255, 0, 0, 255} : Rgba{80, 80, 80, 0};
    static const Rgba top[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    return top[x];
  }));
}

class Mosaic : public ::testing::Test {
 protected:
  void SetUp() override { clear_image_bitmaps(); }
  void TearDown() override { clear_image_bitmaps(); }

  void load(const std::string& image_attrs, const std::string& outer = "") {
    scene_ = std::make_unique<Scene>(parse("<svg><path id=\"p\" d=\"M0 0\"/><g id=\"layer\"" +
                                           outer + "><image id=\"im\" " + image_attrs + " href=\"" +
                                           grid_url() + "\"/></g></svg>"));
  }
  std::uint64_t nid(const char* id) { return find_element_by_id(scene_->root(), id)->nid; }
  IdSource ids() {
    return [] { return std::string("mosaic1"); };
  }

  std::unique_ptr<Scene> scene_;
};

TEST_F(Mosaic, TilesTakeTheAverageColourAndTransparencyMakesNoTile) {
  load("x=\"10\" y=\"20\" width=\"40\" height=\"20\"");
  MosaicParams p;
  p.tiles_wide = 4;
  p.tiles_high = 2;
  const auto colors = mosaic_tile_colors(*scene_, nid("im"), p, false);
  ASSERT_TRUE(colors);
  const std::vector<std::string> want = {"#ff0000", "#00ff00", "#0000ff", "#ffffff",
                                         "#ff0000", "",        "",        ""};
  EXPECT_EQ(*colors, want);
  const auto grey = mosaic_tile_colors(*scene_, nid("im"), p, true);
  ASSERT_TRUE(grey);
  EXPECT_EQ((*grey)[0], "#363636");  // 0.2126 × 255 = 54.2

  const MosaicResult r = make_object_mosaic(*scene_, {nid("p"), nid("im")}, p, false, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.tile_count, 5);
  EXPECT_EQ(r.created.size(), 6u);
  EXPECT_FALSE(r.raster_deleted);
  const Node* layer = find_element_by_id(scene_->root(), "layer");
  ASSERT_EQ(layer->children.size(), 2u);
  EXPECT_EQ(layer->children[0].nid, r.group);  // beneath the image
  EXPECT_EQ(layer->children[1].nid, nid("im"));
  const std::string g = serialize(layer->children[0]);
  EXPECT_EQ(g.substr(0, 17), "<g id=\"mosaic1\"><");
  EXPECT_NE(g.find("<rect x=\"10\" y=\"20\" width=\"10\" height=\"10\" fill=\"#ff0000\" "
                   "stroke=\"none\"/>"),
            std::string::npos);
  EXPECT_NE(g.find("<rect x=\"10\" y=\"30\" width=\"10\" height=\"10\" fill=\"#ff0000\""),
            std::string::npos);
  EXPECT_EQ(scene_->selection, std::vector<std::uint64_t>{r.group});
}

TEST_F(Mosaic, DeletingTheRasterTakesItsPlaceAndUndoesInOneStep) {
  load("width=\"40\" height=\"20\" transform=\"rotate(90)\"", " transform=\"scale(2)\"");
  const std::string before = serialize(scene_->root());
  const auto target = mosaic_target(*scene_, {nid("im")});
  ASSERT_TRUE(target);
  EXPECT_NEAR(target->width, 40, 1e-9);  // the rotated box, scaled by the layer
  EXPECT_NEAR(target->height, 80, 1e-9);
  MosaicParams p;
  p.tiles_wide = 2;
  p.tiles_high = 1;
  p.delete_raster = true;
  const std::uint64_t im = nid("im");
  const MosaicResult r = make_object_mosaic(*scene_, {im}, p, false, IdSource{});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.raster_deleted);
  EXPECT_EQ(scene_->find(im), nullptr);
  const Node* layer = find_element_by_id(scene_->root(), "layer");
  ASSERT_EQ(layer->children.size(), 1u);
  EXPECT_EQ(serialize(layer->children[0]).substr(0, 29), "<g transform=\"rotate(90)\"><re");
  scene_->undo();
  EXPECT_EQ(serialize(scene_->root()), before);
}

TEST_F(Mosaic, NothingHappensWhenNoTileCanBeMade) {
  struct Case {
    const char* attrs;
    MosaicParams params;
  } cases[] = {
      {"width=\"40\" height=\"20\"", {4, 2, 30, 0, false}},  // spacing leaves no room
      {"width=\"40\"", {1, 1, 0, 0, false}},                 // no height: not eligible
  };
  for (const Case& c : cases) {
    load(c.attrs);
    const std::string before = serialize(scene_->root());
    const MosaicResult r = make_object_mosaic(*scene_, {nid("im")}, c.params, false, ids());
    EXPECT_FALSE(r.ok) << c.attrs;
    EXPECT_EQ(serialize(scene_->root()), before);
  }
  // Tiles only over the band that meet leaves empty, and over transparency: no colour at all.
  load("width=\"40\" height=\"40\" preserveAspectRatio=\"xMinYMin meet\"");
  const std::uint64_t im = nid("im");
  std::vector<std::string> colors(4);
  EXPECT_FALSE(object_mosaic(*scene_, im, {2, 2, 0, 0, false}, colors, ids()).ok);
  EXPECT_FALSE(object_mosaic(*scene_, im, {2, 2, 0, 0, false}, {"#000000"}, ids()).ok);
  const auto sampled = mosaic_tile_colors(*scene_, im, {2, 2, 0, 0, false}, false);
  ASSERT_TRUE(sampled);
  EXPECT_EQ((*sampled)[2], "");  // lower half: below the pixels
  EXPECT_EQ((*sampled)[3], "");
  Scene broken(parse("<svg><image id=\"im\" width=\"4\" height=\"4\" href=\"nope.png\"/></svg>"));
  EXPECT_FALSE(make_object_mosaic(broken, {find_element_by_id(broken.root(), "im")->nid},
                                  MosaicParams{}, false, ids())
                   .ok);
}

TEST(MosaicBounds, EligibilityAndClamping) {
  Scene scene(
      parse("<svg><image id=\"a\" href=\"x.png\" width=\"0\" height=\"5\"/>"
            "<image id=\"b\" width=\"5\" height=\"5\"/>"
            "<image id=\"c\" href=\"x.png\" width=\"5\" height=\"5\" x=\"1e400\"/>"
            "<image id=\"d\" href=\"x.png\" width=\"5\" height=\"5\"/>"
            "<rect id=\"e\" href=\"x.png\" width=\"5\" height=\"5\"/></svg>"));
  auto nid = [&](const char* id) { return find_element_by_id(scene.root(), id)->nid; };
  EXPECT_FALSE(mosaic_eligible(scene, nid("a")));
  EXPECT_FALSE(mosaic_eligible(scene, nid("b")));
  EXPECT_FALSE(mosaic_eligible(scene, nid("c")));
  EXPECT_TRUE(mosaic_eligible(scene, nid("d")));
  EXPECT_FALSE(mosaic_eligible(scene, nid("e")));
  EXPECT_FALSE(mosaic_eligible(scene, 987654));
  const auto t = mosaic_target(scene, {nid("e"), nid("a"), nid("d")});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->nid, nid("d"));
  // 0 and 250 tiles count as 1 and 100: the colour list must match the clamped grid.
  EXPECT_FALSE(
      object_mosaic(scene, nid("d"), {0, 250, 0, 0, false}, std::vector<std::string>(1), {}).ok);
  EXPECT_FALSE(
      object_mosaic(scene, nid("d"), {0, 250, 0, 0, false}, std::vector<std::string>(100), {})
          .ok);  // right size, but every entry empty
  std::vector<std::string> hundred(100, "#123456");
  const MosaicResult r = object_mosaic(scene, nid("d"), {0, 250, 0, 0, false}, hundred, {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.tile_count, 100);
}

}  // namespace
}  // namespace svgscene
