#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "facade/model.h"
#include "facade/model_cutting_util.h"
#include "geometry/freehand/spray_track.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::svg;

TEST(SprayOptions, ReadAndClampedAsDocumented) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    json params;
    int density;
    double dot_width, opacity, spread;
    int shape;
  };
  const Case cases[] = {
      {json(), 20, 1, 1, 90, 0},
      {{{"density", 0}}, 1, 1, 1, 90, 0},
      {{{"density", 1}}, 1, 1, 1, 90, 0},
      {{{"density", 2.6}}, 3, 1, 1, 90, 0},
      {{{"density", 1e300}}, 10000, 1, 1, 90, 0},
      {{{"density", -inf}, {"opacity", inf}}, 20, 1, 1, 90, 0},
      {{{"opacity", 0}, {"spread", 720}, {"dotWidth", 0.1}}, 20, 0.25, 0.05, 360, 0},
      {{{"shape", "circle"}}, 20, 1, 1, 90, 0},
      {{{"shape", 3}}, 20, 1, 1, 90, 0},
      {{{"shape", "hexagon"}, {"density", "5"}}, 20, 1, 1, 90, 6},
  };
  for (const Case& c : cases) {
    const svgscene::SprayParams p = fnwa_spray_params(c.params);
    EXPECT_EQ(p.density, c.density) << c.params.dump();
    EXPECT_EQ(p.dot_width, c.dot_width) << c.params.dump();
    EXPECT_EQ(p.opacity, c.opacity) << c.params.dump();
    EXPECT_EQ(p.spread, c.spread) << c.params.dump();
    EXPECT_EQ(p.shape, c.shape) << c.params.dump();
  }
  EXPECT_EQ(fnwa_spray_seed({{"seed", 1e30}}), ~std::uint64_t{0});
  EXPECT_EQ(fnwa_spray_seed({{"seed", 42.9}}), 42u);
  EXPECT_LT(svgscene::spray_uniform(~std::uint64_t{0}), 1.0);
  EXPECT_EQ(svgscene::spray_uniform(0), 0.0);
}

class Spray : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(model.loadMasterSVG(svg("<g id='A'><title>A</title></g>"))); }
  FNWASkiaModel model;
};

TEST_F(Spray, SeededSpraysRepeatAndTakeTheShapePaint) {
  const json track = json::array({json::array({10, 10}), json::array({40, 10}),
                                  json::array({std::nan(""), 5}), json::array({80, 20})});
  const json params = {{"seed", 7}, {"width", 40}};
  ASSERT_TRUE(model.masterSprayStroke(track, "A", params));
  const std::string first = *model.serializeMaster();
  EXPECT_EQ(model.undoLabel(), "Spray");
  ASSERT_TRUE(model.undo());
  ASSERT_TRUE(model.masterSprayStroke(track, "A", params));
  EXPECT_EQ(*model.serializeMaster(), first);
  model.setCurrentShapePaintFill("none", "#0a0");
  ASSERT_TRUE(model.masterSprayStroke(track, std::nullopt, params));
  EXPECT_NE(model.serializeMaster()->find("#0a0"), std::string::npos);
  EXPECT_FALSE(model.masterSprayStroke(json::array(), "A", params));
  EXPECT_FALSE(model.masterSprayStroke(json::array({json::array({std::nan(""), 1})}), "A"));
}

TEST(Shaper, KindsGeometryAndStyle) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(svg("<g id='A'><title>A</title></g>")));
  EXPECT_FALSE(model.masterShaperCreate("path", {"d", "M0 0"}));
  EXPECT_FALSE(model.masterShaperCreate("rect", {"x", "0", "y"}));
  EXPECT_FALSE(model.masterShaperCreate("rect", {"x", ""}));
  EXPECT_FALSE(model.canUndo());
  model.setCurrentShapePaintFill("#fff", "none");
  ASSERT_TRUE(model.masterShaperCreate("line", {"x1", "0", "y1", "0", "x2", "5", "y2", "5"}));
  const svgscene::Node& line = test::by_id(model, "A")->children.back();
  EXPECT_FALSE(line.find("stroke"));
  EXPECT_EQ(line.attr("fill"), "none");
  model.setCurrentShapePaintFill("none", "#000");
  model.setCurrentShapeStrokeWidth(2);
  const std::optional<std::string> mark =
      model.masterShaperCreate("circle", {"cx", "1", "cy", "2", "r", "3"});
  ASSERT_TRUE(mark);
  const svgscene::Node& circle = test::by_id(model, "A")->children.back();
  std::string names;
  for (const svgscene::Attr& a : circle.attrs) names += a.name + " ";
  EXPECT_EQ(names,
            "cx cy r id fill stroke stroke-width stroke-linejoin stroke-linecap style "
            "data-fnwa-nid ");
  EXPECT_EQ(circle.attr("stroke-width"), "2");
  EXPECT_EQ(model.masterSelectionNids(), std::vector<std::string>{*mark});
  EXPECT_EQ(model.undoLabel(), "Shaper");
}

}  // namespace
}  // namespace fenwa
