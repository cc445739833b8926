#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelColors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        model.loadMasterSVG(svg("<g><title>L</title>"
                                "<rect id='a' x='0' width='5' height='5' fill='#ff0000'/>"
                                "<rect id='b' x='10' width='5' height='5' fill='#00ff00'/>"
                                "<rect id='c' x='20' width='5' height='5' fill='#0000ff'/>"
                                "</g>")));
    model.masterSeedUnmarkedNids();
    for (const char* id : {"a", "b", "c"}) marks.push_back(by_id(model, id)->attr("data-fnwa-nid"));
  }
  std::size_t steps() { return model.master()->history.steps.size(); }
  FNWASkiaModel model;
  std::vector<std::string> marks;
};

TEST_F(ModelColors, AdjustFilterAndBlend) {
  EXPECT_FALSE(model.masterAdjustColors(marks, 0, 0, 0));
  EXPECT_EQ(steps(), 0u);
  ASSERT_TRUE(model.masterAdjustColors(marks, 30, 0, 0, ""));
  EXPECT_EQ(model.undoLabel(), "Adjust Colors");
  ASSERT_TRUE(model.masterAdjustColors(marks, 30, 0, 0, "Hue Drag"));
  EXPECT_EQ(model.undoLabel(), "Hue Drag");
  ASSERT_TRUE(model.masterFilterColors({marks[0]}, false));
  EXPECT_EQ(model.undoLabel(), "Convert to Grayscale");
  ASSERT_TRUE(model.masterFilterColors({marks[1]}, true));
  EXPECT_EQ(model.undoLabel(), "Invert Colors");

  EXPECT_FALSE(model.masterBlendColors(marks, "Horizontal"));
  EXPECT_FALSE(model.masterBlendColors({marks[0], marks[2]}, "horizontal"));
  EXPECT_FALSE(model.masterBlendColors(marks, std::nullopt));
  const nlohmann::json two = model.masterBlendColorsCaps({marks[0], marks[1]});
  EXPECT_EQ(two,
            nlohmann::json({{"frontback", false}, {"horizontal", false}, {"vertical", false}}));
  EXPECT_TRUE(model.masterBlendColorsCaps(marks)["horizontal"]);
  ASSERT_TRUE(model.masterBlendColors(marks, "horizontal"));
  EXPECT_EQ(model.undoLabel(), "Blend Horizontally");
  EXPECT_FALSE(FNWASkiaModel().masterAdjustColors({"1"}, 10, 0, 0));
}

}  // namespace
}  // namespace fenwa
