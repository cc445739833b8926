#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"
#include "render/text_box_measure.h"
#include "scene/boxes.h"
#include "scene/scene.h"

namespace fenwa {
namespace {

const char kDef[] = "{\"generator\":\"dot-lattice\",\"params\":{\"cols\":2,\"rows\":2}}";

TEST(ModelGenerators, ListAndPreview) {
  const std::string list = FNWASkiaModel::masterGeneratorList();
  EXPECT_EQ(list.rfind("[{\"id\":\"dot-lattice\"", 0), 0u);
  EXPECT_TRUE(FNWASkiaModel::masterGeneratorPreview(kDef, 40, 30).has_value());
  EXPECT_FALSE(FNWASkiaModel::masterGeneratorPreview(kDef, 0.5, 30).has_value());
  EXPECT_FALSE(FNWASkiaModel::masterGeneratorPreview("not json", 40, 30).has_value());
}

TEST(ModelGenerators, InsertIntoTheCurrentLayerAndReadBack) {
  FNWASkiaModel model;
  EXPECT_TRUE(model.masterGeneratorInsert(kDef, 0, 0, 40, 40, "", "").empty());
  ASSERT_TRUE(model.loadMasterSVG(test::svg("<g id='layer'><title>Base</title></g>")));
  const auto made = model.masterGeneratorInsert(kDef, 10, 10, 40, 40, "", "");
  ASSERT_EQ(made.size(), 1u);
  const std::uint64_t nid = std::stoull(made[0]);
  EXPECT_EQ(model.master()->parent_of(nid), test::by_id(model, "layer"));
  const auto def = model.masterGeneratorDefForSelection(made[0]);
  ASSERT_TRUE(def.has_value());
  EXPECT_NE(def->find("\"w\":40,\"h\":40"), std::string::npos);
  // Replacing keeps one group in place and one undo step per insert.
  const auto again = model.masterGeneratorInsert(kDef, 0, 0, 20, 20, made[0], "");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(model.master()->find(nid), nullptr);
  EXPECT_EQ(model.master()->history.steps.back().label, "Create Pattern");
  EXPECT_FALSE(model.masterGeneratorDefForSelection("12x").has_value());
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

TEST(ModelGenerators, FillObjectsThroughTheFacade) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      test::svg("<g id='layer'><title>Base</title><rect id='r' x='5' y='5' width='40' height='30'/>"
                "<text id='t' x='10' y='60' font-size='40'>Hi</text></g>")));
  const std::string r = std::to_string(test::by_id(model, "r")->nid);
  const auto target = model.masterGeneratorObjectTargetForSelection({r});
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ((*target)["mask"], "shape");
  EXPECT_EQ((*target)["w"], 40);
  EXPECT_EQ(model.masterGeneratorObjectMask(r),
            "<rect x=\"5\" y=\"5\" width=\"40\" height=\"30\" "
            "transform=\"translate(-5 -5)\"/>");
  const auto masked =
      FNWASkiaModel::masterGeneratorPreview(kDef, 40, 30, model.masterGeneratorObjectMask(r));
  ASSERT_TRUE(masked.has_value());
  EXPECT_NE(masked->find("fnwa-preview-mask"), std::string::npos);
  const auto group = model.masterGeneratorFillObject(kDef, r, "");
  ASSERT_EQ(group.size(), 1u);
  EXPECT_EQ(model.masterGeneratorRefill("{\"generator\":\"bias-lines\"}", group[0], ""), group);
  EXPECT_EQ(model.master()->history.steps.back().label, "Update Pattern");

  // A text through the renderer's glyph outlines (measured as the canvas measures it), when fonts
  // give it any.
  svgscene::install_canvas_text_box_measure();
  const std::string t = std::to_string(test::by_id(model, "t")->nid);
  const std::string before = model.serializeMaster().value_or("");
  const std::string mask = model.masterGeneratorObjectMask(t);
  EXPECT_EQ(model.serializeMaster().value_or(""), before);  // the outlining was rolled back
  if (mask.empty()) {
    svgscene::set_text_box_measure(nullptr);
    GTEST_SKIP() << "no glyph outlines on this machine";
  }
  EXPECT_NE(mask.find("<path d="), std::string::npos);
  const auto filled = model.masterGeneratorFillObject(kDef, t, "");
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(test::by_id(model, "t"), nullptr);
  EXPECT_FALSE(model.master()->find(std::stoull(filled[0]))->attr("clip-path").empty());
  svgscene::set_text_box_measure(nullptr);
}

}  // namespace
}  // namespace fenwa
