#include <gtest/gtest.h>

#include <cmath>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        model.loadMasterSVG(svg("<g><title>L</title>"
                                "<path id='p' d='M0 0 L50 0 L50 50' stroke='#f00'/>"
                                "<path d='M0 0 L9 9' stroke='#00f'/>"
                                "<rect id='r' width='5' height='5'/></g>")));
    model.masterSeedUnmarkedNids();
  }
  std::string mark(const char* id) { return by_id(model, id)->attr("data-fnwa-nid"); }
  std::size_t steps() { return model.master()->history.steps.size(); }
  const svgscene::Node& p() { return *by_id(model, "p"); }
  FNWASkiaModel model;
};

TEST_F(ModelMarkers, SetRemoveScaleAlignSwap) {
  EXPECT_FALSE(model.masterSetMarker({mark("r")}, "end", "arrow", 100));
  EXPECT_FALSE(model.masterSetMarker({mark("p")}, "end", "Arrow", 100));
  EXPECT_FALSE(model.masterSetMarker({mark("p")}, std::nullopt, "arrow", 100));
  EXPECT_EQ(steps(), 0u);

  ASSERT_TRUE(model.masterSetMarker({mark("p"), mark("r")}, "END", "arrow", 5));
  EXPECT_EQ(model.undoLabel(), "End Marker");
  EXPECT_EQ(p().attr("marker-end"), "url(#fnwa_marker_arrow_end_p)");
  EXPECT_EQ(p().attr("data-fnwa-marker-scale-end"), "10");
  EXPECT_EQ(by_id(model, "r")->attr("marker-end"), "");
  // Not a number keeps the scale.
  ASSERT_TRUE(model.masterSetMarker({mark("p")}, "end", "circle", std::nan("")));
  EXPECT_EQ(p().attr("data-fnwa-marker-scale-end"), "10");
  EXPECT_FALSE(model.masterSetMarkerScale({mark("p")}, std::nan("")));

  ASSERT_TRUE(model.masterSetMarkerScale({mark("p")}, 150.5, "start"));
  EXPECT_EQ(model.undoLabel(), "Marker Scale");
  EXPECT_EQ(p().attr("data-fnwa-marker-scale-start"), "150.5");
  ASSERT_TRUE(model.masterSetMarkerScale({mark("p")}, 2000, "foo"));
  EXPECT_EQ(p().attr("data-fnwa-marker-scale"), "1000");
  EXPECT_EQ(p().attr("data-fnwa-marker-scale-start"), "");

  ASSERT_TRUE(model.masterSetMarkerAlign({mark("p")}, "extend"));
  EXPECT_EQ(model.undoLabel(), "Arrowhead Align");
  EXPECT_EQ(p().attr("data-fnwa-marker-align"), "extend");
  ASSERT_TRUE(model.masterSetMarkerAlign({mark("p")}, "Extend"));
  EXPECT_EQ(p().attr("data-fnwa-marker-align"), "");

  ASSERT_TRUE(model.masterSwapMarkers({mark("p")}));
  EXPECT_EQ(model.undoLabel(), "Swap Arrowheads");
  EXPECT_EQ(p().attr("marker-end"), "");
  EXPECT_NE(p().attr("marker-start"), "");
  ASSERT_TRUE(model.masterSetMarker({mark("p")}, "start", "none", 100));
  EXPECT_EQ(p().attr("marker-start"), "");
  EXPECT_NE(by_id(model, "fnwa_marker_circle_start_p"), nullptr);
  EXPECT_FALSE(model.masterSwapMarkers({mark("p")}));
  EXPECT_FALSE(FNWASkiaModel().masterSwapMarkers({"1"}));
}

}  // namespace
}  // namespace fenwa
