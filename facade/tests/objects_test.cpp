#include <gtest/gtest.h>

#include "document/object_state.h"
#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

TEST(StripVisibility, DropsOnlyHidingDeclarations) {
  const std::pair<const char*, const char*> cases[] = {
      {"fill:red;visibility:hidden", "fill:red"},
      {"display:none", ""},
      {"fill: red ;stroke:blue", "fill: red ;stroke:blue"},  // nothing dropped: byte for byte
      {" Display : none; fill:red ;; stroke:blue", "fill:red; stroke:blue"},
      {"", ""},
  };
  for (const auto& [in, want] : cases)
    EXPECT_EQ(svgscene::fnwa_strip_visibility_decls(in), want) << in;
}

class Objects : public ::testing::Test {
 protected:
  void load(const std::string& body) { ASSERT_TRUE(model.loadMasterSVG(svg(body))); }
  std::string attr(const std::string& id, const std::string& name) {
    const svgscene::Node* n = by_id(model, id);
    return n ? n->attr(name) : "<gone>";
  }
  bool has(const std::string& id, const std::string& name) {
    const svgscene::Node* n = by_id(model, id);
    return n && n->find(name);
  }
  std::string mark(const std::string& id) { return attr(id, "data-fnwa-nid"); }
  FNWASkiaModel model;
};

TEST_F(Objects, HideAndShowAreOneStepEachAndShowAllLeavesLayersHidden) {
  load(
      "<g id='L' visibility='hidden'><title>L</title><rect id='a' data-fnwa-nid='5'/>"
      "<rect id='b' style='fill:red;visibility:hidden'/><rect id='c' display='none'/>"
      "<rect id='d' style='fill: red ;stroke:blue'/></g>");
  model.master()->selection = {by_id(model, "a")->nid};
  EXPECT_TRUE(model.masterHideSelection({"5", "nothing"}));
  EXPECT_EQ(attr("a", "visibility"), "hidden");
  EXPECT_TRUE(model.master()->selection.empty());
  model.master()->selection = {by_id(model, "a")->nid};
  EXPECT_FALSE(model.masterHideSelection({"5"}));  // already hidden: no step
  EXPECT_EQ(model.master()->selection.size(), 1u);
  EXPECT_TRUE(model.masterShowAll());
  EXPECT_EQ(attr("L", "visibility"), "hidden");
  EXPECT_FALSE(has("a", "visibility"));
  EXPECT_EQ(attr("b", "style"), "fill:red");
  EXPECT_FALSE(has("c", "display"));
  EXPECT_EQ(by_id(model, "d")->find("style")->value, "fill: red ;stroke:blue");
  EXPECT_FALSE(model.masterShowAll());
  model.undo();
  EXPECT_EQ(attr("a", "visibility"), "hidden");
}

TEST_F(Objects, VisibleByIdRemovesVisibleToo) {
  load(
      "<g><title>L</title><rect id='a' visibility='visible'/><rect id='b' style='display:none'/>"
      "</g>");
  EXPECT_FALSE(model.masterSetElementsVisible({}, true));
  EXPECT_FALSE(model.masterSetElementsVisible({"nope"}, true));
  EXPECT_TRUE(model.masterSetElementsVisible({"a", "nope", "b"}, true));
  EXPECT_FALSE(has("a", "visibility"));
  EXPECT_FALSE(has("b", "style"));
  EXPECT_TRUE(model.masterSetElementsVisible({"b"}, false));
  EXPECT_EQ(attr("b", "visibility"), "hidden");
}

TEST_F(Objects, LockingPrunesTheSelectionAndUnlockAllClearsEveryForm) {
  load(
      "<g><title>L</title><g id='g'><rect id='in'/></g><rect id='out'/>"
      "<rect id='x' locked='1' pointer-events='none'/><rect id='y' data-fnwa-locked='true'/>"
      "<rect id='z' data-locked='true'/></g>");
  model.master()->selection = {by_id(model, "in")->nid, by_id(model, "out")->nid};
  EXPECT_TRUE(model.masterSetElementsLocked({"g"}, true));
  EXPECT_EQ(attr("g", "locked"), "1");
  EXPECT_EQ(model.master()->selection, std::vector<std::uint64_t>{by_id(model, "out")->nid});
  EXPECT_FALSE(model.masterSetElementsLocked({"g"}, true));
  EXPECT_TRUE(model.masterUnlockAll());
  for (const char* id : {"g", "x", "y", "z"}) {
    EXPECT_FALSE(has(id, "locked") || has(id, "data-fnwa-locked") || has(id, "data-locked") ||
                 has(id, "pointer-events"))
        << id;
  }
  EXPECT_FALSE(model.masterUnlockAll());
}

TEST_F(Objects, RenameTrimsAndRefusesNoChange) {
  load("<g><title>L</title><rect id='a'/></g>");
  EXPECT_FALSE(model.masterSetElementName("a", std::nullopt));
  EXPECT_TRUE(model.masterSetElementName("a", " Sun\n"));
  EXPECT_EQ(attr("a", "data-name"), "Sun");
  EXPECT_FALSE(model.masterSetElementName("a", "Sun"));
  EXPECT_FALSE(model.masterSetElementName("nope", "x"));
  EXPECT_TRUE(model.masterSetElementName("a", ""));
  EXPECT_FALSE(has("a", "data-name"));
}

TEST_F(Objects, EditsEndAnOpenPreviewFirst) {
  load("<g><title>L</title><rect id='a'/></g>");
  svgscene::Transaction* tx = model.openPreview("Preview");
  ASSERT_NE(tx, nullptr);
  tx->set_attr(by_id(model, "a")->nid, "fill", std::string("red"));
  EXPECT_TRUE(model.masterSetElementsVisible({"a"}, false));
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_FALSE(has("a", "fill"));
  model.undo();
  EXPECT_FALSE(has("a", "visibility"));
}

TEST_F(Objects, SelectAllStampsRepairsAndTakesOnlySelectableDirectChildren) {
  load(
      "<g id='L'><title>L</title><rect id='a'/><rect id='b' data-fnwa-nid='7'/>"
      "<rect id='c' data-fnwa-nid='7'/><rect id='e' data-fnwa-nid=''/><rect id='l' locked='1'/>"
      "<g id='grp' display='none'><rect id='deep'/></g><rect id='n' data-fnwa-nid='12abc'/></g>"
      "<defs><rect id='def'/></defs>");
  const std::vector<std::string> got = model.masterSelectAllNids("L");
  // 12abc counts as 12: the repeated 7 becomes 13, then a and e get 14 and 15 (an empty mark
  // names nothing, so it gets a fresh one).
  EXPECT_EQ(mark("c"), "13");
  EXPECT_EQ(got, (std::vector<std::string>{"14", "7", "13", "15", "12abc"}));
  EXPECT_EQ(mark("e"), "15");
  for (const std::string& m : got) {
    EXPECT_NE(svgscene::find_by_nid_indexed(model.master()->root(), m), nullptr) << m;
  }
  EXPECT_EQ(model.masterNidsForElementIds({"a", "a", "deep", "def", "l", ""}),
            std::vector<std::string>{"14"});
}

TEST_F(Objects, SelectAllInALockedOrHiddenLayer) {
  load(
      "<g id='H' visibility='hidden'><title>H</title><rect id='v' visibility='visible'/>"
      "<rect id='h'/></g><g id='K' data-fnwa-locked='true'><title>K</title><rect id='k'/></g>"
      "<g id='D' display='none'><title>D</title><rect id='dd' visibility='visible'/></g>");
  const std::vector<std::string> hidden_layer = model.masterSelectAllNids("H");
  EXPECT_EQ(hidden_layer, std::vector<std::string>{mark("v")});
  EXPECT_TRUE(model.masterSelectAllNids("K").empty());
  EXPECT_TRUE(model.masterSelectAllNids("D").empty());
}

TEST(ObjectsDepth, WalksReachTheBottomOfDeepTrees) {
  const int depth = 100000;
  std::string body = "<g><title>L</title>";
  for (int i = 0; i < depth; ++i) body += "<g>";
  body += "<rect id='leaf' visibility='hidden' locked='1'/>";
  for (int i = 0; i < depth; ++i) body += "</g>";
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(svg(body + "</g>")));
  EXPECT_TRUE(model.masterShowAll());
  EXPECT_TRUE(model.masterUnlockAll());
  EXPECT_EQ(by_id(model, "leaf")->attr("visibility"), "");
  EXPECT_EQ(model.masterNidsForElementIds({"leaf"}).size(), 1u);
}

}  // namespace
}  // namespace fenwa
