#include "document/layer_load.h"

#include <gtest/gtest.h>

#include "document/layers.h"
#include "document_test_util.h"

namespace svgscene {
namespace {

using testing::child_ids;
using testing::nid_of;
using testing::text_of;

std::vector<std::string> names(const Node& root) {
  std::vector<std::string> out;
  for (const LayerInfo& info : list_layers(root)) out.push_back(info.name);
  return out;
}

// Both passes must give the same structure; each case runs through both.
struct Case {
  const char* name;
  const char* markup;
  std::vector<std::string> layer_names;
  std::vector<std::string> top_ids;  // element children of the svg element
};

class LoadPassTest : public ::testing::TestWithParam<Case> {};

TEST_P(LoadPassTest, TreeAndScenePassAgree) {
  const Case& c = GetParam();
  Document doc = parse(c.markup);
  EXPECT_TRUE(identify_layers_wrap_orphans(doc.root));
  EXPECT_EQ(names(doc.root), c.layer_names);
  EXPECT_EQ(child_ids(*svg_content(doc.root)), c.top_ids);

  Scene scene(parse(c.markup));
  EXPECT_TRUE(identify_layers(scene, {}));
  EXPECT_EQ(names(scene.root()), c.layer_names);
  EXPECT_EQ(child_ids(*svg_content(scene.root())), c.top_ids);
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_EQ(text_of(scene), serialize(doc));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadPassTest,
    ::testing::Values(
        Case{"Empty", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", {"Layer 1"}, {""}},
        Case{"OnlyDefs",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs id=\"d\"/><style id=\"s\"/></svg>",
             {"Layer 1"},
             {"d", "s", ""}},
        Case{"Orphans",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"r\"/>"
             "<g id=\"L\"><title>Layer 1</title></g><circle id=\"c\"/></svg>",
             {"Layer 1", "Layer 2"},
             {"L", ""}},
        Case{"GroupModeLabel",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"a\" ink:groupmode=\"layer\" "
             "ink:label=\"Sky &amp; Sea\"/><g id=\"b\" x:groupmode=\"layer\"/>"
             "<g x:groupmode=\"layer\"/></svg>",
             {"Sky & Sea", "b", "Layer 1"},
             {"a", "b", ""}},
        Case{"EmptyTitleIsOrphan",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"L\"><title>A</title></g>"
             "<g id=\"e\"><title></title></g></svg>",
             {"A", "Layer 1"},
             {"L", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadPass, TitleOnEmptyElementGroupStaysWellFormed) {
  // A marked group written as an empty-element tag gets a title: it must become an open element.
  Document doc = parse(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"a\" groupmode=\"layer\" "
      "label=\"A\"/></svg>");
  ASSERT_TRUE(identify_layers_wrap_orphans(doc.root));
  Document again = parse(serialize(doc));
  EXPECT_EQ(names(again.root), std::vector<std::string>{"A"});
}

TEST(LoadPass, DeclarationQuoteStyleAndIds) {
  Document doc = parse("<svg xmlns='http://www.w3.org/2000/svg'><rect id='r'/></svg>");
  const std::uint64_t largest = 3;  // root, svg, rect
  ASSERT_TRUE(identify_layers_wrap_orphans(doc.root));
  const Node& svg = *svg_content(doc.root);
  EXPECT_NE(serialize(doc).find(" xmlns:se='"), std::string::npos);
  const Node& layer = svg.children.back();
  EXPECT_GT(layer.nid, largest);
  EXPECT_GT(layer.children[0].nid, largest);
  EXPECT_EQ(layer.children[1].attr("id"), "r");
  EXPECT_EQ(layer.children[1].nid, 3u);  // orphans keep theirs

  // An existing declaration, whatever its value, is kept and not repeated.
  Document declared = parse("<svg xmlns:se=\"other\"><rect/></svg>");
  ASSERT_TRUE(identify_layers_wrap_orphans(declared.root));
  const std::string out = serialize(declared);
  EXPECT_EQ(out.find("xmlns:se"), out.rfind("xmlns:se"));
}

TEST(LoadPass, AlreadyLayeredDocumentIsUntouched) {
  const char* markup =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"u\"><g id=\"L\"><se:title>A</se:title>"
      "<rect id=\"r\"/></g></svg>";
  Document doc = parse(markup);
  EXPECT_FALSE(identify_layers_wrap_orphans(doc.root));
  EXPECT_EQ(serialize(doc), markup);
  Scene scene(parse(markup));
  int calls = 0;
  EXPECT_FALSE(identify_layers(scene, [&] { return "id" + std::to_string(++calls); }));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(text_of(scene), markup);
  Node no_svg;
  no_svg.type = NodeType::Root;
  EXPECT_FALSE(identify_layers_wrap_orphans(no_svg));
}

TEST(LoadPass, SeedsIdsBelowTheTopLevelInDocumentOrder) {
  Scene scene(
      parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><clipPath id=\"cp\">"
            "<path/></clipPath></defs><g><title>A</title><rect/><g><circle/></g>"
            "<desc/></g></svg>"));
  int n = 0;
  EXPECT_TRUE(identify_layers(scene, [&] { return "s" + std::to_string(++n); }));
  const Node& svg = *svg_content(scene.root());
  EXPECT_EQ(svg.children[0].children[0].children[0].attr("id"), "s1");  // path in clipPath
  const Node& layer = svg.children[1];
  EXPECT_EQ(layer.attr("id"), "");  // top level: none
  EXPECT_EQ(layer.children[1].attr("id"), "s2");
  EXPECT_EQ(layer.children[2].attr("id"), "s3");
  EXPECT_EQ(layer.children[2].children[0].attr("id"), "s4");
  EXPECT_EQ(layer.children[3].attr("id"), "");  // desc does not draw
  EXPECT_TRUE(scene.history.steps.empty());
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

TEST(LoadPass, DeepNestingIsWalkedWithoutRecursion) {
  const int depth = 100000;
  std::string markup = "<svg><g>";
  for (int i = 0; i < depth; ++i) markup += "<g>";
  for (int i = 0; i < depth; ++i) markup += "</g>";
  markup += "</g></svg>";
  Document doc = parse(markup);
  EXPECT_TRUE(identify_layers_wrap_orphans(doc.root));
  Scene scene(std::move(doc));
  int n = 0;
  EXPECT_TRUE(identify_layers(scene, [&] { return "s" + std::to_string(++n); }));
  EXPECT_EQ(n, depth + 1);  // the untitled outer group now lies inside the new layer
}

}  // namespace
}  // namespace svgscene
