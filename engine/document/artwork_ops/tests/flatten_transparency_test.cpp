#include "artwork_ops/flatten_transparency.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "artwork_ops/tests/artwork_scene_test.h"
#include "artwork_ops/style_props.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

class FlattenTest : public ArtworkSceneTest {
 protected:
  std::string attr(const char* id, const char* name) const {
    return find_element_by_id(scene_->root(), id)->attr(name);
  }
};

TEST_F(FlattenTest, OverlappingSemiTransparentShapesGetExactOpaqueColours) {
  load(
      "<rect id='a' fill='#FF0000' fill-opacity='0.5'/>"
      "<rect id='b' fill='#0000FF' opacity='0.5' fill-opacity='0.8' stroke='#00FF00' "
      "stroke-opacity='0.25'/>"
      "<g id='g' opacity='0.5' fill='#FFFFFF'><circle id='c'/>"
      "<path id='p' style='fill: #000000 ; stroke:none'/></g>");
  const FlattenResult r = flatten_transparency(*scene_, {nid("g"), nid("b"), nid("a")}, "");
  ASSERT_TRUE(r.committed);
  EXPECT_EQ(r.flattened, 3);
  EXPECT_EQ(r.paints, 5);
  EXPECT_EQ(attr("a", "fill"), "#FF8080");  // 127.5 rounds half up
  EXPECT_EQ(attr("a", "fill-opacity"), "1");
  EXPECT_EQ(attr("b", "fill"), "#9999FF");    // composited at 0.4
  EXPECT_EQ(attr("b", "stroke"), "#DFFFDF");  // at 0.125
  EXPECT_EQ(attr("b", "opacity"), "1");
  EXPECT_EQ(attr("b", "fill-opacity"), "1");
  EXPECT_EQ(attr("b", "stroke-opacity"), "1");
  EXPECT_EQ(attr("g", "opacity"), "1");
  // An inherited fill is written on the shape; a style declaration is changed in place.
  EXPECT_EQ(attr("c", "fill"), "#FFFFFF");
  EXPECT_EQ(attr("p", "style"), "fill:#808080; stroke:none");
  EXPECT_EQ(attr("p", "fill-opacity"), "1");
  scene_->undo();
  EXPECT_EQ(attr("a", "fill"), "#FF0000");
}

TEST_F(FlattenTest, BackgroundColour) {
  load("<rect id='a' fill='#FFFFFF' fill-opacity='0.5'/>");
  ASSERT_TRUE(flatten_transparency(*scene_, {nid("a")}, "#000000").committed);
  EXPECT_EQ(attr("a", "fill"), "#808080");
  load("<rect id='a' fill='#000000' fill-opacity='0.5'/>");
  ASSERT_TRUE(flatten_transparency(*scene_, {nid("a")}, "none").committed);
  EXPECT_EQ(attr("a", "fill"), "#808080");
}

TEST_F(FlattenTest, ObjectsThatDoNotQualifyStayUntouched) {
  const char* cases[] = {
      // inside a transparent group
      "<g opacity='0.5'><rect id='x' fill='red' fill-opacity='0.5'/></g>",
      // nothing to composite
      "<rect id='x' fill='none' opacity='0.5'/>",
      // a gradient cannot be composited
      "<rect id='x' fill='url(#g)' fill-opacity='0.5'/>",
      // a use or image under a transparent group
      "<g id='x' opacity='0.5'><rect fill='red'/><image/></g>",
      // a fully transparent fill is no transparency to flatten
      "<rect id='x' fill='red' fill-opacity='0'/>",
      // opacity 0 hides a visible paint: setting it to 1 would show it
      "<g id='x' opacity='0.5'><rect fill='red'/><rect fill='blue' opacity='0'/></g>",
      "<rect id='x' fill='red' opacity='0' stroke='blue' stroke-opacity='0.5'/>",
  };
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    load(body);
    const std::string before = serialize(scene_->root());
    EXPECT_FALSE(can_flatten_transparency(*scene_, {nid("x")}));
    const FlattenResult r = flatten_transparency(*scene_, {nid("x")}, "");
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(r.flattened, 0);
    EXPECT_EQ(serialize(scene_->root()), before);
    EXPECT_FALSE(scene_->history.can_undo());
  }
}

TEST_F(FlattenTest, HiddenPaintsThatStayHiddenAreFine) {
  // Opacity 0 over a paint that is itself invisible: nothing shows after the flattening either.
  load(
      "<g id='x' opacity='0.5'><rect fill='red'/><rect id='h' opacity='0' fill='blue' "
      "fill-opacity='0'/></g>");
  EXPECT_TRUE(can_flatten_element(*scene_, nid("x")));
  EXPECT_TRUE(flatten_transparency(*scene_, {nid("x")}, "").committed);
  EXPECT_EQ(attr("h", "fill-opacity"), "0");
}

TEST_F(FlattenTest, OpaqueImagesArePassedOver) {
  load("<g id='x'><rect fill='red' fill-opacity='0.5'/><image/></g>");
  EXPECT_TRUE(flatten_transparency(*scene_, {nid("x")}, "").committed);
}

TEST_F(FlattenTest, StyleWithProperty) {
  struct Case {
    const char* style;
    const char* want;
  };
  const Case cases[] = {{"", "fill:#000000;"},
                        {"stroke:red", "stroke:red;fill:#000000;"},
                        {"FILL : red ;x:y", "FILL :#000000;x:y"},
                        {"a;fill:red", "a;fill:red;fill:#000000;"}};
  for (const Case& c : cases) EXPECT_EQ(style_with_property(c.style, "fill", "#000000"), c.want);
}

TEST_F(FlattenTest, OwnOpacity) {
  struct Case {
    const char* attrs;
    double want;
  };
  const Case cases[] = {{"", 1},
                        {"opacity='0.3'", 0.3},
                        {"opacity='2'", 1},
                        {"opacity='-1'", 0},
                        {"opacity='x'", 1},
                        {"opacity='0.3' style='opacity: 0.6'", 0.6},
                        {"opacity='nan'", 1}};
  for (const Case& c : cases) {
    load(std::string("<rect id='r' ") + c.attrs + "/>");
    EXPECT_DOUBLE_EQ(own_opacity(*scene_->find(nid("r"))), c.want) << c.attrs;
  }
}

TEST_F(FlattenTest, DeepTreesAreWalkedWithoutRecursion) {
  std::string body = "<g id='x' opacity='0.5'>";
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) body += "<g>";
  body += "<rect id='r' fill='#000000'/>";
  for (int i = 0; i < kDepth; ++i) body += "</g>";
  body += "</g>";
  load(body);
  ASSERT_TRUE(flatten_transparency(*scene_, {nid("x")}, "").committed);
  EXPECT_EQ(attr("r", "fill"), "#808080");
}

}  // namespace
}  // namespace svgscene
