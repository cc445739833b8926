#include "generators/markup.h"

#include <gtest/gtest.h>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene::gen {
namespace {

const char kDots[] =
    "{\"generator\":\"dot-lattice\",\"seed\":3,\"params\":{\"cols\":2,\"rows\":2,\"jitter\":0}}";

TEST(GeneratorMarkup, PreviewDocument) {
  EXPECT_EQ(generator_preview_from_text(kDots, 20, 20),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 "
            "20\"><circle cx=\"5\" cy=\"5\" r=\"2.5\" fill=\"#000000\" stroke=\"none\"/><circle "
            "cx=\"15\" cy=\"5\" r=\"2.5\" fill=\"#000000\" stroke=\"none\"/><circle cx=\"5\" "
            "cy=\"15\" r=\"2.5\" fill=\"#000000\" stroke=\"none\"/><circle cx=\"15\" cy=\"15\" "
            "r=\"2.5\" fill=\"#000000\" stroke=\"none\"/></svg>");
  EXPECT_EQ(generator_preview_from_text(kDots, 0.5, 20), "");
  EXPECT_EQ(generator_preview_from_text(kDots, 20, 0.5), "");
  EXPECT_EQ(generator_preview_from_text(kDots, 150000, 20), "");
  EXPECT_EQ(generator_preview_from_text("{", 20, 20), "");
  // The definition's own position is ignored; sizes are written to hundredths.
  GeneratorDef def;
  ASSERT_TRUE(generator_def_parse(kDots, def));
  def.mode = "object";
  def.x = 300;
  def.y = 40;
  def.w = 99.999;
  def.h = 0.125 + 20;
  const std::string svg = generator_preview_svg(def);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"20.13\" "
                      "viewBox=\"0 0 100 20.13\"><circle cx=\"25\"",
                      0),
            0u);
}

TEST(GeneratorMarkup, GroupCarriesNameAndDefinition) {
  GeneratorDef def;
  ASSERT_TRUE(generator_def_parse(kDots, def));
  def.x = 10;
  def.w = 20;
  def.h = 20;
  const std::string g = generator_group_markup(def);
  EXPECT_EQ(g.rfind("<g data-name=\"Dot Lattice\" data-fnwa-generator=\"{&quot;v&quot;:1,&quot;"
                    "generator&quot;:&quot;dot-lattice&quot;,&quot;seed&quot;:3,",
                    0),
            0u);
  EXPECT_NE(g.find("\"><circle cx=\"15\" cy=\"5\""), std::string::npos);
  EXPECT_EQ(g.substr(g.size() - 4), "</g>");
  Document doc = parse(g);
  EXPECT_EQ(generator_def_attr(doc.root.children[0]), generator_def_json(def));
  def.w = 0.5;
  EXPECT_EQ(generator_group_markup(def), "");
}

class GeneratorInsert : public ::testing::Test {
 protected:
  Scene scene{
      parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><clipPath id=\"m1\"><rect "
            "width=\"5\" height=\"5\"/></clipPath></defs><rect id=\"plain\"/>"
            "<g id=\"gen\" data-fnwa-generator=\"x\" data-fnwa-mask=\"m1\" "
            "clip-path=\"url(#m1)\"/><circle id=\"after\"/></svg>")};
  std::uint64_t id(const char* name) {
    const Node* n = find_element_by_id(scene.root(), name);
    return n != nullptr ? n->nid : 0;
  }
};

TEST_F(GeneratorInsert, InsertsOnTopAsOneStep) {
  const Rect rect{5, 6, 25, 26};
  const auto nids = generator_insert(scene, kDots, rect, 0, 0, "");
  ASSERT_EQ(nids.size(), 1u);
  const Node* svg = document_root_element(scene.root());
  EXPECT_EQ(svg->children.back().nid, nids[0]);
  EXPECT_EQ(scene.history.steps.size(), 1u);
  EXPECT_EQ(scene.history.steps.back().label, "Create Pattern");
  EXPECT_EQ(scene.selection, nids);
  EXPECT_NE(serialize(scene.root()).find("<circle cx=\"10\" cy=\"11\""), std::string::npos);
  // An ordinary object named for replacement is left alone.
  const auto again = generator_insert(scene, kDots, rect, id("plain"), 0, "Mine");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(id("plain"), 0u);
  EXPECT_EQ(scene.history.steps.back().label, "Mine");
  scene.undo();
  scene.undo();
  EXPECT_EQ(scene.find(nids[0]), nullptr);
}

TEST_F(GeneratorInsert, ReplacesAGeneratorGroupWithItsMask) {
  const std::uint64_t old = id("gen");
  const auto nids = generator_insert(scene, kDots, Rect{0, 0, 20, 20}, old, 0, "");
  ASSERT_EQ(nids.size(), 1u);
  EXPECT_EQ(scene.find(old), nullptr);
  EXPECT_EQ(id("m1"), 0u);
  const Node* svg = document_root_element(scene.root());
  // Same place in the stacking order: between the plain rect and the circle.
  std::size_t at = 0;
  for (std::size_t i = 0; i < svg->children.size(); ++i) {
    if (svg->children[i].nid == nids[0]) at = i;
  }
  EXPECT_EQ(svg->children[at + 1].attr("id"), "after");
  EXPECT_EQ(svg->children[at - 1].attr("id"), "plain");
  EXPECT_EQ(scene.history.steps.size(), 1u);
  scene.undo();
  EXPECT_NE(id("gen"), 0u);
  EXPECT_NE(id("m1"), 0u);
  EXPECT_EQ(scene.find(nids[0]), nullptr);
}

TEST_F(GeneratorInsert, FailuresLeaveTheDocument) {
  const std::string before = serialize(scene.root());
  EXPECT_TRUE(generator_insert(scene, "", Rect{0, 0, 20, 20}, 0, 0, "").empty());
  EXPECT_TRUE(
      generator_insert(scene, "{\"generator\":\"zz\"}", Rect{0, 0, 20, 20}, 0, 0, "").empty());
  EXPECT_TRUE(generator_insert(scene, kDots, Rect{0, 0, 0.5, 20}, 0, 0, "").empty());
  EXPECT_TRUE(generator_insert(scene, kDots, Rect{0, 0, 20, 20}, 0, 999999, "").empty());
  EXPECT_EQ(serialize(scene.root()), before);
  EXPECT_TRUE(scene.history.steps.empty());
}

TEST_F(GeneratorInsert, DefinitionOfASelectedGroup) {
  const auto nids = generator_insert(scene, kDots, Rect{5, 6, 25, 26}, 0, 0, "");
  ASSERT_EQ(nids.size(), 1u);
  GeneratorDef def;
  ASSERT_TRUE(generator_def_parse(kDots, def));
  def.w = 20;
  def.h = 20;
  EXPECT_EQ(generator_def_for_node(scene, nids[0]), generator_def_json(def));
  EXPECT_EQ(generator_def_for_node(scene, id("plain")), "");
  EXPECT_EQ(generator_def_for_node(scene, id("gen")), "");  // "x" is not a definition

  // An object-mode group with a clip path takes its box from the clip region.
  Scene s(
      parse("<svg><clipPath id=\"c\"><rect x=\"3\" y=\"4\" width=\"30\" height=\"40\"/>"
            "</clipPath><g id=\"g\" clip-path=\"url(#c)\" data-fnwa-generator=\"{&quot;"
            "generator&quot;:&quot;tri-mosaic&quot;,&quot;mode&quot;:&quot;object&quot;,"
            "&quot;w&quot;:1,&quot;h&quot;:1}\"/></svg>"));
  const std::string text = generator_def_for_node(s, find_element_by_id(s.root(), "g")->nid);
  EXPECT_NE(text.find("\"w\":30,\"h\":40,\"mode\":\"object\",\"x\":3,\"y\":4,"), std::string::npos);
}

}  // namespace
}  // namespace svgscene::gen
