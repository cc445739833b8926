#include <gtest/gtest.h>

#include <limits>

#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "model_test_util.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::svg;

class Styling : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    ASSERT_TRUE(model.loadMasterSVG(svg("<g id='layer'><title>L</title>" + body + "</g>")));
  }
  std::string attr(const std::string& id, const std::string& name) {
    const svgscene::Node* n = by_id(model, id);
    return n ? n->attr(name) : "<gone>";
  }
  std::string doc() { return *model.serializeMaster(); }
  std::size_t steps() { return model.master()->history.steps.size(); }
  FNWASkiaModel model;
};

TEST_F(Styling, UnresolvedIdsRefuseWithoutAStep) {
  load("<rect id='r' data-fnwa-nid='5' width='4' height='4'/>");
  for (const json& ids :
       {json(nullptr), json::array(), json{"", "99"}, json{5, true}, json("5"), json{{{"a", 1}}}}) {
    EXPECT_FALSE(model.masterSetOpacity(ids, 50)) << ids;
    EXPECT_FALSE(model.masterSetColor(ids, "fill", "#f00")) << ids;
  }
  EXPECT_EQ(steps(), 0u);
  FNWASkiaModel empty;
  EXPECT_FALSE(empty.masterSetColor(json{"5"}, "fill", "#f00"));
  EXPECT_EQ(empty.masterPaintTargetNids(json{"5"}, "fill"), json{"5"});
}

TEST_F(Styling, AttributeEdits) {
  load(
      "<rect id='r' data-fnwa-nid='5' width='4' height='4' opacity='0.5'/>"
      "<path id='p' data-fnwa-nid='6' d='M0 0H10V10H0Z'/><g id='g' data-fnwa-nid='7'/>");
  EXPECT_FALSE(model.masterChangeAttribute(json{"5"}, "opacity", 0.5));
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(model.masterSetOpacity(json{"5", "5"}, 25));
  EXPECT_EQ(attr("r", "opacity"), "0.25");
  EXPECT_TRUE(model.masterSetStrokeAlign(json{"5"}, "INSIDE"));
  EXPECT_TRUE(model.masterSetStrokeAlign(json{"5"}, "inside"));  // valid: YES without a step
  EXPECT_FALSE(model.masterSetStrokeAlign(json{"5"}, "middle"));
  EXPECT_FALSE(model.masterSetKnockout(json{"5"}, true));
  EXPECT_TRUE(model.masterSetKnockout(json{"7"}, true));
  EXPECT_FALSE(model.masterSetCornerRadius(json{"5"}, -1));
  EXPECT_TRUE(model.masterSetCornerRadius(json{"5"}, 3));
  EXPECT_EQ(attr("r", "rx"), "3");
  EXPECT_TRUE(model.masterSetCornerRadius(json{"6"}, 2));  // a path takes live corners
  EXPECT_NE(attr("p", "d"), "M0 0H10V10H0Z");
  EXPECT_FALSE(model.masterSetBlendMode(json{"5"}, std::nullopt));
  EXPECT_TRUE(model.masterSetBlendMode(json{"5"}, "multiply"));
}

TEST_F(Styling, NonScalingStrokeIsWrittenUnshadowed) {
  load(
      "<rect id='a' data-fnwa-nid='1' width='4' height='4'/>"
      "<rect id='b' data-fnwa-nid='2' width='4' height='4' "
      "style='vector-effect:none;fill:red'/>");
  EXPECT_FALSE(model.masterSetNonScalingStroke(json{"1"}, false));
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(model.masterSetNonScalingStroke(json{"1", "2"}, true));
  EXPECT_EQ(attr("b", "vector-effect"), "non-scaling-stroke");
  EXPECT_EQ(attr("b", "style"), "fill: red;");  // the declaration no longer overrides it
  EXPECT_EQ(model.undoLabel(), "Non-Scaling Stroke");
  EXPECT_TRUE(model.masterSetNonScalingStroke(json{"1"}, false));
  EXPECT_EQ(attr("a", "vector-effect"), "none");
}

TEST_F(Styling, ToolOptionsClamp) {
  model.masterSetPencilOptionsEditSelected(false, 50);
  EXPECT_EQ(model.toolOptions().pencilWithinPx, 20);
  model.masterSetPencilOptionsEditSelected(true, 1);
  EXPECT_EQ(model.toolOptions().pencilWithinPx, 2);
  model.masterSetPencilOptionsEditSelected(true, std::numeric_limits<double>::infinity());
  EXPECT_EQ(model.toolOptions().pencilWithinPx, 12);
  model.masterSetPencilOpacityLink(true, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(model.toolOptions().pencilOpacityAmount, 1);
  model.masterSetEyedropperOptionsFill(true, false, true, false, true);
  EXPECT_FALSE(model.toolOptions().edStroke);
}

TEST_F(Styling, SetColorNormalisesAndTargets) {
  load("<rect id='r' data-fnwa-nid='1' width='4' height='4' style='fill:blue'/>");
  struct Case {
    const char* target;
    const char* value;
    const char* attr;
    const char* written;
  } cases[] = {{"fill", "ff0000", "fill", "#ff0000"},
               {"fill", "none", "fill", "none"},
               {"Stroke", "one", "fill", "none"},
               {"", "#abc", "fill", "#abc"},
               {"stroke", "00f", "stroke", "#00f"}};
  for (const Case& c : cases) {
    model.masterSetColor(json{"1"}, c.target, c.value);
    EXPECT_EQ(attr("r", c.attr), c.written) << c.target << " " << c.value;
  }
  EXPECT_EQ(attr("r", "style"), "");
  EXPECT_EQ(attr("r", "stroke-width"), "1");  // a new visible stroke shows
  EXPECT_EQ(model.undoLabel(), "Stroke Color");
  EXPECT_FALSE(model.masterSetColor(json{"1"}, "fill", "not a colour"));
}

TEST_F(Styling, SetColorBreaksHidingInstancesInOneStep) {
  load(
      "<defs><symbol id='s'><rect width='4' height='4' fill='green'/></symbol></defs>"
      "<use id='u' data-fnwa-nid='3' href='#s'/>");
  const std::string before = doc();
  ASSERT_TRUE(model.masterSetColor(json{"3"}, "fill", "#f00"));
  EXPECT_EQ(by_id(model, "u")->tag, "g");  // the instance became a group of copies
  EXPECT_NE(doc().find("fill='#f00'"), std::string::npos) << doc();
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(doc(), before);
  EXPECT_FALSE(model.canUndo());
}

TEST_F(Styling, DefaultPaints) {
  load("<circle id='c' data-fnwa-nid='1' r='3' stroke-width='0'/>");
  EXPECT_TRUE(model.masterSetDefaultPaints(json{"1"}));
  EXPECT_EQ(attr("c", "fill"), "#ffffff");
  EXPECT_EQ(attr("c", "stroke"), "#000000");
  EXPECT_EQ(attr("c", "stroke-width"), "1");
  EXPECT_EQ(model.undoLabel(), "Default Fill and Stroke");
}

TEST_F(Styling, SwitchPaint) {
  load(
      "<rect id='a' data-fnwa-nid='1' width='4' height='4' stroke-width='0'/>"
      "<rect id='b' data-fnwa-nid='2' width='4' height='4' fill='#123' stroke='#123'/>"
      "<rect id='c' data-fnwa-nid='3' width='4' height='4' style='fill:#f00' stroke='#00f' "
      "fill-opacity='0.5' se:fill-swatch='s1'/>");
  EXPECT_FALSE(model.masterSwitchPaint(json{"2"}));
  EXPECT_EQ(steps(), 0u);
  ASSERT_TRUE(model.masterSwitchPaint(json{"1", "3"}));
  EXPECT_EQ(attr("a", "fill"), "none");
  EXPECT_EQ(attr("a", "stroke"), "#000000");
  EXPECT_EQ(attr("a", "stroke-width"), "1");
  EXPECT_EQ(attr("c", "fill"), "#00f");
  EXPECT_EQ(attr("c", "stroke"), "#f00");
  EXPECT_EQ(attr("c", "style"), "");
  EXPECT_EQ(attr("c", "stroke-opacity"), "0.5");
  EXPECT_EQ(by_id(model, "c")->find("fill-opacity"), nullptr);
  EXPECT_EQ(attr("c", "stroke-swatch"), "s1");
  EXPECT_EQ(by_id(model, "c")->find("fill-swatch"), nullptr);
  EXPECT_EQ(model.undoLabel(), "Switch fill and stroke");
}

TEST_F(Styling, SwitchPaintReadsWhatShows) {
  // A text shows the paint of the element holding its first character; a shape inherits.
  load(
      "<g id='g' stroke='#0f0'><rect id='r' data-fnwa-nid='1' width='4' height='4'/></g>"
      "<text id='t' data-fnwa-nid='2' fill='#111'><title>x</title> <tspan fill='#222'>a</tspan>"
      "</text><image id='i' data-fnwa-nid='3'/>");
  EXPECT_FALSE(model.masterSwitchPaint(json{"3"}));  // declares neither paint
  ASSERT_TRUE(model.masterSwitchPaint(json{"1", "2"}));
  EXPECT_EQ(attr("r", "fill"), "#0f0");
  EXPECT_EQ(attr("r", "stroke"), "#000000");
  EXPECT_EQ(attr("t", "fill"), "none");
  EXPECT_EQ(attr("t", "stroke"), "#222");
}

TEST_F(Styling, ColorPreviewIsRolledBackByPreviewsAndEdits) {
  load("<rect id='r' data-fnwa-nid='1' width='4' height='4' fill='#111' stroke-width='0'/>");
  const std::string before = doc();
  ASSERT_TRUE(model.masterSetColorPreview(json{"1"}, "fill", "#222"));
  ASSERT_TRUE(model.masterSetColorPreview(json{"1"}, "stroke", "#333"));
  EXPECT_EQ(attr("r", "fill"), "#111");
  EXPECT_EQ(attr("r", "stroke"), "#333");
  EXPECT_EQ(attr("r", "stroke-width"), "1");
  EXPECT_EQ(steps(), 0u);
  EXPECT_FALSE(model.masterSetColorPreview(json{"1"}, "fill", "bogus"));  // refused, closed
  EXPECT_EQ(doc(), before);
  // An edit of the attribute the preview changed is recorded and survives.
  ASSERT_TRUE(model.masterSetColorPreview(json{"1"}, "fill", "#222"));
  ASSERT_TRUE(model.masterSetColor(json{"1"}, "fill", "#222"));
  EXPECT_EQ(model.preview(), nullptr);
  model.masterClearColorPreview();
  EXPECT_EQ(attr("r", "fill"), "#222");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(doc(), before);
  model.masterClearColorPreview();  // nothing open: nothing happens
  EXPECT_EQ(doc(), before);
}

TEST_F(Styling, PaintTargetsFollowAreaPairs) {
  load(
      "<rect id='f' data-fnwa-nid='1' width='9' height='9' data-fnwa-area-text='#t'/>"
      "<text id='t' data-fnwa-nid='2' data-fnwa-area='9,9' data-fnwa-area-shape='#f'>x</text>"
      "<rect id='o' data-fnwa-nid='3' width='9' height='9' data-fnwa-area-text='#u'/>"
      "<text id='u2' data-fnwa-nid='4' data-fnwa-area-shape='#o'>y</text>");
  EXPECT_EQ(model.masterPaintTargetNids(json{"2", "1", "4", 7, "x"}, "fill"),
            (json{"1", "1", "4", 7, "x"}));
  EXPECT_EQ(model.masterPaintTargetNids(json{"2", "1"}, "text"), (json{"2", "2"}));
  EXPECT_EQ(model.currentPaintForFamily("shape"), (json{{"fill", "#fff"}, {"stroke", "#000"}}));
  EXPECT_EQ(model.currentPaintForFamily("text"), (json{{"fill", "#000000"}, {"stroke", "#000"}}));
}

TEST(StylingHelpers, InvertAffine) {
  svgscene::Mat3 out;
  EXPECT_FALSE(fnwa_invert_affine(svgscene::Mat3{1e-13, 0, 0, 1, 0, 0}, out));
  ASSERT_TRUE(fnwa_invert_affine(svgscene::Mat3{}, out));
  EXPECT_TRUE(out.isIdentity());
  ASSERT_TRUE(fnwa_invert_affine(svgscene::Mat3{2, 0, 0, 4, 6, 8}, out));
  const svgscene::Point p = out.apply({8, 12});
  EXPECT_DOUBLE_EQ(p.x, 1);
  EXPECT_DOUBLE_EQ(p.y, 1);
}

}  // namespace
}  // namespace fenwa
