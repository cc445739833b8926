#include "document/layers.h"

#include <gtest/gtest.h>

#include "document/document_element.h"
#include "document_test_util.h"
#include "scene/id_allocator.h"

namespace svgscene {
namespace {

using testing::child_ids;
using testing::nid_of;
using testing::text_of;

const char* const kThree =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"urn:se\" id=\"root\">"
    "<defs id=\"d\"/>"
    "<g id=\"L1\"><se:title>One</se:title><rect id=\"r1\"/><circle id=\"c1\"/></g>"
    "<g id=\"L2\" display=\"None\" data-locked=\"true\"><title>Two</title><rect id=\"r2\"/></g>"
    "<g id=\"L3\" display=\"none\"><se:title>Three</se:title><path id=\"p3\" "
    "data-fnwa-pivot=\"1\"/></g>"
    "</svg>";

class LayersTest : public ::testing::Test {
 protected:
  LayersTest() : scene(parse(kThree)) {}
  std::uint64_t nid(const std::string& id) { return nid_of(scene.root(), id); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const LayerInfo& info : list_layers(scene.root())) out.push_back(info.name);
    return out;
  }
  const Node& content() { return *svg_content(scene.root()); }
  Scene scene;
};

TEST_F(LayersTest, ListingReadsNamesVisibilityAndLocks) {
  auto layers = list_layers(scene.root());
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].name, "One");
  EXPECT_TRUE(layers[0].visible);
  EXPECT_FALSE(layers[0].locked);
  EXPECT_EQ(layers[1].name, "Two");  // unprefixed title counts
  EXPECT_TRUE(layers[1].visible);    // "None" is not "none"
  EXPECT_TRUE(layers[1].locked);     // older lock attribute
  EXPECT_FALSE(layers[2].visible);
  EXPECT_EQ(layers[2].nid, nid("L3"));
}

TEST_F(LayersTest, NoContentRootMeansNoLayers) {
  Scene empty(parse("<!-- nothing -->"));
  EXPECT_TRUE(list_layers(empty.root()).empty());
  EXPECT_EQ(layer_create(empty, "A"), 0u);
  EXPECT_FALSE(layers_reverse(empty));
}

TEST_F(LayersTest, CreateMakesValidUniqueIdAndEscapedTitle) {
  std::uint64_t made = layer_create(scene, "My new layer");
  ASSERT_NE(made, 0u);
  const Node* layer = scene.find(made);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->attr("id"), "My_new_layer");
  EXPECT_EQ(content().children.back().nid, made);  // on top
  EXPECT_EQ(scene.history.steps.size(), 1u);

  // Markup characters: stored escaped, listed and found by the real name.
  std::uint64_t amp = layer_create(scene, "A&B");
  const Node* amp_layer = scene.find(amp);
  EXPECT_EQ(find_layer_title(*amp_layer)->children[0].text, "A&amp;B");
  EXPECT_EQ(names().back(), "A&B");
  EXPECT_NE(text_of(scene).find("<se:title>A&amp;B</se:title>"), std::string::npos);
  EXPECT_EQ(amp_layer->attr("id"), "A_B");

  // An id that would clash with an existing one gets a suffix.
  std::uint64_t clash = layer_create(scene, "L1");
  EXPECT_EQ(scene.find(clash)->attr("id"), "L1_2");
  std::uint64_t digits = layer_create(scene, "2 go");
  EXPECT_EQ(scene.find(digits)->attr("id"), "_2_go");
}

TEST_F(LayersTest, CreateDeclaresTitlePrefixWhenMissing) {
  Scene bare(parse("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"));
  ASSERT_NE(layer_create(bare, "A"), 0u);
  EXPECT_EQ(svg_content(bare.root())->attr_opt("se").value_or(""), kSvgEditNamespace);
  bare.undo();
  EXPECT_EQ(text_of(bare), "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>");
}

TEST_F(LayersTest, DeleteNeedsTwoLayersAndClearsSelection) {
  scene.selection = {nid("r1")};
  EXPECT_FALSE(layer_delete(scene, nid("r1")));  // not a layer
  EXPECT_TRUE(layer_delete(scene, nid("L1")));
  EXPECT_TRUE(scene.selection.empty());
  EXPECT_TRUE(layer_delete(scene, nid("L2")));
  EXPECT_FALSE(layer_delete(scene, nid("L3")));  // the last one stays
  EXPECT_EQ(names(), std::vector<std::string>{"Three"});
}

TEST_F(LayersTest, RenameRefusesClashesAndSameName) {
  EXPECT_FALSE(layer_rename(scene, nid("L1"), "Two"));
  EXPECT_FALSE(layer_rename(scene, nid("L1"), "One"));
  EXPECT_EQ(scene.history.steps.size(), 0u);
  EXPECT_TRUE(layer_rename(scene, nid("L1"), "Fish & Chips"));
  EXPECT_EQ(names()[0], "Fish & Chips");
  // The duplicate check sees the real name, not its stored form.
  EXPECT_FALSE(layer_rename(scene, nid("L2"), "Fish & Chips"));
  EXPECT_TRUE(layer_rename(scene, nid("L2"), "Fish &amp; Chips"));
  EXPECT_EQ(names()[1], "Fish &amp; Chips");
  scene.undo();
  scene.undo();
  EXPECT_EQ(names()[0], "One");
}

TEST_F(LayersTest, RenameReopensEmptyElementTitle) {
  Scene s(
      parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"a\"><title/></g>"
            "<g id=\"b\"><title>B</title></g></svg>"));
  ASSERT_TRUE(layer_rename(s, nid_of(s.root(), "a"), "New"));
  EXPECT_NE(text_of(s).find("<g id=\"a\"><title>New</title></g>"), std::string::npos);
}

TEST_F(LayersTest, LockDropsLayerContentFromSelection) {
  std::uint64_t other = nid("r2");
  scene.selection = {nid("r1"), other, nid("L1")};
  EXPECT_TRUE(layer_set_locked(scene, nid("L1"), true));
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{other});
  EXPECT_TRUE(list_layers(scene.root())[0].locked);
  // Unlocking removes the older attribute as well.
  EXPECT_TRUE(layer_set_locked(scene, nid("L2"), false));
  EXPECT_FALSE(scene.find(nid("L2"))->attr_opt("data-locked").has_value());
  EXPECT_FALSE(list_layers(scene.root())[1].locked);
  EXPECT_FALSE(layer_set_locked(scene, nid("r1"), true));
}

TEST_F(LayersTest, VisibilityAndColour) {
  EXPECT_TRUE(layer_set_visible(scene, nid("L3"), true));
  EXPECT_EQ(scene.find(nid("L3"))->attr("display"), "inline");
  EXPECT_TRUE(layer_set_color(scene, nid("L1"), "#FF0000"));
  EXPECT_FALSE(layer_set_color(scene, nid("L1"), "#FF0000"));  // nothing changed
  EXPECT_FALSE(layer_set_color(scene, nid("r1"), "#00FF00"));  // no title child
  EXPECT_EQ(scene.find(nid("L1"))->attr("data-fnwa-color"), "#FF0000");
}

TEST_F(LayersTest, OptionsSkipClashingRenameButApplyTheRest) {
  EXPECT_TRUE(layer_set_options(scene, nid("L1"), "Two", "#123456", false, true));
  auto layers = list_layers(scene.root());
  EXPECT_EQ(layers[0].name, "One");
  EXPECT_FALSE(layers[0].visible);
  EXPECT_TRUE(layers[0].locked);
  EXPECT_EQ(scene.find(nid("L1"))->attr("data-fnwa-color"), "#123456");
  EXPECT_EQ(scene.history.steps.size(), 1u);
  EXPECT_TRUE(layer_set_options(scene, nid("L1"), "Uno", "", false, std::nullopt));
  EXPECT_EQ(list_layers(scene.root())[0].name, "Uno");
  EXPECT_TRUE(list_layers(scene.root())[0].locked);
  EXPECT_FALSE(layer_set_options(scene, nid("L1"), "Uno", "", false, std::nullopt));
}

TEST_F(LayersTest, ReorderKeepsNonLayerChildrenInPlace) {
  EXPECT_TRUE(layer_reorder(scene, nid("L1"), 2));
  EXPECT_EQ(child_ids(content()), (std::vector<std::string>{"d", "L2", "L3", "L1"}));
  EXPECT_FALSE(layer_reorder(scene, nid("L1"), 3));
  EXPECT_FALSE(layer_reorder(scene, nid("L1"), 2));
  EXPECT_TRUE(layer_reorder(scene, nid("L1"), 0));
  EXPECT_EQ(child_ids(content()), (std::vector<std::string>{"d", "L1", "L2", "L3"}));
  EXPECT_TRUE(layer_reorder(scene, nid("L3"), 1));
  EXPECT_EQ(child_ids(content()), (std::vector<std::string>{"d", "L1", "L3", "L2"}));
}

TEST_F(LayersTest, MoveElementsIntoLayerOnTop) {
  EXPECT_TRUE(move_selection_to_layer(scene, {nid("r2"), nid("r1")}, nid("L3")));
  const Node& l3 = *scene.find(nid("L3"));
  EXPECT_EQ(child_ids(l3), (std::vector<std::string>{"", "p3", "r2", "r1"}));
  EXPECT_FALSE(move_selection_to_layer(scene, {nid("r1")}, nid("r1")));  // not a layer
}

TEST_F(LayersTest, MoveRefusesLayerItselfOrItsAncestors) {
  const std::string before = text_of(scene);
  const std::uint64_t content_nid = content().nid;
  EXPECT_FALSE(move_selection_to_layer(scene, {nid("r1"), nid("L1")}, nid("L1")));
  EXPECT_FALSE(move_selection_to_layer(scene, {content_nid}, nid("L1")));
  EXPECT_EQ(text_of(scene), before);
  EXPECT_EQ(scene.history.steps.size(), 0u);
}

TEST_F(LayersTest, CloneMakesPlainLayerWithFreshIdsAbove) {
  EXPECT_EQ(layer_clone_id_count(scene.root(), nid("L3")), 1u);
  ASSERT_TRUE(layer_set_color(scene, nid("L3"), "#abcdef"));
  ASSERT_TRUE(layer_set_locked(scene, nid("L3"), true));
  Scene nested(
      parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"L\"><title>L</title>"
            "<g id=\"g\"><rect id=\"a\"/><rect/></g><circle id=\"c\"/></g></svg>"));
  EXPECT_EQ(layer_clone_id_count(nested.root(), nid_of(nested.root(), "L")), 4u);
  std::uint64_t copy =
      layer_clone(nested, nid_of(nested.root(), "L"), "L copy", {"n1", "n2", "n3", "n4"});
  ASSERT_NE(copy, 0u);
  const Node& c = *nested.find(copy);
  EXPECT_TRUE(c.attrs.empty());
  EXPECT_EQ(layer_title_text(c), "L copy");
  // Post-order: children first.
  EXPECT_EQ(c.children[1].children[0].attr("id"), "n1");
  EXPECT_EQ(c.children[1].children[1].attr("id"), "n2");
  EXPECT_EQ(c.children[1].attr("id"), "n3");
  EXPECT_EQ(c.children[2].attr("id"), "n4");

  std::uint64_t l3 = layer_clone(scene, nid("L3"), "Three copy", {"x1"});
  const Node& copy3 = *scene.find(l3);
  EXPECT_TRUE(copy3.attrs.empty());  // visible, unlocked, colourless
  EXPECT_EQ(copy3.children[1].attr("id"), "x1");
  EXPECT_FALSE(copy3.children[1].attr_opt("data-fnwa-pivot").has_value());
  EXPECT_EQ(child_ids(content()), (std::vector<std::string>{"d", "L1", "L2", "L3", ""}));
  EXPECT_EQ(layer_clone(scene, nid("r1"), "x", {}), 0u);
}

TEST_F(LayersTest, MergeDownPassesOverNonLayers) {
  Scene s(
      parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><defs id=\"d\"/>"
            "<g id=\"A\"><title>A</title><rect id=\"a\"/></g><defs id=\"d2\"/>"
            "<g id=\"B\"><title>B</title><rect id=\"b\"/>text<circle id=\"b2\"/></g></svg>"));
  EXPECT_FALSE(layer_merge_down(s, nid_of(s.root(), "A")));  // nothing below
  EXPECT_TRUE(layer_merge_down(s, nid_of(s.root(), "B")));
  const Node& a = *s.find(nid_of(s.root(), "A"));
  EXPECT_EQ(child_ids(a), (std::vector<std::string>{"", "a", "b", "b2"}));
  EXPECT_EQ(layer_title_text(a), "A");
  EXPECT_EQ(list_layers(s.root()).size(), 1u);
  s.undo();
  EXPECT_EQ(list_layers(s.root()).size(), 2u);
}

TEST_F(LayersTest, MergeAllKeepsStackingOrder) {
  EXPECT_TRUE(layer_merge_all(scene));
  auto layers = list_layers(scene.root());
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].name, "One");
  EXPECT_EQ(child_ids(*scene.find(layers[0].nid)),
            (std::vector<std::string>{"", "r1", "c1", "r2", "p3"}));
  EXPECT_FALSE(layer_merge_all(scene));
}

TEST_F(LayersTest, ReverseMovesGroupsAfterOtherChildren) {
  Scene s(
      parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><defs id=\"d\"/>"
            "<g id=\"L1\"><title>1</title></g><rect id=\"X\"/><g id=\"L2\"><title>2</title></g>"
            "</svg>"));
  EXPECT_TRUE(layers_reverse(s));
  EXPECT_EQ(child_ids(*svg_content(s.root())), (std::vector<std::string>{"d", "X", "L2", "L1"}));
}

TEST(LayerHelpers, DefaultNameAndLocate) {
  EXPECT_EQ(default_layer_name({}), "Layer 1");
  EXPECT_EQ(default_layer_name({"Layer 1", "Layer 3"}), "Layer 2");
  Document doc = parse("<svg><g><rect id=\"r\"/></g></svg>");
  std::uint64_t r = nid_of(doc.root, "r");
  std::size_t index = 9;
  const Node* parent = locate_in_parent(doc.root, r, index);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(parent->tag, "g");
  EXPECT_TRUE(subtree_contains(*svg_content(doc.root), r));
  EXPECT_FALSE(subtree_contains(*parent->children.data(), r));
}

TEST(LayerHelpers, DeepTreesDoNotOverflow) {
  std::string markup = "<svg><g id=\"L\"><title>L</title>";
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) markup += "<g>";
  markup += "<rect id=\"deep\"/>";
  for (int i = 0; i < depth; ++i) markup += "</g>";
  markup += "</g></svg>";
  Scene s(parse(markup));
  std::uint64_t deep = nid_of(s.root(), "deep");
  EXPECT_TRUE(subtree_contains(s.root(), deep));
  std::size_t index = 0;
  EXPECT_NE(locate_in_parent(s.root(), deep, index), nullptr);
  EXPECT_EQ(layer_clone_id_count(s.root(), nid_of(s.root(), "L")),
            static_cast<std::size_t>(depth) + 1);
  IdAllocator ids(s.root());
  std::vector<std::string> fresh;
  for (int i = 0; i < depth + 1; ++i) fresh.push_back(ids.next());
  EXPECT_NE(layer_clone(s, nid_of(s.root(), "L"), "copy", fresh), 0u);
}

}  // namespace
}  // namespace svgscene
