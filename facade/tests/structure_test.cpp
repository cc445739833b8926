#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_fixture.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelStructure : public test::ModelFixture {
 protected:
  // Ids of the element's element children, in order.
  std::string order(const char* id) {
    std::string out;
    for (const auto& c : by_id(model, id)->children)
      if (c.is_element() && !c.attr("id").empty()) out += c.attr("id") + " ";
    return out;
  }
};

constexpr const char* kLayers =
    "<g id='L1'><title>One</title>"
    "<rect id='a' x='0' y='0' width='10' height='10'/>"
    "<rect id='frame' x='20' y='0' width='50' height='50' data-fnwa-area-text='#t'/>"
    "<text id='t' data-fnwa-area-shape='#frame'>x</text>"
    "<rect id='b' x='100' y='0' width='10' height='10'/>"
    "<rect id='c' x='300' y='0' width='10' height='10'/></g>"
    "<g id='L2' data-fnwa-locked='true' locked='1'><title>Two</title>"
    "<rect id='d' x='0' y='0' width='5' height='5'/></g>"
    "<g id='L3'><title>Three</title></g>";

TEST_F(ModelStructure, StackingKeepsAreaTextWithItsFrame) {
  load(kLayers);
  const std::string before = text();
  EXPECT_FALSE(model.masterZOrder({mark("t")}, "Top"));
  EXPECT_FALSE(model.masterZOrder({mark("t")}, std::nullopt));
  EXPECT_FALSE(model.masterReorder({mark("t")}, true, 0));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(steps(), 0u);

  ASSERT_TRUE(model.masterZOrder({mark("t")}, "top"));
  EXPECT_EQ(order("L1"), "a b c frame t ");
  ASSERT_TRUE(model.masterZOrder({mark("frame")}, "bottom"));
  EXPECT_EQ(order("L1"), "frame t a b c ");
  ASSERT_TRUE(model.masterReorder({mark("a")}, true, 2));
  EXPECT_EQ(order("L1"), "frame t b c a ");
  ASSERT_TRUE(model.masterReorderElementId("a", false, 1));
  EXPECT_EQ(order("L1"), "frame t b a c ");
  EXPECT_FALSE(model.masterReorderElementId("d", true, 1));  // in a locked layer
  EXPECT_FALSE(model.masterReorderElementId("", true, 1));
  model.undo();
  model.undo();
  model.undo();
  model.undo();
  EXPECT_EQ(text(), before);
}

TEST_F(ModelStructure, MoveToLayerAndDistribute) {
  load(kLayers);
  EXPECT_FALSE(model.masterMoveElementIds({"a"}, "Two"));   // locked
  EXPECT_FALSE(model.masterMoveElementIds({"a"}, "One"));   // already there
  EXPECT_FALSE(model.masterMoveElementIds({"a"}, "None"));  // no such layer
  EXPECT_FALSE(model.masterMoveElementIds({}, "Three"));
  ASSERT_TRUE(model.masterMoveElementIds({"t", "b"}, "Three"));
  EXPECT_EQ(order("L3"), "frame t b ");

  load(kLayers);
  EXPECT_FALSE(model.masterDistribute({mark("a"), mark("b")}, "hl"));
  EXPECT_FALSE(model.masterDistribute({mark("a"), mark("b"), mark("c")}, "hx"));
  // The area text and its frame are one unit: three units, so the middle one moves.
  ASSERT_TRUE(model.masterDistribute({mark("a"), mark("t"), mark("c")}, "hl"));
  EXPECT_EQ(model.undoLabel(), "Distribute");
}

TEST_F(ModelStructure, ElementIdLookupSurvivesADeepDocument) {
  std::string body = "<g id='L'><title>L</title>";
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) body += "<g>";
  for (int i = 0; i < kDepth; ++i) body += "</g>";
  body += "<rect id='x' width='1' height='1'/><rect id='y' width='1' height='1'/></g>";
  load(body);
  EXPECT_FALSE(model.masterReorderElementId("missing", true, 1));
  EXPECT_TRUE(model.masterReorderElementId("x", true, 1));
}

TEST_F(ModelStructure, CompoundBlendAndCrop) {
  load(
      "<g id='L'><title>L</title>"
      "<path id='p1' d='M0 0 L10 0 L10 10 Z' transform='translate(5 0)' fill='red'/>"
      "<path id='p2' d='M20 0 L30 0 L30 10 Z' transform='scale(2)'/>"
      "<text id='tx'>hi</text><rect id='cm' x='40' y='40' width='5' height='5'/></g>");
  const std::string before = text();
  EXPECT_TRUE(model.masterCompoundMake({mark("p1"), mark("tx")}).empty());
  EXPECT_TRUE(model.masterCompoundMake({mark("p1"), "424242"}).empty());
  EXPECT_EQ(text(), before);

  const nlohmann::json none = model.masterBlendCaps({mark("p1")});
  EXPECT_EQ(none["steps"], -1);
  EXPECT_EQ(none["make"], false);
  EXPECT_EQ(model.masterBlendCaps({}),
            (nlohmann::json{{"make", false}, {"release", false}, {"steps", -1}}));
  struct Case {
    std::int64_t steps;
    const char* attr;
    const char* value;
  };
  for (const Case& c :
       {Case{0, "data-fnwa-blendobj-spacing", "smooth"},
        Case{1000, "data-fnwa-blendobj-steps", "256"}, Case{-5, "data-fnwa-blendobj-steps", "1"},
        Case{std::int64_t{1} << 40, "data-fnwa-blendobj-steps", "256"}}) {
    const std::vector<std::string> g = model.masterBlendMake({mark("p1"), mark("p2")}, c.steps);
    ASSERT_EQ(g.size(), 1u) << c.steps;
    const auto nids = model.masterNodeIdsForNids(g);
    EXPECT_EQ(model.master()->find(nids[0])->attr(c.attr), c.value) << c.steps;
    EXPECT_EQ(model.masterBlendCaps(g)["release"], true);
    model.undo();
  }
  EXPECT_EQ(text(), before);

  const std::vector<std::string> compound = model.masterCompoundMake({mark("p2"), mark("p1")});
  ASSERT_EQ(compound.size(), 1u);
  const svgscene::Node* cp = model.master()->find(model.masterNodeIdsForNids(compound)[0]);
  EXPECT_TRUE(cp->attr("transform").empty());
  EXPECT_EQ(cp->attr("fill"), "red");
  bool release = false;
  model.masterStructureCaps(compound, nullptr, nullptr, &release);
  EXPECT_TRUE(release);
  EXPECT_EQ(model.masterCompoundRelease(compound).size(), 2u);

  // Crop marks: made twice, one group; the argument comes back.
  const std::vector<std::string> sel{mark("cm")};
  EXPECT_TRUE(model.masterCropMarksMake({}).empty());
  EXPECT_EQ(model.masterCropMarksCaps({})["make"], false);
  const std::size_t at = steps();
  EXPECT_EQ(model.masterCropMarksMake(sel), sel);
  EXPECT_EQ(model.masterCropMarksMake(sel), sel);
  EXPECT_EQ(steps(), at + 2);
  EXPECT_EQ(model.masterCropMarksCaps(sel)["release"], true);
  EXPECT_TRUE(model.masterCropMarksRelease());
  EXPECT_FALSE(model.masterCropMarksRelease());
}

TEST_F(ModelStructure, GroupingClippingAndSymbols) {
  load(
      "<g id='L1'><title>One</title><g id='iso'><rect id='i1' width='1' height='1'/>"
      "<rect id='i2' width='1' height='1'/></g><rect id='o' width='3' height='3'/></g>"
      "<g id='L2'><title>Two</title><rect id='z' width='2' height='2'/></g>");
  model.masterSetIsolationContext(by_id(model, "iso")->nid);
  std::vector<std::string> g = model.masterGroup({mark("i1"), mark("i2")}, std::nullopt);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(order("iso"), by_id(model, "iso")->children.back().attr("id") + " ");
  model.undo();
  // One node outside the isolated group: the group goes into the named layer, on top.
  g = model.masterGroup({mark("i1"), mark("z")}, "Two");
  ASSERT_EQ(g.size(), 1u);
  const svgscene::Node& top = by_id(model, "L2")->children.back();
  EXPECT_EQ(top.attr("data-fnwa-nid"), g[0]);
  EXPECT_EQ(top.children.size(), 2u);
  model.undo();
  model.masterSetIsolationContext(0);

  // No defs yet: clipping makes one first in the content root.
  const std::vector<std::string> clip = model.masterClipMake({mark("o"), mark("i1")});
  ASSERT_EQ(clip.size(), 1u);
  EXPECT_EQ(model.master()->root().children.front().tag == "svg"
                ? model.master()->root().children.front().children.front().tag
                : std::string("defs"),
            "defs");
  EXPECT_TRUE(model.masterUngroup(clip).empty());
  bool ungroup = true, clippedOnly = false;
  model.masterStructureCaps(clip, &ungroup, &clippedOnly, nullptr);
  EXPECT_FALSE(ungroup);
  EXPECT_TRUE(clippedOnly);
  model.masterStructureCaps(clip, nullptr, nullptr, nullptr);
  model.masterClipCaps(clip, nullptr, nullptr);
  bool make = true, rel = false;
  model.masterClipCaps(clip, &make, &rel);
  EXPECT_TRUE(rel);
  EXPECT_FALSE(model.masterClipRelease(clip).empty());

  const std::vector<std::string> inst = model.masterSymbolCreate({mark("z")});
  ASSERT_EQ(inst.size(), 1u);
  EXPECT_EQ(model.master()->find(model.masterNodeIdsForNids(inst)[0])->tag, "use");
  EXPECT_EQ(model.undoLabel(), "Create Symbol");
}

}  // namespace
}  // namespace fenwa
