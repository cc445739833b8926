#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"
#include "raster/image_sampling.h"
#include "raster/tests/test_images.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

// A 2 × 1 picture: red then blue.
std::string two_pixel_png_url() {
  return rastertest::data_url(rastertest::png_bytes(2, 1, [](int x, int) {
    return x == 0 ? rastertest::Rgba{255, 0, 0, 255} : rastertest::Rgba{0, 0, 255, 255};
  }));
}

class ModelImages : public ::testing::Test {
 protected:
  void SetUp() override {
    svgscene::clear_image_bitmaps();
    ASSERT_TRUE(
        model.loadMasterSVG(svg("<g><title>L</title><rect id='r' width='5' height='5'/>"
                                "<image id='im' x='0' y='0' width='20' height='10' href='" +
                                two_pixel_png_url() + "'/></g>")));
    model.masterSeedUnmarkedNids();
  }
  void TearDown() override { svgscene::clear_image_bitmaps(); }
  std::string mark(const char* id) { return by_id(model, id)->attr("data-fnwa-nid"); }
  FNWASkiaModel model;
};

TEST_F(ModelImages, MosaicTargetAndMosaic) {
  EXPECT_FALSE(model.masterMosaicTarget({mark("r")}).has_value());
  const auto target = model.masterMosaicTarget({mark("r"), mark("im")});
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ((*target)["width"], 20.0);
  EXPECT_EQ((*target)["height"], 10.0);

  const std::vector<std::string> out =
      model.masterObjectMosaic({mark("im")}, 2, 0, 0, 0, false, true);
  ASSERT_EQ(out.size(), 1u);
  const svgscene::Node* g = test::by_id(model, "im");
  EXPECT_EQ(g, nullptr);  // deleted
  const auto& sel = model.master()->selection;
  ASSERT_EQ(sel.size(), 1u);
  const svgscene::Node* group = model.master()->find(sel[0]);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->attr("data-fnwa-nid"), out[0]);
  EXPECT_FALSE(group->attr("id").empty());
  ASSERT_EQ(group->children.size(), 2u);
  EXPECT_EQ(group->children[0].attr("fill"), "#ff0000");
  EXPECT_EQ(group->children[1].attr("fill"), "#0000ff");
  EXPECT_TRUE(model.masterObjectMosaic({mark("r")}, 2, 2, 0, 0, false, false).empty());
}

TEST_F(ModelImages, TraceWithTheClusterEngineAndPresets) {
  const std::vector<std::string> out = model.masterTraceSelectedImage(
      {mark("r"), mark("im")}, 0, 16, 8, 0, 1, 1, 1, 6, 4, 60, nlohmann::json::object());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(by_id(model, "im"), nullptr);
  // The script engine without its resource folder does not trace.
  EXPECT_TRUE(
      model.masterTraceSelectedImage({mark("r")}, 0, 16, 8, 0, 1, 1, 0, 6, 4, 60, {}).empty());
  const nlohmann::json presets = FNWASkiaModel::imageTracePresets();
  ASSERT_EQ(presets.size(), 12u);
  EXPECT_EQ(presets[0]["name"], "Default");
  EXPECT_TRUE(presets[0]["params"].contains("method"));
}

}  // namespace
}  // namespace fenwa
