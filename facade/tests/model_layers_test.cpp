#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "document/layers.h"
#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::commit_attr;
using test::svg;

std::string layer(const std::string& name, const std::string& attrs = "") {
  return "<g" + attrs + "><title>" + name + "</title></g>";
}

const std::string kGuides = layer("Guides", " id='fnwa_guides_layer'");

class ModelLayers : public ::testing::Test {
 protected:
  void load(const std::string& body) { ASSERT_TRUE(model.loadMasterSVG(svg(body))); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& l : svgscene::list_layers(model.master()->root())) out.push_back(l.name);
    return out;
  }
  json list(const std::string& current) {
    return json::parse(model.masterLayersJSONWithCurrentLayer(current).value_or("null"));
  }
  std::uint64_t steps() { return model.master()->history.steps.size(); }
  FNWASkiaModel model;
};

TEST_F(ModelLayers, ListTopFirstWithoutTheGuides) {
  load(layer("Base") + kGuides + layer("Top") + layer("Painted", " data-fnwa-color='#123456'"));
  EXPECT_EQ(list("Base"), json::parse(R"([
      {"name":"Painted","visible":true,"locked":false,"current":false,"color":"#123456"},
      {"name":"Top","visible":true,"locked":false,"current":false,"color":"#3BA84F"},
      {"name":"Base","visible":true,"locked":false,"current":true,"color":"#4F80FF"}])"));
  ASSERT_TRUE(model.masterLayerSetVisible("Top", false));
  ASSERT_TRUE(model.masterLayerSetLocked("Top", true));
  ASSERT_TRUE(model.masterLayerSetColor("Top", "#abcdef"));
  EXPECT_EQ(list("")[1], json::parse(R"(
      {"name":"Top","visible":false,"locked":true,"current":false,"color":"#abcdef"})"));
  EXPECT_FALSE(model.masterLayerSetVisible("Nope", false));
  EXPECT_FALSE(model.masterLayerSetLocked(std::nullopt, false));

  FNWASkiaModel empty;
  EXPECT_EQ(empty.masterLayersJSONWithCurrentLayer(""), std::nullopt);
  ASSERT_TRUE(empty.loadMasterSVG("<g/>"));
  EXPECT_EQ(empty.masterLayersJSONWithCurrentLayer(""), "[]");
}

TEST_F(ModelLayers, CreateTakesAFreeDefaultNameAndRefusesTakenNames) {
  load(layer("Layer 1") + layer("Layer 3"));
  ASSERT_TRUE(model.masterLayerCreate(""));
  EXPECT_EQ(model.currentLayer(), "Layer 2");
  EXPECT_EQ(model.undoLabel(), "Create Layer");
  ASSERT_TRUE(model.masterLayerCreate("Ink"));
  EXPECT_EQ(model.masterCurrentLayerName(), "Ink");

  // A taken name would make a layer that name lookups never reach.
  const auto before = steps();
  EXPECT_FALSE(model.masterLayerCreate("Layer 1"));
  EXPECT_EQ(steps(), before);
  EXPECT_EQ(model.currentLayer(), "Ink");
  EXPECT_EQ(names(), (std::vector<std::string>{"Layer 1", "Layer 3", "Layer 2", "Ink"}));
}

TEST_F(ModelLayers, DeletingTheCurrentLayerNeverSelectsTheGuides) {
  load(layer("A") + layer("B") + kGuides);
  ASSERT_TRUE(model.masterSetCurrentLayer("B"));
  ASSERT_TRUE(model.masterLayerDelete("B"));
  EXPECT_EQ(model.currentLayer(), "A");
  // The guides layer never becomes the target through the current name either.
  const svgscene::Node& root = model.master()->root();
  EXPECT_EQ(fnwa_target_layer_nid(root, "", "Guides"), fnwa_layer_nid_by_name(root, "A"));
  EXPECT_EQ(fnwa_target_layer_nid(root, "Guides", "A"), fnwa_layer_nid_by_name(root, "Guides"));
  EXPECT_FALSE(model.masterSetCurrentLayer("Nope"));
  EXPECT_FALSE(model.masterLayerDelete("Nope"));

  FNWASkiaModel guides_only;
  ASSERT_TRUE(guides_only.loadMasterSVG(svg(kGuides)));
  EXPECT_EQ(fnwa_target_layer_nid(guides_only.master()->root(), "", ""), 0u);
  EXPECT_EQ(guides_only.masterCurrentLayerName(), std::nullopt);
}

TEST_F(ModelLayers, CurrentNameFallsBackWhenItsLayerIsGone) {
  load(layer("A") + layer("B") + kGuides);
  ASSERT_TRUE(model.masterLayerCreate("C"));
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.currentLayer(), "C");
  EXPECT_EQ(model.masterCurrentLayerName(), "B");
}

TEST_F(ModelLayers, RenameAndOptionsFollowTheCurrentLayer) {
  load(layer("A") + layer("B"));
  ASSERT_TRUE(model.masterSetCurrentLayer("A"));
  EXPECT_FALSE(model.masterLayerRename("A", "B"));
  EXPECT_FALSE(model.masterLayerRename("A", "A"));
  ASSERT_TRUE(model.masterLayerRename("A", "A2"));
  EXPECT_EQ(model.currentLayer(), "A2");
  ASSERT_TRUE(model.masterLayerSetOptions("A2", "", "#111111", true, true));
  EXPECT_EQ(model.currentLayer(), "A2");
  EXPECT_EQ(model.undoLabel(), "Layer Options");
  ASSERT_TRUE(model.masterLayerSetOptions("A2", "A3", "", true, true));
  EXPECT_EQ(model.currentLayer(), "A3");
  EXPECT_FALSE(model.masterLayerSetOptions("A3", "B", "", true, true));
}

TEST_F(ModelLayers, MoveClampsToTheStack) {
  load(layer("A") + layer("B") + layer("C"));
  ASSERT_TRUE(model.masterLayerMove("B", 5));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "B"}));
  ASSERT_TRUE(model.masterLayerMove("B", -5));
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "C"}));
  const auto before = steps();
  EXPECT_FALSE(model.masterLayerMove("C", 1));
  EXPECT_FALSE(model.masterLayerMove("C", 0));
  EXPECT_FALSE(model.masterLayerMove(std::nullopt, 1));
  EXPECT_EQ(steps(), before);
  ASSERT_TRUE(model.masterLayerMove("C", std::numeric_limits<std::int64_t>::min()));
  EXPECT_EQ(names(), (std::vector<std::string>{"C", "B", "A"}));
  ASSERT_TRUE(model.masterLayerMove("C", std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(ModelLayers, CloneMergeAndReverse) {
  load(layer("A") + "<g id='l2'><title>B</title><rect id='r'/></g>");
  ASSERT_TRUE(model.masterLayerClone("B", "B copy"));
  EXPECT_EQ(model.currentLayer(), "B copy");
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "B copy"}));
  EXPECT_FALSE(model.masterLayerClone("B", "A"));
  EXPECT_FALSE(model.masterLayerClone("B", ""));

  ASSERT_TRUE(model.masterLayerMergeDown("B copy"));
  EXPECT_EQ(model.currentLayer(), "B");
  EXPECT_EQ(model.undoLabel(), "Merge Layer");
  ASSERT_TRUE(model.masterLayersReverse());
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A"}));
  ASSERT_TRUE(model.masterLayerMergeAll());
  EXPECT_EQ(names(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(model.currentLayer(), "B");

  FNWASkiaModel first;
  ASSERT_TRUE(first.loadMasterSVG(svg(layer("Only") + layer("Next"))));
  EXPECT_FALSE(first.masterLayerMergeDown("Only"));
  EXPECT_FALSE(first.masterLayerDelete("Nope"));
}

// A layer command with a dialog's preview open: the preview is rolled back and closed first, so
// its edits never reach the command's undo step.
TEST_F(ModelLayers, CommandsCloseAnOpenPreviewFirst) {
  load(layer("A") + "<g><title>B</title><rect id='r' width='1'/></g>");
  const std::uint64_t r = by_id(model, "r")->nid;
  struct Command {
    const char* name;
    std::function<bool()> run;
  } commands[] = {
      {"create", [&] { return model.masterLayerCreate("C"); }},
      {"visible", [&] { return model.masterLayerSetVisible("B", false); }},
      {"rename", [&] { return model.masterLayerRename("A", "A2"); }},
      {"move", [&] { return model.masterLayerMove("B", -1); }},
      {"reverse", [&] { return model.masterLayersReverse(); }},
      {"merge all", [&] { return model.masterLayerMergeAll(); }},
  };
  for (const Command& c : commands) {
    model.openPreview("Preview")->set_attr(r, "width", "9");
    ASSERT_TRUE(c.run()) << c.name;
    EXPECT_EQ(model.preview(), nullptr) << c.name;
    EXPECT_EQ(by_id(model, "r")->attr("width"), "1") << c.name;
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(by_id(model, "r")->attr("width"), "1") << c.name;
    ASSERT_TRUE(model.redo());
  }
}

TEST(ModelLayersWithoutMaster, RefuseEverything) {
  FNWASkiaModel model;
  EXPECT_FALSE(model.masterLayerCreate("A"));
  EXPECT_FALSE(model.masterLayerDelete("A"));
  EXPECT_FALSE(model.masterLayerMergeAll());
  EXPECT_FALSE(model.masterLayersReverse());
  EXPECT_FALSE(model.masterSetCurrentLayer("A"));
  EXPECT_EQ(model.masterCurrentLayerName(), std::nullopt);
}

}  // namespace
}  // namespace fenwa
