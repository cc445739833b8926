#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::svg;

class ModelGradients : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(
        svg("<defs><linearGradient id='g'><stop offset='0' stop-color='#111111'/>"
            "<stop offset='1' stop-color='#222222'/></linearGradient></defs>"
            "<g><title>L</title>"
            "<rect id='a' width='10' height='10' fill='url(#g)'/>"
            "<g id='grp'><rect id='b' width='10' height='10' fill='url(#g)'/>"
            "<line id='ln' x2='10' fill='url(#g)'/></g>"
            "<line id='l2' x2='10' fill='url(#g)'/>"
            "<path id='p' d='M0 0 L5 5' fill='red' style='fill:blue'/></g>")));
    model.masterSeedUnmarkedNids();
  }
  std::string mark(const char* id) { return by_id(model, id)->attr("data-fnwa-nid"); }
  std::size_t steps() { return model.master()->history.steps.size(); }
  std::string stop_color(std::size_t i) {
    const svgscene::Node* g = by_id(model, "g");
    std::size_t k = 0;
    for (const auto& c : g->children)
      if (c.tag == "stop" && k++ == i) return c.attr("stop-color");
    return {};
  }
  FNWASkiaModel model;
  const json two = json::array({{{"offset", 0}, {"color", "#ff0000"}},
                                {{"offset", "1"}, {"color", "#0000ff"}, {"opacity", "0.5"}}});
};

TEST_F(ModelGradients, ApplyAndReadBack) {
  EXPECT_FALSE(model.masterSetGradient({mark("p")}, std::nullopt, "linear", 0, {}, two, {}));
  EXPECT_FALSE(
      model.masterSetGradient({mark("p")}, "fill", "linear", 0, {}, json::array({two[0]}), {}));
  EXPECT_FALSE(model.masterSetGradient({"nope"}, "fill", "linear", 0, {}, two, {}));
  // Non-dictionary stops and non-text colours refuse the gradient.
  EXPECT_FALSE(
      model.masterSetGradient({mark("p")}, "fill", "linear", 0, {}, json::array({1, 2}), {}));
  EXPECT_FALSE(model.masterSetGradient({mark("p")}, "fill", "linear", 0, {},
                                       json::array({{{"color", 3}}, two[1]}), {}));
  EXPECT_EQ(steps(), 0u);

  ASSERT_TRUE(model.masterSetGradient({mark("p")}, "fill", "Radial", 30, "Reflect",
                                      json::array({json::object(), two[1]}), {}));
  EXPECT_EQ(model.undoLabel(), "Fill Color");
  auto got = model.masterGetGradient({mark("p"), mark("a")}, "fill");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ((*got)["type"], "linear");
  EXPECT_EQ((*got)["spreadMethod"], "pad");
  EXPECT_NEAR((*got)["angle"].get<double>(), 30.0, 0.01);
  EXPECT_EQ((*got)["stops"][0]["color"], "#000000");
  EXPECT_EQ((*got)["stops"][0]["opacity"], 1.0);
  EXPECT_EQ((*got)["stops"][1]["opacity"], 0.5);

  ASSERT_TRUE(model.masterSetGradient({mark("p")}, "stroke", "conical", 0, "repeat", two,
                                      {{"endRadius", 0.8}, {"startRadius", "0.3"}}));
  EXPECT_EQ(model.undoLabel(), "Stroke Color");
  got = model.masterGetGradient({mark("p")}, "stroke");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ((*got)["type"], "conical");
  EXPECT_EQ((*got)["target"], "stroke");
  EXPECT_EQ((*got)["spreadMethod"], "repeat");
  EXPECT_DOUBLE_EQ((*got)["endRadius"].get<double>(), 0.8);
  EXPECT_DOUBLE_EQ((*got)["startRadius"].get<double>(), 0.0);

  ASSERT_TRUE(model.masterSetGradient({mark("p")}, "fill", "radial", 0, {}, two, {}));
  got = model.masterGetGradient({mark("p")}, "fill");
  EXPECT_FALSE(got->contains("angle"));
  // A read value passes back unchanged.
  EXPECT_TRUE(model.masterSetGradient({mark("a")}, "fill", "radial", 0, {}, (*got)["stops"], {}));
  EXPECT_FALSE(model.masterGetGradient({mark("grp")}, std::nullopt).has_value());
}

TEST_F(ModelGradients, PreviewsReplaceEachOtherAndCommitAsOneStep) {
  const std::string before = *model.serializeMaster();
  ASSERT_TRUE(model.masterSetGradientPreview({mark("p")}, "fill", "linear", 0, {}, two, {}));
  ASSERT_TRUE(model.masterSetGradientPreview({mark("p")}, "fill", "sweep", 45, {}, two, {}));
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ((*model.masterGetGradient({mark("p")}, "fill"))["type"], "sweep");
  EXPECT_EQ(model.masterCommitGradientPreview("fill"), 1);
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(model.undoLabel(), "Fill Color");
  EXPECT_EQ(model.masterCommitGradientPreview("fill"), 0);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(*model.serializeMaster(), before);

  // A failing preview still removes the one before it.
  ASSERT_TRUE(model.masterSetGradientPreview({mark("p")}, "fill", "linear", 0, {}, two, {}));
  EXPECT_FALSE(
      model.masterSetGradientPreview({mark("p")}, "fill", "linear", 0, {}, json::array(), {}));
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ(*model.serializeMaster(), before);

  ASSERT_TRUE(model.masterSetGradientPreview({mark("p")}, "stroke", "linear", 0, {}, two, {}));
  model.masterClearGradientPreview();
  model.masterClearGradientPreview();
  EXPECT_EQ(*model.serializeMaster(), before);
}

TEST_F(ModelGradients, CommitLeavesOtherPreviewsAlone) {
  // A preview of another kind open in the slot is not turned into a paint step.
  svgscene::Transaction* tx = model.openPreview("distort-preview");
  tx->set_attr(by_id(model, "a")->nid, "opacity", "0.5");
  EXPECT_EQ(model.masterCommitGradientPreview("fill"), 0);
  ASSERT_NE(model.preview(), nullptr);
  EXPECT_EQ(by_id(model, "a")->attr("opacity"), "0.5");
  EXPECT_EQ(steps(), 0u);
  model.closePreview();
  EXPECT_EQ(by_id(model, "a")->attr("opacity"), "");

  // An empty preview commits as "nothing changed" and still clears the slot.
  model.openPreview("gradient-preview");
  EXPECT_EQ(model.masterCommitGradientPreview("fill"), 2);
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ(steps(), 0u);
}

TEST_F(ModelGradients, StopColourAndItsPreviewAgree) {
  struct Case {
    std::int64_t index;
    const char* value;
    std::size_t stop;
    const char* want;
  };
  const Case cases[] = {
      {0, "abcdef", 0, "#abcdef"},
      {-5, "red", 0, "red"},
      {std::int64_t{1} << 32, "00ff00", 1, "#00ff00"},  // past the end edits the last stop
      {std::numeric_limits<std::int64_t>::min(), "#123", 0, "#123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(model.masterSetGradientStopColorPreview({mark("grp")}, "fill", c.index, c.value));
    EXPECT_EQ(stop_color(c.stop), c.want);
    const std::string previewed = *model.serializeMaster();
    model.masterClearGradientPreview();
    ASSERT_TRUE(model.masterSetGradientStopColor({mark("grp")}, "fill", c.index, c.value));
    EXPECT_EQ(*model.serializeMaster(), previewed);
    EXPECT_EQ(stop_color(c.stop), c.want);
    model.undo();
  }
  // An empty colour is refused by both.
  EXPECT_FALSE(model.masterSetGradientStopColorPreview({mark("a")}, "fill", 0, ""));
  EXPECT_FALSE(model.masterSetGradientStopColor({mark("a")}, "fill", 0, ""));
  EXPECT_FALSE(model.masterSetGradientStopColorPreview({mark("a")}, "fill", 0, std::nullopt));
  // A line selected directly has no fill to edit.
  EXPECT_FALSE(model.masterSetGradientStopColorPreview({mark("l2")}, "fill", 0, "#fff"));
  EXPECT_EQ(model.preview(), nullptr);

  ASSERT_TRUE(model.masterSetGradientStopColorPreview({mark("a")}, "fill", 1, "#fff"));
  EXPECT_EQ(model.masterCommitGradientPreview("stroke"), 1);
  EXPECT_EQ(model.undoLabel(), "Stroke Color");
  EXPECT_EQ(stop_color(1), "#fff");
}

TEST_F(ModelGradients, NoMasterFailsQuietly) {
  FNWASkiaModel empty;
  EXPECT_FALSE(empty.masterSetGradient({"1"}, "fill", "linear", 0, {}, two, {}));
  EXPECT_FALSE(empty.masterSetGradientPreview({"1"}, "fill", "linear", 0, {}, two, {}));
  EXPECT_EQ(empty.masterCommitGradientPreview("fill"), 0);
  empty.masterClearGradientPreview();
  EXPECT_FALSE(empty.masterGetGradient({"1"}, "fill").has_value());
  EXPECT_FALSE(empty.masterSetGradientStopColorPreview({"1"}, "fill", 0, "#fff"));
}

}  // namespace
}  // namespace fenwa
