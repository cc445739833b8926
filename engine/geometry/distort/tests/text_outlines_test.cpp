#include "geometry/distort/text_outlines.h"

#include <gtest/gtest.h>

#include "scene/writer.h"
#include "test_support.h"

namespace svgscene {
namespace {

using testing_support::nid_of;
using testing_support::svg_doc;

// Stands in for the renderer: one square piece per character-data node of the text, in document
// order, and a coloured layer for a text marked "colour".
std::vector<TextOutlinePiece> fake_pieces(const Node&, const Node& text) {
  std::vector<TextOutlinePiece> out;
  std::vector<const Node*> stack{&text};
  int k = 0;
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::Text) {
      TextOutlinePiece piece;
      piece.source = n;
      piece.d = "M" + std::to_string(k) + " 0 h1 v1 h-1 Z";
      if (text.attr("class") == "colour") {
        piece.fill = "#ff0000";
        piece.fillOpacity = "0.5";
      }
      out.push_back(piece);
      ++k;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

class TextOutlines : public ::testing::Test {
 protected:
  TextOutlines()
      : scene(parse(
            svg_doc("<g id='layer'>"
                    "<rect id='under'/>"
                    "<text id='t' x='5' y='10' font-size='12' fill='red' transform='rotate(30)'"
                    " xml:space='preserve' data-fnwa-text='a' data-fnwa-CharStyles='b'"
                    " data-fnwa-thread-next='n' data-fnwa-valign='top' data-fnwa-nid='9'>one"
                    "<tspan fill='blue' style='font-weight:bold'>two<tspan fill='green'"
                    " style='x:y;'>three</tspan></tspan></text>"
                    "<g id='grp'><text id='t2' class='colour'>c</text><text id='empty'></text></g>"
                    "</g>"))),
        allocator(scene.root()),
        ids([this] { return allocator.next(); }) {}

  std::uint64_t id(const char* xml_id) const { return nid_of(scene, xml_id); }

  Scene scene;
  IdAllocator allocator;
  IdSource ids;
};

TEST_F(TextOutlines, GroupKeepsPaintAndPathsTakeTheRunStyles) {
  const std::uint64_t t = id("t");
  std::uint64_t parent = 0;
  std::size_t index = 0;
  ASSERT_TRUE(find_parent_and_index(scene.root(), t, parent, index));
  const TextOutlineResult r = create_outlines(scene, {t}, ids, fake_pieces);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(scene.find(t), nullptr);
  const Node& g = *scene.find(r.groups[0]);
  EXPECT_EQ(&scene.find(parent)->children[index], &g);
  std::vector<std::string> names;
  for (const Attr& a : g.attrs) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "font-size", "fill", "transform",
                                             "data-fnwa-thread-next", "data-fnwa-valign"}));
  ASSERT_EQ(g.children.size(), 3u);
  const Node& one = g.children[0];
  const Node& two = g.children[1];
  const Node& three = g.children[2];
  EXPECT_EQ(one.attrs.size(), 2u);  // d and id: inherits the group's red
  EXPECT_EQ(one.attrs[0].name, "d");
  EXPECT_EQ(one.attrs[1].name, "id");
  EXPECT_FALSE(one.attr("id").empty());
  EXPECT_EQ(two.attr("fill"), "blue");
  EXPECT_EQ(two.attr("style"), "font-weight:bold");
  EXPECT_EQ(three.attr("fill"), "green");  // the inner tspan wins
  EXPECT_EQ(three.attr("style"), "font-weight:bold;x:y;");
  EXPECT_EQ(scene.selection, r.groups);
  EXPECT_EQ(scene.history.steps.back().label, "Create Outlines");
  scene.undo();
  EXPECT_NE(scene.find(t), nullptr);
}

TEST_F(TextOutlines, EachTextOnceAndColourLayersKeepTheirFill) {
  const std::uint64_t t2 = id("t2");
  const TextOutlineResult r =
      create_outlines(scene, {id("grp"), t2, t2, id("layer")}, ids, fake_pieces);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.converted, 2);
  EXPECT_EQ(r.skipped, 1);  // the empty text has no pieces
  const Node& g2 = *scene.find(r.groups[1]);
  EXPECT_EQ(g2.children.at(0).attr("fill"), "#ff0000");
  EXPECT_EQ(g2.children.at(0).attr("fill-opacity"), "0.5");
}

TEST_F(TextOutlines, NothingToConvertOrNoIdSourceChangesNothing) {
  const std::string before = serialize(scene.root());
  EXPECT_FALSE(create_outlines(scene, {id("under")}, ids, fake_pieces).ok);
  // An empty id source is refused before anything is asked of it.
  EXPECT_FALSE(create_outlines(scene, {id("t")}, IdSource{}, fake_pieces).ok);
  Transaction tx = scene.begin("outer");
  EXPECT_FALSE(text_to_outlines(scene, tx, {id("t")}, IdSource{}, fake_pieces).ok);
  EXPECT_TRUE(tx.set.empty());
  scene.rollback(tx);
  EXPECT_EQ(serialize(scene.root()), before);
  EXPECT_TRUE(scene.history.steps.empty());
}

}  // namespace
}  // namespace svgscene
