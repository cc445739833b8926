#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "facade/model.h"
#include "model_test_util.h"
#include "scene/scene.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class Guides : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(
        svg("<g id='L'><title>L</title><rect id='r' x='10' y='20' width='30' height='40'/>"
            "<line id='ln' x1='5' y1='7' x2='50' y2='7'/></g>",
            " width='800' height='600'")));
  }
  // The id of the last guide made.
  std::string last_guide() {
    const svgscene::Node* layer = by_id(model, "fnwa_guides_layer");
    if (!layer) return "";
    std::string id;
    for (const svgscene::Node& c : layer->children) {
      if (c.is_element() && !c.attr("data-fnwa-guide").empty()) id = c.attr("id");
    }
    return id;
  }
  FNWASkiaModel model;
};

TEST_F(Guides, CreateMoveAndDelete) {
  ASSERT_TRUE(model.masterCreateGuide("v", 12.3));
  const std::string id = last_guide();
  const svgscene::Node* g = by_id(model, id);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->attr("x1"), "12.3");
  EXPECT_EQ(g->attr("y1"), "-100000");
  EXPECT_EQ(g->attr("y2"), "100600");
  EXPECT_EQ(model.undoLabel(), "Create Guide");
  EXPECT_TRUE(model.masterMoveGuideId(id, 10.5));
  EXPECT_EQ(by_id(model, id)->attr("x2"), "11");
  EXPECT_FALSE(model.masterMoveGuideId(id, 11.2));  // rounds to where it stands
  EXPECT_TRUE(model.masterMoveGuideId(id, -10.5));
  EXPECT_EQ(by_id(model, id)->attr("x1"), "-11");
  EXPECT_FALSE(model.masterDeleteGuideId("r"));
  EXPECT_FALSE(model.masterDeleteGuideId(std::nullopt));
  EXPECT_TRUE(model.masterDeleteGuideId(id));
  EXPECT_EQ(by_id(model, id), nullptr);
  EXPECT_FALSE(model.masterCreateGuide("x", 1));
  EXPECT_FALSE(model.masterCreateGuide(std::nullopt, 1));
}

TEST_F(Guides, NonFiniteCoordinatesAreRefusedWithoutAStep) {
  ASSERT_TRUE(model.masterCreateGuide("h", 5));
  const std::string id = last_guide();
  const std::int64_t cursor = model.undoCursor();
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (const double v : bad) {
    EXPECT_FALSE(model.masterCreateGuide("v", v)) << v;
    EXPECT_FALSE(model.masterMoveGuideId(id, v)) << v;
  }
  EXPECT_EQ(model.undoCursor(), cursor);
  EXPECT_EQ(by_id(model, id)->attr("y1"), "5");
}

TEST_F(Guides, MakeFromSelectionClearAndRelease) {
  const std::vector<std::string> marks = model.masterNidsForElementIds({"r", "ln"});
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_FALSE(model.masterCanMakeGuides({}));
  EXPECT_TRUE(model.masterCanMakeGuides(marks));
  EXPECT_EQ(model.masterMakeGuidesFromSelection(marks), 2);
  EXPECT_EQ(by_id(model, "r"), nullptr);
  const std::vector<std::string> lines = model.masterReleaseGuidesInLayer("L");
  EXPECT_EQ(lines.size(), 5u);  // four edges of the rectangle and the line's axis
  for (const std::string& m : lines) {
    const svgscene::Node* n = svgscene::find_by_nid_indexed(model.master()->root(), m);
    ASSERT_NE(n, nullptr) << m;
    EXPECT_EQ(model.master()->parent_of(n->nid), by_id(model, "L"));
  }
  EXPECT_NE(by_id(model, "fnwa_guides_layer"), nullptr);
  EXPECT_TRUE(model.masterReleaseGuidesInLayer("L").empty());
  EXPECT_FALSE(model.masterClearGuides());
  ASSERT_TRUE(model.masterCreateGuide("h", 3));
  EXPECT_TRUE(model.masterClearGuides());
  EXPECT_NE(by_id(model, "fnwa_guides_layer"), nullptr);
}

TEST_F(Guides, OnlyMakingAndReleasingEndAnOpenPreview) {
  ASSERT_NE(model.openPreview("Preview"), nullptr);
  EXPECT_TRUE(model.masterCreateGuide("v", 1));
  EXPECT_NE(model.preview(), nullptr);
  EXPECT_TRUE(model.masterClearGuides());
  EXPECT_NE(model.preview(), nullptr);
  const std::vector<std::string> marks = model.masterNidsForElementIds({"ln"});
  EXPECT_EQ(model.masterMakeGuidesFromSelection(marks), 1);
  EXPECT_EQ(model.preview(), nullptr);
}

}  // namespace
}  // namespace fenwa
