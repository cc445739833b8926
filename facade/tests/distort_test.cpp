#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelDistort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        model.loadMasterSVG(svg("<g><title>L</title>"
                                "<path id='p' d='M0 0 L100 0 L100 50 L0 50 Z' fill='red'/>"
                                "<rect id='r' x='120' y='0' width='40' height='40'/>"
                                "<text id='t' x='10' y='80' font-size='20' fill='blue'>Hi <tspan "
                                "fill='green'>yo</tspan></text>"
                                "</g>")));
    model.masterSeedUnmarkedNids();
  }
  std::string mark(const char* id) { return by_id(model, id)->attr("data-fnwa-nid"); }
  std::size_t steps() { return model.master()->history.steps.size(); }
  FNWASkiaModel model;
};

TEST_F(ModelDistort, TwirlReadBackEditAndExpand) {
  EXPECT_TRUE(model.masterTwirl({}, 90).empty());
  const std::vector<std::string> out = model.masterTwirl({mark("p"), mark("r")}, 90);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], mark("p"));
  // The rectangle became a marked path.
  EXPECT_EQ(by_id(model, "r")->tag, "path");
  EXPECT_EQ(by_id(model, "r")->attr("data-fnwa-nid"), out[1]);

  const auto live = model.masterLiveDistort({out[0]});
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ((*live)["kind"], "twirl");
  EXPECT_EQ((*live)["angle"], 90.0);
  EXPECT_EQ((*live)["fw"], 160.0);

  nlohmann::json spec = *live;
  spec["angle"] = 45;
  EXPECT_TRUE(model.masterDistortPreview({out[0]}, spec, true));
  EXPECT_NE(model.preview(), nullptr);
  EXPECT_EQ(model.masterDistortEdit(out, spec).size(), 2u);
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ((*model.masterLiveDistort({out[0]}))["angle"], 45.0);

  EXPECT_TRUE(model.masterCanExpandAppearance(out));
  EXPECT_EQ(model.masterExpandAppearance(out), out);
  EXPECT_FALSE(model.masterCanExpandAppearance(out));
  EXPECT_FALSE(model.masterLiveDistort(out).has_value());
  const std::size_t before = steps();
  EXPECT_TRUE(model.masterExpandAppearance(out).empty());
  EXPECT_EQ(steps(), before);
}

TEST_F(ModelDistort, PreviewThatChangesNothingIsNotKept) {
  EXPECT_FALSE(model.masterDistortPreview({mark("p")}, {{"kind", "twirl"}, {"angle", 0}}, false));
  EXPECT_EQ(model.preview(), nullptr);
  // Roughen previews through the path effect: refused without a length and a deviation.
  EXPECT_FALSE(model.masterDistortPreview({mark("p")}, {{"kind", "roughen"}, {"size", 3}}, false));
  const std::string before = by_id(model, "p")->attr("d");
  EXPECT_TRUE(model.masterDistortPreview(
      {mark("p")}, {{"kind", "roughen"}, {"segLength", 5}, {"deviation", 2}, {"seed", 7}}, false));
  ASSERT_NE(model.preview(), nullptr);
  EXPECT_NE(by_id(model, "p")->attr("d"), before);
}

// The chain: live distortions are baked, then drop shadows expanded, in their own steps; the
// answer is what the shadow stage made.
TEST(ModelExpandAppearance, BakesLiveDistortionsThenExpandsDropShadows) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      svg("<defs><filter id='ds'><feDropShadow dx='4' dy='3' stdDeviation='0'/></filter></defs>"
          "<g><title>L</title><path id='p' d='M0 0 L100 0 L100 50 L0 50 Z' fill='red'/>"
          "<rect id='r' x='120' y='0' width='40' height='40' filter='url(#ds)'/></g>")));
  model.masterSeedUnmarkedNids();
  const auto mark = [&](const char* id) { return by_id(model, id)->attr("data-fnwa-nid"); };
  EXPECT_FALSE(model.masterCanExpandAppearance({mark("p")}));
  EXPECT_TRUE(model.masterCanExpandAppearance({mark("r")}));
  ASSERT_EQ(model.masterPunkBloat({mark("p")}, 30).size(), 1u);
  EXPECT_TRUE(model.masterCanExpandAppearance({mark("p")}));

  const std::size_t before = model.master()->history.steps.size();
  const std::vector<std::string> out = model.masterExpandAppearance({mark("p"), mark("r")});
  ASSERT_EQ(out.size(), 1u);  // the group holding the shadow and the rectangle
  EXPECT_EQ(by_id(model, "p")->find("data-fnwa-effect"), nullptr);
  EXPECT_EQ(by_id(model, "r")->find("filter"), nullptr);
  EXPECT_EQ(model.master()->history.steps.size(), before + 2);
  EXPECT_FALSE(model.masterCanExpandAppearance({mark("p"), mark("r")}));
  EXPECT_TRUE(model.masterExpandAppearance({mark("p"), mark("r")}).empty());
  EXPECT_EQ(model.master()->history.steps.size(), before + 2);
}

TEST_F(ModelDistort, CreateOutlinesThroughTheRenderer) {
  const std::vector<std::string> groups = model.masterCreateOutlines({mark("t"), mark("p")});
  ASSERT_EQ(groups.size(), 1u);
  const svgscene::Node* g = by_id(model, "t");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->tag, "g");
  EXPECT_EQ(g->attr("fill"), "blue");
  EXPECT_EQ(g->find("x"), nullptr);
  ASSERT_FALSE(g->children.empty());
  EXPECT_EQ(g->children.back().attr("fill"), "green");
  EXPECT_EQ(model.undoLabel(), "Create Outlines");
  EXPECT_TRUE(model.masterCreateOutlines({mark("p")}).empty());
}

TEST_F(ModelDistort, HatchApplyReadBackRemove) {
  const std::string json = R"({"markup":"<circle cx='2' cy='2' r='1'/>","spacing":8,"id":"dots"})";
  const std::vector<std::string> groups = model.masterApplyHatchToSelection({mark("p")}, json);
  ASSERT_EQ(groups.size(), 1u);
  const auto def = model.masterHatchDefForSelection(groups);
  ASSERT_TRUE(def.has_value());
  EXPECT_EQ(nlohmann::json::parse(*def)["id"], "dots");
  EXPECT_FALSE(model.masterHatchDefForSelection({groups[0], mark("p")}).has_value());
  EXPECT_TRUE(model.masterApplyHatchToSelection({mark("p")}, "{").empty());
  EXPECT_EQ(model.masterRemoveHatchFromSelection(groups), std::vector<std::string>{mark("p")});
  EXPECT_TRUE(model.masterRemoveHatchFromSelection({mark("p")}).empty());
}

}  // namespace
}  // namespace fenwa
