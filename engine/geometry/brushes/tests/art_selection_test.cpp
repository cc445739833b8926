#include "geometry/brushes/art_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"

namespace svgscene::brushlib {
namespace {

Document doc(const std::string& body) {
  return parse("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>");
}

std::uint64_t id_of(const Scene& s, const char* id) {
  const Node* n = find_element_by_id(s.root(), id);
  return n != nullptr ? n->nid : 0;
}

bool art_of(const std::string& body, std::vector<const char*> ids, ArtNode& out) {
  Scene s(doc(body));
  std::vector<std::uint64_t> nids;
  for (const char* id : ids) nids.push_back(id_of(s, id));
  return art_from_selection(s.root(), nids, out);
}

TEST(ArtFromSelection, UsableWidthAndHiddenShapes) {
  struct Case {
    const char* body;
    const char* id;
    bool ok;
  } cases[] = {
      {"<line id='a' x1='0' y1='0' x2='0' y2='10' stroke='black'/>", "a", false},
      {"<line id='a' x1='0' y1='0' x2='10' y2='0' stroke='black'/>", "a", true},
      {"<rect id='a' width='5' height='5' display='none'/>", "a", false},
      {"<g id='a'><rect width='5' height='5' style='display:NONE'/></g>", "a", false},
      {"<text id='a'>x</text>", "a", false},
      {"<rect id='a' width='5' height='5'/>", "missing", false},
  };
  for (const Case& c : cases) {
    ArtNode out;
    EXPECT_EQ(art_of(c.body, {c.id}, out), c.ok) << c.body;
  }
}

TEST(ArtFromSelection, GroupsTransformsAndStrokeWidths) {
  ArtNode two;
  ASSERT_TRUE(art_of("<rect id='a' width='5' height='5'/><circle id='b' r='2' fill='red'/>",
                     {"b", "a"}, two));
  ASSERT_EQ(two.kind, 1);
  ASSERT_EQ(two.children.size(), 2u);
  EXPECT_EQ(to_hex(two.children[0].fill), "#ff0000");
  EXPECT_EQ(two.children[1].kind, 0);

  struct Case {
    const char* width;
    double expected;
  } cases[] = {{"3", 6}, {"50%", 2}, {"junk", 2}};
  for (const Case& c : cases) {
    ArtNode g;
    ASSERT_TRUE(art_of(std::string("<g id='g' transform='scale(2)' opacity='0.5'><rect x='1' "
                                   "width='5' height='5' stroke='blue' stroke-width='") +
                           c.width + "'/></g>",
                       {"g"}, g));
    ASSERT_EQ(g.kind, 1);
    EXPECT_DOUBLE_EQ(g.opacity, 0.5);
    ASSERT_EQ(g.children.size(), 1u);
    const ArtNode& leaf = g.children[0];
    EXPECT_TRUE(leaf.stroked);
    EXPECT_DOUBLE_EQ(leaf.stroke_width, c.expected) << c.width;
    const Rect b = art_bounds(leaf);
    EXPECT_DOUBLE_EQ(b.x0, 2);
    EXPECT_DOUBLE_EQ(b.x1, 12);
  }
}

TEST(ArtFromSelection, GradientStrokesTakeTheFirstStop) {
  const std::string defs =
      "<defs><linearGradient id='r'><stop offset='0' stop-color='red'/></linearGradient>"
      "<linearGradient id='n'><stop offset='0'/></linearGradient></defs>";
  struct Case {
    const char* stroke;
    const char* hex;
  } cases[] = {{"url(#r)", "#ff0000"}, {"url(#n)", "#000000"}, {"url(#missing)", "#000000"}};
  for (const Case& c : cases) {
    ArtNode a;
    ASSERT_TRUE(
        art_of(defs + "<rect id='a' width='5' height='5' stroke='" + c.stroke + "'/>", {"a"}, a));
    EXPECT_TRUE(a.stroked);
    EXPECT_EQ(to_hex(a.stroke), c.hex) << c.stroke;
  }
}

TEST(ArtFromSelection, DeepGroupsDoNotOverflow) {
  // The walk itself is iterative; the leaf sits at the bottom of 100,000 groups and is hidden, so
  // every level is visited and dropped again.
  std::string body = "<g id='top'>";
  for (int i = 0; i < 100000; ++i) body += "<g>";
  body += "<rect width='4' height='1' display='none'/>";
  for (int i = 0; i < 100000; ++i) body += "</g>";
  body += "<rect width='4' height='1'/></g>";
  ArtNode out;
  ASSERT_TRUE(art_of(body, {"top"}, out));
  EXPECT_EQ(out.children.size(), 1u);
}

TEST(ArtNodeTree, DeepTreesAreFreedWithoutRecursion) {
  ArtNode root;
  ArtNode* at = &root;
  for (int i = 0; i < 100000; ++i) {
    at->children.emplace_back();
    at = &at->children.back();
  }
  at->children.push_back(ArtNode{});
  // Leaving the scope frees 100,001 levels.
}

}  // namespace
}  // namespace svgscene::brushlib
