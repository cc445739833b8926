#include "geometry/path_ops/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/path_data.h"
#include "scene/reader.h"
#include "scene/shape_nodes.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

class ConvertTest : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    scene_ = std::make_unique<Scene>(
        parse("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"));
  }
  std::uint64_t nid(const char* id) const {
    const Node* n = find_element_by_id(scene_->root(), id);
    return n ? n->nid : 0;
  }
  const Node& node(std::uint64_t nid) const { return *scene_->find(nid); }
  IdSource ids() {
    return [this] { return "n" + std::to_string(++counter_); };
  }
  std::unique_ptr<Scene> scene_;
  int counter_ = 0;
};

TEST_F(ConvertTest, ShapesBecomePathsInPlace) {
  load(
      "<rect id='r' class='k' x='0' y='0' width='10' height='20' rx='2' fill='red'/>"
      "<line id='l' x2='5' y2='5'/><circle cx='0' cy='0' r='10' transform='scale(2)'/>"
      "<polygon id='p' points='0,0 10,0 10,10' style='fill:blue'/>");
  const Node& svg = scene_->root().children.front();
  const std::uint64_t circle = svg.children[2].nid;
  const ConvertToPathResult r =
      convert_to_path(*scene_, {nid("p"), circle, nid("l"), nid("r")}, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.converted, 3u);
  EXPECT_EQ(r.skipped, 1u);
  ASSERT_EQ(r.created.size(), 3u);
  const Node& root_el = scene_->root().children.front();
  EXPECT_EQ(root_el.children[0].nid, r.created[0]);
  EXPECT_EQ(root_el.children[2].nid, r.created[1]);
  EXPECT_EQ(root_el.children[3].nid, r.created[2]);
  EXPECT_EQ(serialize(root_el.children[0]),
            "<path id='r' class='k' fill='red' d=\"M2,0L8,0A2,2 0 0 1 10,2L10,18A2,2 0 0 1 "
            "8,20L2,20A2,2 0 0 1 0,18L0,2A2,2 0 0 1 2,0Z\"/>");
  EXPECT_EQ(node(r.created[1]).attr("id"), "n1");  // the circle had no id
  EXPECT_EQ(node(r.created[1]).attr("transform"), "scale(2)");
  EXPECT_EQ(node(r.created[2]).attr("style"), "fill:blue");
  EXPECT_EQ(node(r.created[2]).attr("d"), "M0,0L10,0L10,10Z");
  EXPECT_EQ(scene_->selection, r.created);
  scene_->undo();
  EXPECT_EQ(scene_->root().children.front().children[0].tag, "rect");
}

TEST_F(ConvertTest, NothingConvertibleLeavesNoUndoStep) {
  load("<line id='l' x2='5' y2='5'/><g id='g'/>");
  const ConvertToPathResult r = convert_to_path(*scene_, {nid("l"), nid("g"), 12345}, ids());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.skipped, 3u);
  EXPECT_FALSE(scene_->history.can_undo());
}

TEST_F(ConvertTest, ResetBakesRotation) {
  load(
      "<rect id='r' width='10' height='10' transform='rotate(90)'/>"
      "<rect id='s' width='10' height='10' transform='translate(5,5) scale(2)'/>"
      "<line id='l' x2='10' stroke='black' transform='rotate(90)'/>");
  EXPECT_FALSE(can_reset_bounding_box(*scene_, {nid("s")}));
  EXPECT_TRUE(can_reset_bounding_box(*scene_, {nid("s"), nid("r")}));
  const ResetBoundingBoxResult r =
      reset_bounding_box(*scene_, {nid("r"), nid("s"), nid("l")}, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.reset, 2u);
  EXPECT_EQ(r.skipped, 1u);
  ASSERT_EQ(r.ids.size(), 3u);
  const Node& rect = node(r.ids[0]);
  EXPECT_EQ(rect.tag, "path");
  EXPECT_EQ(rect.attr("id"), "r");
  EXPECT_EQ(rect.attr("transform"), "");
  const Rect b = parse_path_d(rect.attr("d")).bbox();
  EXPECT_NEAR(b.x0, -10, 1e-6);
  EXPECT_NEAR(b.x1, 0, 1e-6);
  EXPECT_NEAR(b.y1, 10, 1e-6);
  EXPECT_EQ(r.ids[1], nid("s"));  // not eligible: stays selected, unchanged
  const Node& line = node(r.ids[2]);
  EXPECT_EQ(parse_path_d(line.attr("d")).segs.size(), 2u);
  EXPECT_EQ(line.attr("stroke-width"), "");  // rotation alone keeps the width
}

// The compensated width must win over a width declared in the element's own style.
TEST_F(ConvertTest, ResetStrokeWidthNotShadowedByStyle) {
  struct Case {
    const char* markup;
    const char* width;  // expected effective width, "" when untouched
  };
  const Case cases[] = {
      {"<path id='a' d='M0,0L10,0' stroke='red' stroke-width='3' "
       "transform='rotate(45) scale(2)'/>",
       "6"},
      {"<path id='a' d='M0,0L10,0' style='stroke:red;stroke-width:3' "
       "transform='rotate(45) scale(2)'/>",
       "6"},
      {"<rect id='a' width='4' height='4' style='stroke: red; stroke-width: 3px; fill: blue' "
       "transform='rotate(45) scale(2)'/>",
       "6"},
      {"<path id='a' d='M0,0L10,0' stroke='red' stroke-width='3' transform='rotate(45)'/>", "3"},
      {"<path id='a' d='M0,0L10,0' stroke='none' stroke-width='3' "
       "transform='rotate(45) scale(2)'/>",
       "3"},
      {"<path id='a' d='M0,0L10,0' transform='rotate(45) scale(2)'/>", "1"},
  };
  for (const Case& c : cases) {
    load(c.markup);
    const std::uint64_t before = nid("a");
    const ResetBoundingBoxResult r = reset_bounding_box(*scene_, {before}, ids());
    ASSERT_TRUE(r.ok) << c.markup;
    const Node& n = node(r.ids[0]);
    EXPECT_EQ(n.tag, "path");
    EXPECT_EQ(effective_style_value(n, "stroke-width"), c.width) << c.markup;
    EXPECT_EQ(n.attr("transform"), "") << c.markup;
    if (std::string(c.markup).starts_with("<path")) {
      EXPECT_EQ(r.ids[0], before);
    }
  }
}

TEST_F(ConvertTest, ResetNothingEligibleRollsBack) {
  load("<g id='g' transform='rotate(30)'/><rect id='r' width='1' height='1'/>");
  const ResetBoundingBoxResult r = reset_bounding_box(*scene_, {nid("g"), nid("r")}, ids());
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.ids.empty());
  EXPECT_FALSE(scene_->history.can_undo());
}

TEST(ShapeNodes, StyleValues) {
  Node n = parse(
               "<rect style=' Fill : #0AF ; stroke:rgba(1, 2,3 , 0.5);opacity:50%' "
               "stroke-width='2px' fill='green'/>")
               .root.children.front();
  EXPECT_EQ(inline_style_value(n, "fill"), "#0AF");
  EXPECT_EQ(inline_style_value(n, "stroke-width"), "");
  EXPECT_EQ(effective_style_value(n, "fill"), "rgb(0, 170, 255)");
  EXPECT_EQ(effective_style_value(n, "stroke"), "rgba(1, 2, 3, 0.5)");
  EXPECT_EQ(effective_style_value(n, "opacity"), "50");
  EXPECT_EQ(effective_style_value(n, "stroke-width"), "2");
  EXPECT_EQ(effective_style_value(n, "mix-blend-mode"), "normal");
  Node m = parse("<rect fill='#00ff80' stroke='url(#g)'/>").root.children.front();
  EXPECT_EQ(effective_style_value(m, "fill"), "rgb(0, 255, 128)");
  EXPECT_EQ(effective_style_value(m, "stroke"), "url(#g)");
}

TEST(ShapeNodes, DetachedEdits) {
  Node n = parse("<rect id='a' x='1' y='2' width='3' height='4' fill='red'><title>t</title></rect>")
               .root.children.front();
  make_path_node(n);
  node_put_attr(n, "d", "M0,0");
  node_put_attr(n, "fill", "blue");
  EXPECT_EQ(serialize(n), "<path id='a' fill=\"blue\" d=\"M0,0\"/>");
  node_erase_attr(n, "fill");
  EXPECT_EQ(serialize(n), "<path id='a' d=\"M0,0\"/>");
}

}  // namespace
}  // namespace svgscene
