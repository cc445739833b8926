#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::svg;

TEST(Summaries, CountsLeaveOutFramesGroupsAndGuides) {
  FNWASkiaModel model;
  EXPECT_EQ(model.masterDocumentCounts(), json::object());
  ASSERT_TRUE(model.loadMasterSVG(
      svg("<g><title>L</title><g id='grp'><rect/><rect/><rect/></g>"
          "<rect id='f' width='9' height='9' data-fnwa-area-text='#t'/>"
          "<text id='t' data-fnwa-area-shape='#f' data-fnwa-area='9,9'>x</text></g>"
          "<g id='fnwa_guides_layer'><title>Guides</title><path d='M0 0H1'/></g>")));
  EXPECT_EQ(model.masterDocumentCounts(), json({{"objects", 4}, {"layers", 1}}));
}

TEST(Summaries, MarksAndNodeIdsKeepOrderAndSkipTheUnknown) {
  FNWASkiaModel model;
  EXPECT_TRUE(model.masterSelectionNids().empty());
  EXPECT_FALSE(model.selectedPanelJSONWithPathEdit(false).has_value());
  ASSERT_TRUE(
      model.loadMasterSVG(svg("<g><title>L</title><rect id='a' data-fnwa-nid='m1'/>"
                              "<rect id='b'/><rect id='c' data-fnwa-nid='m3'/></g>")));
  svgscene::Scene& scene = *model.master();
  scene.selection = {by_id(model, "c")->nid, by_id(model, "b")->nid, by_id(model, "a")->nid};
  const std::vector<std::string> marks = model.masterSelectionNids();
  // "b" bears a mark only when loading handed one out.
  const std::string b_mark = by_id(model, "b")->attr("data-fnwa-nid");
  std::vector<std::string> want{"m3"};
  if (!b_mark.empty()) want.push_back(b_mark);
  want.push_back("m1");
  EXPECT_EQ(marks, want);
  EXPECT_EQ(model.masterNodeIdsForNids({"nope", "m1", ""}),
            std::vector<std::uint64_t>{by_id(model, "a")->nid});
  EXPECT_TRUE(model.masterNodeIdsForNids({}).empty());
  const std::optional<std::string> panel = model.selectedPanelJSONForNids({"m1"}, false);
  ASSERT_TRUE(panel.has_value());
  EXPECT_TRUE(json::accept(*panel));
  EXPECT_TRUE(model.selectedPanelJSONWithPathEdit(false).has_value());
}

TEST(Summaries, GenerationRisesOnUndoAndRestartsWithANewMaster) {
  FNWASkiaModel model;
  EXPECT_EQ(model.masterGeneration(), 0u);
  ASSERT_TRUE(model.loadMasterSVG(svg("<g><title>L</title><rect id='a'/></g>")));
  for (const char* fill : {"red", "blue", "green", "gray"}) {
    test::commit_attr(model, by_id(model, "a")->nid, "fill", fill);
  }
  const std::uint64_t before = model.masterGeneration();
  ASSERT_TRUE(model.undo());
  EXPECT_GT(model.masterGeneration(), before);
  const std::uint64_t epoch = model.masterEpoch();
  ASSERT_TRUE(model.loadMasterSVG(svg("<rect/>")));
  EXPECT_LT(model.masterGeneration(), before);
  EXPECT_EQ(model.masterEpoch(), epoch + 1);
}

TEST(Summaries, FontAxesOfNoFamilyAreEmpty) {
  EXPECT_EQ(FNWASkiaModel::fontVariationAxes(std::nullopt), json::array());
  EXPECT_EQ(FNWASkiaModel::fontVariationAxes(""), json::array());
  for (const json& axis : FNWASkiaModel::fontVariationAxes("DejaVu Sans")) {
    EXPECT_EQ(axis.size(), 5u);
    EXPECT_EQ(axis["tag"].get<std::string>().size(), 4u);
  }
}

}  // namespace
}  // namespace fenwa
