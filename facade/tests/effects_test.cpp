#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        model.loadMasterSVG(svg("<g><title>L</title>"
                                "<rect id='a' width='10' height='10'/>"
                                "<rect id='b' width='10' height='10'/>"
                                "<rect width='10' height='10'/></g>")));
    model.masterSeedUnmarkedNids();
    for (const auto& c : model.master()->root().children[0].children[0].children)
      if (c.tag == "rect") marks.push_back(c.attr("data-fnwa-nid"));
    // Loading names every element; the third loses its id again.
    svgscene::Scene& scene = *model.master();
    svgscene::Transaction tx = scene.begin("strip");
    tx.set_attr(node("svg_1")->nid, "id", std::nullopt);
    scene.commit(tx);
    model.resetUndo();
  }
  std::size_t steps() { return model.master()->history.steps.size(); }
  const svgscene::Node* node(const char* id) { return by_id(model, id); }
  FNWASkiaModel model;
  std::vector<std::string> marks;  // a, b, the rect without id
};

TEST_F(ModelEffects, BlurShadowFeatherApplyAndRemove) {
  EXPECT_FALSE(model.masterSetBlur({marks[2], marks[0]}, 4));
  EXPECT_TRUE(model.masterSetBlur({marks[0], marks[1]}, 0));
  EXPECT_EQ(steps(), 0u);
  ASSERT_TRUE(model.masterSetBlur({marks[0], marks[1]}, 3.5));
  EXPECT_EQ(model.undoLabel(), "Blur");
  EXPECT_EQ(node("a_blur")->attr("width"), "200%");
  EXPECT_EQ(node("b")->attr("filter"), "");

  EXPECT_FALSE(model.masterFeather({marks[1], marks[2]}, 3, false));
  ASSERT_TRUE(model.masterFeather({marks[1]}, 3, false));
  EXPECT_EQ(model.undoLabel(), "Feather");
  EXPECT_EQ(model.masterFeatherRadius({marks[1]}), 3);
  ASSERT_TRUE(model.masterDropShadow({marks[1]}, 1, 1, 1, std::nullopt, 50, true));
  EXPECT_EQ(model.undoLabel(), "Drop Shadow");
  EXPECT_EQ(node("fnwa_feather_b"), nullptr);
  ASSERT_TRUE(model.masterDropShadow({marks[1]}, 1, 2, 3, "#f00", 50, false));
  EXPECT_NE(node("fnwa_dropshadow_b"), nullptr);
  EXPECT_EQ(model.masterFeatherRadius({marks[1]}), 0);
}

TEST_F(ModelEffects, ImageEffectsWriteReadAndRemove) {
  EXPECT_FALSE(model.masterImageFilter(marks, true, false, false, 0, 0, 0, 0, false));
  EXPECT_EQ(steps(), 0u);
  ASSERT_TRUE(model.masterImageFilter({marks[0]}, true, false, false, 5, 0, 0, 0, false));
  EXPECT_EQ(model.undoLabel(), "Image Effects");
  nlohmann::json got = model.masterGetImageFilter({marks[0]});
  EXPECT_EQ(got["active"], 1);
  EXPECT_EQ(got["grayscale"], 1);
  EXPECT_EQ(got["brightness"], 1);
  // A blur filter is no image effect.
  ASSERT_TRUE(model.masterSetBlur({marks[1]}, 2));
  EXPECT_EQ(model.masterGetImageFilter({marks[1]})["active"], 0);
  // Neutral settings take the filter away.
  ASSERT_TRUE(model.masterImageFilter({marks[0]}, false, false, false, 0, 0, 0, 0, false));
  EXPECT_EQ(node("fnwa_imgfx_a"), nullptr);
  EXPECT_EQ(model.masterGetImageFilter({marks[0]})["active"], 0);
  EXPECT_TRUE(model.masterImageFilter(marks, false, false, false, 0, 0, 0, 0, true));
  EXPECT_EQ(FNWASkiaModel().masterGetImageFilter({"1"})["active"], 0);
}

TEST_F(ModelEffects, PreviewsShareTheSlot) {
  const std::string before = *model.serializeMaster();
  ASSERT_TRUE(model.masterDropShadowPreview({marks[0]}, 1, 1, 1, std::nullopt, 50));
  ASSERT_TRUE(model.masterFeatherPreview({marks[0]}, 2));
  EXPECT_EQ(node("fnwa_dropshadow_a"), nullptr);
  EXPECT_NE(node("fnwa_feather_a"), nullptr);
  EXPECT_EQ(steps(), 0u);
  // A node without id fails and still ends the preview before it.
  EXPECT_FALSE(model.masterImageFilterPreview({marks[2]}, true, false, false, 0, 0, 0, 0));
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ(*model.serializeMaster(), before);
  ASSERT_TRUE(model.masterImageFilterPreview({marks[0]}, true, false, false, 0, 0, 0, 0));
  model.masterClearFilterPreview();
  model.masterClearFilterPreview();
  EXPECT_EQ(*model.serializeMaster(), before);
}

}  // namespace
}  // namespace fenwa
