#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelSwatches : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(
        svg("<g><title>L</title>"
            "<rect id='a' width='10' height='10' fill='#111111' se:fill-swatch='s1'/>"
            "<rect id='b' width='10' height='10' fill='#111111' style='fill:#111111'"
            " se:fill-swatch='s1' stroke='#111111' se:stroke-swatch='s1'/>"
            "<rect id='c' width='10' height='10' fill='#222222'/></g>",
            " xmlns:se='http://svg-edit.googlecode.com'")));
    model.masterSeedUnmarkedNids();
  }
  std::string mark(const char* id) { return by_id(model, id)->attr("data-fnwa-nid"); }
  std::string fill(const char* id) { return by_id(model, id)->attr("fill"); }
  std::string style(const char* id) { return by_id(model, id)->attr("style"); }
  std::size_t steps() { return model.master()->history.steps.size(); }
  FNWASkiaModel model;
};

TEST_F(ModelSwatches, PreviewShowsWhatTheUpdateWritesAndReleaseIsOneUndoStep) {
  const std::string before = *model.serializeMaster();
  // A drag: each preview replaces the last; the style that hides b's fill is dealt with too.
  EXPECT_EQ(model.masterSwatchUpdate("s1", "#333333", false), 3);
  EXPECT_EQ(model.masterSwatchUpdate("s1", "#444444", false), 3);
  EXPECT_EQ(fill("a"), "#444444");
  EXPECT_EQ(fill("b"), "#444444");
  EXPECT_EQ(style("b").find("#111111"), std::string::npos);
  EXPECT_EQ(by_id(model, "b")->attr("stroke"), "#444444");
  EXPECT_EQ(steps(), 0u);
  const std::string previewed = *model.serializeMaster();

  // The release commits the same colours as one step, and undo restores the old ones.
  EXPECT_EQ(model.masterSwatchUpdate("s1", "#444444", true), 3);
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ(*model.serializeMaster(), previewed);
  EXPECT_EQ(model.undoLabel(), "Update Swatch");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(*model.serializeMaster(), before);

  EXPECT_EQ(model.masterSwatchUpdate("s1", "#555555", false), 3);
  model.closePreview();
  EXPECT_EQ(*model.serializeMaster(), before);
  EXPECT_EQ(model.masterSwatchUpdate(std::nullopt, "#555555", false), 0);
  EXPECT_EQ(model.masterSwatchUpdate("s1", "", false), 0);
  EXPECT_EQ(model.preview(), nullptr);
}

TEST_F(ModelSwatches, LibraryApplyDeleteAndUsage) {
  EXPECT_EQ(model.masterSwatchGetLibrary(), "[]");
  EXPECT_EQ(model.masterSwatchGetTombs(), "[]");
  const std::string lib = R"([{"id":"s1","name":"One","color":"#111111"}])";
  EXPECT_TRUE(model.masterSwatchSetLibrary(lib, false));
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(model.masterSwatchGetLibrary(), lib);
  EXPECT_FALSE(model.masterSwatchSetLibrary(lib));
  EXPECT_FALSE(model.masterSwatchSetLibrary(std::nullopt));

  EXPECT_TRUE(model.masterSwatchApply({mark("c")}, "stroke", "s1", "#111111"));
  EXPECT_EQ(by_id(model, "c")->attr("stroke-swatch"), "s1");
  EXPECT_EQ(model.undoLabel(), "Stroke Color");
  EXPECT_TRUE(model.masterSwatchApply({mark("c")}, "Stroke", "s2", "#222222"));
  EXPECT_EQ(by_id(model, "c")->attr("fill-swatch"), "s2");
  EXPECT_FALSE(model.masterSwatchApply({mark("c")}, "fill", std::nullopt, "#222222"));

  nlohmann::json usage = model.masterSwatchUsage();
  EXPECT_EQ(usage["s1"], 4);
  EXPECT_EQ(usage["s2"], 1);
  EXPECT_TRUE(model.masterSwatchDeleteBatch("[]", "[]", {"s1", "s2"}));
  EXPECT_EQ(model.undoLabel(), "Delete Swatches");
  EXPECT_TRUE(model.masterSwatchUsage().empty());
  ASSERT_TRUE(model.undo());
  EXPECT_TRUE(model.masterSwatchDeleteRefs("s2"));
  EXPECT_EQ(model.undoLabel(), "Delete Swatch");
  EXPECT_EQ(model.masterSwatchUsage().count("s2"), 0u);

  FNWASkiaModel empty;
  EXPECT_EQ(empty.masterSwatchGetLibrary(), "[]");
  EXPECT_TRUE(empty.masterSwatchUsage().empty());
  EXPECT_EQ(empty.masterSwatchAutocreate(), 0);
  EXPECT_EQ(empty.masterSwatchUpdate("s1", "#fff", false), 0);
}

TEST_F(ModelSwatches, AutocreateWithoutUndoStep) {
  const std::int64_t added = model.masterSwatchAutocreate(false);
  EXPECT_GT(added, 0);
  EXPECT_EQ(steps(), 0u);
  EXPECT_NE(model.masterSwatchGetLibrary(), "[]");
}

}  // namespace
}  // namespace fenwa
