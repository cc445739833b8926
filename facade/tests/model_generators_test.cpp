#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"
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
