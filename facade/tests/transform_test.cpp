#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "facade/model.h"
#include "geometry/baking/transform_ops.h"
#include "model_test_util.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TransformMatrix, KindsAxesAndRefusals) {
  struct Case {
    const char* kind;
    const char* axis;
    double sx, sy, angle, px, py;
    const char* want;
  };
  const Case cases[] = {
      {"scale", "", 200, 200, 0, 10, 20, "matrix(2,0,0,2,-10,-20)"},
      {"scale", "", 100, 100, 0, 10, 20, ""},  // identity
      {"reflect", "horizontal", 0, 0, 0, 0, 5, "matrix(1,0,0,-1,0,10)"},
      {"reflect", "free", 0, 0, 0, 0, 5, "matrix(1,0,0,-1,0,10)"},
      {"reflect", "vertical", 0, 0, 0, 5, 0, "matrix(-1,0,0,1,10,0)"},
      {"shear", "", 0, 0, 45, 0, 0, "matrix(1,0,0.9999999999999999,1,0,0)"},
      {"rotate", "", 0, 0, 0, 3, 4, ""},
      {"spin", "", 0, 0, 30, 0, 0, ""},
      {"scale", "", kNaN, 100, 0, 0, 0, ""},
      {"rotate", "", 0, 0, kNaN, 0, 0, ""},
      {"rotate", "", 0, 0, 30, kNaN, 0, ""},
      {"shear", "", 0, 0, std::numeric_limits<double>::infinity(), 0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(svgscene::fnwa_transform_matrix_for(c.kind, c.axis, c.sx, c.sy, c.angle, c.px, c.py),
              c.want)
        << c.kind << " " << c.axis << " " << c.angle;
  }
  // A positive rotation turns counter-clockwise on the y-down canvas: (1, 0) goes to (0, -1).
  const std::string r = svgscene::fnwa_transform_matrix_for("rotate", "", 0, 0, 90, 0, 0);
  EXPECT_EQ(r.substr(0, 7), "matrix(");
  EXPECT_NE(r.find(",-1,1,"), std::string::npos) << r;
}

class Transforms : public ::testing::Test {
 protected:
  void load(const std::string& body) { ASSERT_TRUE(model.loadMasterSVG(svg(body))); }
  std::string attr(const std::string& id, const std::string& name) {
    const svgscene::Node* n = by_id(model, id);
    return n ? n->attr(name) : "<gone>";
  }
  std::string saved() {
    model.masterSeedUnmarkedNids();
    return model.serializeMaster().value_or("");
  }
  FNWASkiaModel model;
};

constexpr const char* kBox =
    "<defs><clipPath id='c'><rect width='500' height='500'/></clipPath></defs>"
    "<rect id='a' data-fnwa-nid='1' x='10' y='20' width='100' height='50'/>"
    "<rect id='b' data-fnwa-nid='2' x='10' y='20' width='100' height='50' clip-path='url(#c)'/>";

TEST_F(Transforms, ScaleBakesWhereItCanAndPrependsElsewhere) {
  load(kBox);
  EXPECT_EQ(model.masterTransformCommit({"1", "2"}, "scale", 200, 200, 0, std::nullopt, 0, false,
                                        std::nullopt),
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(attr("a", "x"), "10");
  EXPECT_EQ(attr("a", "width"), "200");
  EXPECT_FALSE(by_id(model, "a")->find("transform"));
  EXPECT_EQ(attr("b", "transform"), "matrix(2,0,0,2,-10,-20)");
  EXPECT_EQ(model.undoLabel(), "Transform");
}

TEST_F(Transforms, PivotOnlyWithAnAnchorOffTheGrid) {
  struct Case {
    std::int64_t anchor;
    bool has_pivot;
    const char* want;
  };
  // Box (10, 20)-(110, 70): centre (60, 45); pivot (0, 0).
  const Case cases[] = {
      {4, true, "matrix(-1,0,0,1,120,0)"}, {9, true, "matrix(-1,0,0,1,0,0)"},
      {-1, true, "matrix(-1,0,0,1,0,0)"},  {9, false, "matrix(-1,0,0,1,120,0)"},
      {0, false, "matrix(-1,0,0,1,20,0)"},
  };
  for (const Case& c : cases) {
    load(kBox);
    ASSERT_EQ(model
                  .masterTransformCommit({"2"}, "reflect", 0, 0, 0, "vertical", c.anchor, 0, 0,
                                         c.has_pivot, false, "Reflect")
                  .size(),
              1u);
    EXPECT_EQ(attr("b", "transform"), c.want) << c.anchor << " " << c.has_pivot;
    EXPECT_EQ(model.undoLabel(), "Reflect");
  }
}

TEST_F(Transforms, RefusalsLeaveNoStep) {
  load(kBox);
  EXPECT_TRUE(model.masterTransformCommit({"1"}, "rotate", 0, 0, 0, "", 4, false, "T").empty());
  EXPECT_TRUE(model.masterTransformCommit({"1"}, std::nullopt, 0, 0, 9, "", 4, false, "T").empty());
  EXPECT_TRUE(model.masterTransformCommit({"1"}, "rotate", 0, 0, kNaN, "", 4, false, "T").empty());
  EXPECT_TRUE(model.masterTransformCommit({"1"}, "scale", kNaN, 50, 0, "", 4, false, "T").empty());
  EXPECT_TRUE(
      model.masterTransformCommit({"1"}, "rotate", 0, 0, 9, "", 9, kNaN, 0, true, false, "T")
          .empty());
  EXPECT_TRUE(model.masterMoveSelection({"1"}, kNaN, 0, false, std::nullopt).empty());
  EXPECT_TRUE(model.masterMoveSelection({"1"}, 0, 0, false, std::nullopt).empty());
  EXPECT_TRUE(model.masterTransformCommit({"nope"}, "rotate", 0, 0, 9, "", 4, false, "T").empty());
  EXPECT_FALSE(model.canUndo());
  EXPECT_EQ(attr("a", "x"), "10");
}

TEST_F(Transforms, CopiesAreTransformedAndSelected) {
  load(kBox);
  const std::vector<std::string> copies =
      model.masterTransformCommit({"1"}, "rotate", 0, 0, 0, "", 4, true, std::nullopt);
  ASSERT_EQ(copies.size(), 1u);  // an identity with copy leaves copies lying over the sources
  EXPECT_NE(copies[0], "1");
  const svgscene::Node* copy = svgscene::find_by_nid_indexed(model.master()->root(), copies[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->attr("x"), "10");
  EXPECT_FALSE(copy->find("transform"));

  const std::vector<std::string> moved = model.masterMoveSelection({"2"}, 0, 0, true, "Copy");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(model.undoLabel(), "Copy");
  EXPECT_EQ(model.master()->selection.size(), 1u);
}

TEST_F(Transforms, MoveWritesTheOffsetUnconvertedForLiveElements) {
  load(
      "<defs><clipPath id='c'><rect width='5' height='5'/></clipPath></defs>"
      "<g transform='scale(2)'><rect id='b' data-fnwa-nid='1' clip-path='url(#c)'/>"
      "<rect id='a' data-fnwa-nid='2' x='1' width='2' height='2'/></g>");
  ASSERT_EQ(model.masterMoveSelection({"1", "2"}, 10, 0, false, std::nullopt).size(), 2u);
  EXPECT_EQ(attr("b", "transform"), "translate(10,0)");
  EXPECT_EQ(attr("a", "x"), "6");
  EXPECT_EQ(model.undoLabel(), "Move");
}

TEST_F(Transforms, PreviewsReplaceEachOtherAndNeverReachTheHistory) {
  load(std::string(kBox) +
       "<rect id='frame' data-fnwa-nid='5' width='9' height='9' data-fnwa-area-text='#t'/>"
       "<text id='t' data-fnwa-nid='6' data-fnwa-area-shape='#frame'>Hi</text>");
  const std::string before = saved();
  ASSERT_TRUE(model.masterTransformPreview({"2"}, "rotate", 0, 0, 90, std::nullopt, 4));
  ASSERT_TRUE(model.masterTransformPreview({"2"}, "scale", 50, 50, 0, std::nullopt, 0));
  EXPECT_EQ(attr("b", "transform"), "matrix(0.5,0,0,0.5,5,10)");  // from the untransformed one
  EXPECT_FALSE(model.masterTransformPreview({"2"}, "scale", 100, 100, 0, std::nullopt, 0));
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ(saved(), before);

  ASSERT_TRUE(model.masterMovePreview({"6"}, 3, 4));
  EXPECT_EQ(attr("frame", "transform"), "matrix(1,0,0,1,3,4)");
  EXPECT_FALSE(model.masterMovePreview({"6"}, 0, 0));
  EXPECT_FALSE(model.masterMovePreview({"6"}, kNaN, 0));
  EXPECT_EQ(saved(), before);
  ASSERT_TRUE(model.masterTransformPreview({"5"}, "rotate", 0, 0, 30, std::nullopt, 4));
  EXPECT_FALSE(by_id(model, "t")->find("transform"));  // no partners in a transform preview
  model.masterTransformClearPreview();
  model.masterTransformClearPreview();
  EXPECT_EQ(saved(), before);
  EXPECT_FALSE(model.canUndo());
}

TEST_F(Transforms, APreviewThenCommitEqualsACommitAlone) {
  load(kBox);
  ASSERT_EQ(model.masterTransformCommit({"2"}, "shear", 0, 0, 20, "vertical", 4, false, "T").size(),
            1u);
  const std::string direct = saved();
  model.undo();
  ASSERT_TRUE(model.masterTransformPreview({"2"}, "shear", 0, 0, 20, "vertical", 4));
  ASSERT_EQ(model.masterTransformCommit({"2"}, "shear", 0, 0, 20, "vertical", 4, false, "T").size(),
            1u);
  EXPECT_EQ(saved(), direct);
  EXPECT_EQ(model.preview(), nullptr);
  model.undo();
  EXPECT_FALSE(model.canUndo());
}

TEST_F(Transforms, TransformEachKeepsEachCentreAndCarriesTheFrame) {
  load(
      "<rect id='a' data-fnwa-nid='1' x='0' y='0' width='10' height='10'/>"
      "<rect id='b' data-fnwa-nid='2' x='100' y='50' width='20' height='20'/>"
      "<rect id='frame' data-fnwa-nid='5' width='9' height='9' data-fnwa-area-text='#t'/>"
      "<text id='t' data-fnwa-nid='6' data-fnwa-area-shape='#frame'>Hi</text>"
      "<path id='dot' data-fnwa-nid='7' d='M5 5'/>"
      "<path id='line' data-fnwa-nid='8' d='M0 5H10'/>");
  EXPECT_EQ(model.masterTransformEach({"1", "2", "5", "7", "8"}, 50, 50, 0, 0, 0, false, false),
            (std::vector<std::string>{"1", "2", "5", "7", "8"}));
  EXPECT_EQ(attr("a", "transform"), "matrix(0.5,0,0,0.5,2.5,2.5)");
  EXPECT_EQ(attr("b", "transform"), "matrix(0.5,0,0,0.5,55,30)");
  EXPECT_EQ(attr("t", "transform"), attr("frame", "transform"));
  EXPECT_FALSE(by_id(model, "dot")->find("transform"));  // a single point: skipped
  EXPECT_EQ(model.undoLabel(), "Transform Each");
  model.undo();
  // Random with neutral limits: every matrix is the identity.
  EXPECT_TRUE(model.masterTransformEach({"1"}, 100, 100, 0, 0, 0, true, false).empty());
  EXPECT_TRUE(model.masterTransformEach({"1"}, kNaN, 100, 0, 0, 0, false, false).empty());
  const std::vector<std::string> copies =
      model.masterTransformEach({"1"}, 100, 100, 5, 0, 0, false, true);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(copies[0], "1");
  EXPECT_FALSE(by_id(model, "a")->find("transform"));
}

TEST_F(Transforms, RotationAngleReplacesALeadingRotationAndKeepsTheCentre) {
  load(
      "<rect id='a' data-fnwa-nid='1' x='0' y='0' width='100' height='100' "
      "transform='rotate(45 50 50) translate(5,0)'/>"
      "<rect id='b' data-fnwa-nid='2' x='0' y='0' width='10' height='10' "
      "transform='rotate(30 5 5)'/>");
  ASSERT_EQ(model.masterSetRotationAngle({"1"}, 30), (std::vector<std::string>{"1"}));
  // The centre (50, 50) sat at rotate(45 50 50) of (55, 50).
  const svgscene::Point p =
      svgscene::parse_transform("rotate(45 50 50) translate(5,0)").apply({50, 50});
  const std::string want = "rotate(30 " + svgscene::js_number_to_string(p.x) + " " +
                           svgscene::js_number_to_string(p.y) + ") translate(";
  EXPECT_EQ(attr("a", "transform").substr(0, want.size()), want) << attr("a", "transform");
  const svgscene::Point now = svgscene::parse_transform(attr("a", "transform")).apply({50, 50});
  EXPECT_NEAR(now.x, p.x, 1e-9);
  EXPECT_NEAR(now.y, p.y, 1e-9);
  EXPECT_EQ(model.undoLabel(), "Rotate");

  ASSERT_EQ(model.masterSetRotationAngle({"2"}, 0).size(), 1u);
  EXPECT_FALSE(by_id(model, "b")->find("transform"));
  EXPECT_TRUE(model.masterSetRotationAngle({"2"}, kNaN).empty());
}

TEST_F(Transforms, ResetTransformTakesTheFrameAlongAndSwitchesAreProcessWide) {
  load(
      "<g id='g' data-fnwa-nid='1' transform='scale(2)'><rect id='c' transform='scale(3)'/></g>"
      "<rect id='frame' data-fnwa-nid='5' width='9' height='9' data-fnwa-area-text='#t' "
      "transform='scale(2)'/>"
      "<text id='t' data-fnwa-nid='6' data-fnwa-area-shape='#frame' transform='scale(2)'>H</text>");
  EXPECT_EQ(model.masterResetTransform({"1", "6"}), (std::vector<std::string>{"1", "6"}));
  EXPECT_FALSE(by_id(model, "g")->find("transform"));
  EXPECT_EQ(attr("c", "transform"), "scale(3)");
  EXPECT_FALSE(by_id(model, "frame")->find("transform"));
  EXPECT_EQ(model.undoLabel(), "Reset Transformation");
  EXPECT_TRUE(model.masterResetTransform({"1"}).empty());

  const bool strokes = FNWASkiaModel::masterGetScaleStrokes();
  FNWASkiaModel::masterSetScaleStrokes(false);
  FNWASkiaModel other;
  ASSERT_TRUE(
      other.loadMasterSVG(svg("<rect id='s' data-fnwa-nid='1' width='10' height='10' stroke='#000' "
                              "stroke-width='4'/>")));
  ASSERT_EQ(other.masterTransformCommit({"1"}, "scale", 50, 50, 0, "", 0, false, "S").size(), 1u);
  EXPECT_EQ(by_id(other, "s")->attr("stroke-width"), "4");
  EXPECT_EQ(by_id(other, "s")->attr("width"), "5");
  FNWASkiaModel::masterSetScaleStrokes(strokes);
}

}  // namespace
}  // namespace fenwa
