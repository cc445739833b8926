#include "document/cutting/new_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "facade/model.h"
#include "model_test_util.h"
#include "scene/path_data.h"

namespace fenwa {
namespace {

using test::svg;

TEST(NewShapePaths, PolygonAndStarOutlines) {
  EXPECT_EQ(svgscene::polygon_path_d(0, 0, 10, 3, 0), "M10,0L-5,8.66L-5,-8.66Z");
  // 8.660254 is written 8.66; a coordinate of -0.0004 rounds to 0 without a sign.
  EXPECT_EQ(svgscene::polygon_path_d(-0.0004, 0, 1e-9, 3, 0), "M0,0L0,0L0,0Z");
  EXPECT_EQ(svgscene::star_path_d(0, 0, 10, 5, 3, 0).substr(0, 12), "M10,0L2.5,4.");
  EXPECT_EQ(svgscene::polygon_path_d(0, 0, 10, 2, 0), "");
  EXPECT_EQ(svgscene::polygon_path_d(0, 0, 10, svgscene::kMaxShapeVertices + 1, 0), "");
  EXPECT_EQ(svgscene::star_path_d(0, 0, 10, 5, 1LL << 40, 0), "");
}

TEST(NewShapePaths, FitAndCentre) {
  struct Case {
    svgscene::Rect box;
    double size, pw, ph;
    svgscene::Point centre;
    double scale;
  };
  const Case cases[] = {
      {{0, 0, 300, 0}, 0, 0, 0, {200, 200}, 0.5},
      {{0, 0, 10, 40}, 100, 800, 600, {400, 300}, 2.5},
      {{5, 5, 5, 5}, 100, 800, 600, {400, 300}, 100},
  };
  for (const Case& c : cases) {
    const svgscene::Mat3 m = svgscene::fit_and_centre(c.box, c.size, c.pw, c.ph);
    const svgscene::Point mid = m.apply({(c.box.x0 + c.box.x1) / 2, (c.box.y0 + c.box.y1) / 2});
    EXPECT_NEAR(mid.x, c.centre.x, 1e-9);
    EXPECT_NEAR(mid.y, c.centre.y, 1e-9);
    EXPECT_DOUBLE_EQ(m.a, c.scale);
  }
}

class NewShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        model.loadMasterSVG(svg("<g id='A'><title>A</title><rect id='x' data-fnwa-nid='3'/></g>"
                                "<g id='B'><title>B</title></g>")));
  }
  const svgscene::Node& last(const char* layer) {
    return test::by_id(model, layer)->children.back();
  }
  std::string names(const svgscene::Node& n) {
    std::string out;
    for (const svgscene::Attr& a : n.attrs) out += a.name + " ";
    return out;
  }
  FNWASkiaModel model;
};

TEST_F(NewShapes, LineRulesAndAttributeOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(model.masterCreateLine(std::nullopt, 1, 1, 1.00005, 1.00005));
  EXPECT_FALSE(model.masterCreateLine(std::nullopt, nan, 1, 2, 2));
  EXPECT_FALSE(model.canUndo());
  model.setCurrentShapePaintFill("#f00", "none");
  const std::optional<std::string> mark = model.masterCreateLine("A", 5, 0, 5, 10);
  ASSERT_TRUE(mark);
  EXPECT_EQ(*mark, "4");
  const svgscene::Node& line = last("A");
  EXPECT_EQ(names(line), "x1 y1 x2 y2 id stroke-width fill style data-fnwa-nid ");
  EXPECT_EQ(line.attr("stroke-width"), "1.5");
  EXPECT_EQ(model.masterSelectionNids(), std::vector<std::string>{"4"});
  EXPECT_EQ(model.undoLabel(), "Create line");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(last("A").attr("id"), "x");
}

TEST_F(NewShapes, PolygonStarAndRectNumbers) {
  model.setCurrentShapeStrokeWidth(2);
  // Unknown layer names fall back to the topmost layer.
  ASSERT_TRUE(model.masterCreatePolygon("nope", 0, 0, 10, 1, 0));
  EXPECT_EQ(last("B").attr("d"), "M10,0L-5,8.66L-5,-8.66Z");
  EXPECT_EQ(names(last("B")),
            "d id fill stroke stroke-width stroke-linejoin stroke-linecap style data-fnwa-nid ");
  EXPECT_EQ(last("B").attr("stroke-width"), "2");
  EXPECT_FALSE(model.masterCreatePolygon("B", 0, 0, 10, 10001, 0));
  EXPECT_FALSE(model.masterCreatePolygon("B", 0, 0, 10, std::int64_t{1} << 40, 0));
  EXPECT_FALSE(model.masterCreatePolygon("B", 0, 0, 0, 0));
  EXPECT_FALSE(model.masterCreateStar("B", 0, 0, 10, 0, 1LL << 40, 0));
  ASSERT_TRUE(model.masterCreateStar("B", 0, 0, 10, 0, 3, 0));  // r2 0: half of r1
  EXPECT_EQ(last("B").attr("d").substr(0, 12), "M10,0L2.5,4.");
  ASSERT_TRUE(model.masterCreateStar("B", 0, 0, 10, 20, 3, 0));  // not swapped
  EXPECT_EQ(last("B").attr("d").substr(0, 9), "M10,0L10,");
  ASSERT_TRUE(model.masterCreateRoundedRect("B", 0, 0, 100, 40, 50));
  EXPECT_EQ(last("B").attr("rx"), "20");
  ASSERT_TRUE(model.masterCreateRoundedRect("B", 0, 0, 100, 40, -5));
  EXPECT_EQ(last("B").attr("ry"), "0");
  EXPECT_EQ(model.undoLabel(), "Create rounded rect");
}

TEST_F(NewShapes, PathsAreStoredOrPlaced) {
  model.master()->selection = {test::by_id(model, "x")->nid};
  ASSERT_TRUE(model.masterCreatePath("M0 0 L10 10", "A", false));
  EXPECT_EQ(last("A").attr("stroke-width"), "1");
  EXPECT_EQ(model.masterSelectionNids(), std::vector<std::string>{"3"});
  EXPECT_FALSE(model.masterCreatePath("", "A", true));
  EXPECT_FALSE(model.masterPlaceShapePath("Z", 100, 800, 600, "A"));
  ASSERT_TRUE(model.masterPlaceShapePath("M0 0 L10 0 L10 40 Z", 100, 800, 600, "A"));
  const svgscene::Rect b = svgscene::parse_path_d(last("A").attr("d")).bbox();
  EXPECT_NEAR(b.x0, 387.5, 1e-6);
  EXPECT_NEAR(b.y1, 350, 1e-6);
  EXPECT_EQ(model.undoLabel(), "Place Symbol");
  FNWASkiaModel bare;
  ASSERT_TRUE(bare.loadMasterSVG(svg("<g id='fnwa_guides_layer'><title>Guides</title></g>")));
  EXPECT_FALSE(bare.masterCreatePath("M0 0", std::nullopt, true));
  EXPECT_FALSE(bare.canUndo());
}

}  // namespace
}  // namespace fenwa
