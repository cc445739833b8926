#include "document/guides.h"

#include <gtest/gtest.h>

#include "scene/id_allocator.h"
#include "structure_test_util.h"

namespace svgscene {
namespace {

using testing::last_label;
using testing::undo_steps;

class GuidesTest : public testing::StructureTest {
 protected:
  void doc(const std::string& body) {
    load("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\">" + body +
         "</svg>");
  }
  GuideIdMaker ids() {
    auto alloc = std::make_shared<IdAllocator>(sc().root());
    return [alloc] { return alloc->next(); };
  }
  std::vector<GuideCandidate> candidates(const std::string& id) {
    std::vector<GuideCandidate> out;
    guide_candidates(sc().root(), *el(id), out);
    return out;
  }
  static std::string show(const std::vector<GuideCandidate>& c) {
    std::string s;
    for (const GuideCandidate& g : c) s += g.orientation + js_number_to_string(g.position) + " ";
    return s;
  }
};

TEST_F(GuidesTest, CreateMakesTheLayerWithItsNamespaceOnce) {
  doc("<g id=\"L\"/>");
  const std::uint64_t g = create_guide(sc(), "h", 25.5, 640, 480, ids());
  ASSERT_NE(g, 0u);
  const Node* layer = find_guides_layer(sc().root());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->attr("display"), "none");
  ASSERT_EQ(layer->children.size(), 2u);
  EXPECT_EQ(layer->children[0].tag, "se:title");
  EXPECT_EQ(layer->children[1].nid, g);
  const std::string markup = text();
  EXPECT_NE(markup.find("xmlns:se=\"http://svg-edit.googlecode.com\""), std::string::npos);
  EXPECT_NE(markup.find("<line x1=\"-100000\" y1=\"25.5\" x2=\"100640\" y2=\"25.5\" "
                        "data-fnwa-guide=\"h\" fill=\"none\" stroke=\"#00d0ff\" "
                        "stroke-width=\"1\" vector-effect=\"non-scaling-stroke\" "
                        "shape-rendering=\"crispEdges\" id=\"svg_1\"/>"),
            std::string::npos)
      << markup;
  EXPECT_EQ(last_label(sc()), "Create Guide");
  EXPECT_NE(create_guide(sc(), "v", 3, 640, 480), 0u);
  EXPECT_EQ(find_guides_layer(sc().root())->children.size(), 3u);
  EXPECT_EQ(create_guide(sc(), "x", 3, 640, 480), 0u);
  sc().undo();
  sc().undo();
  EXPECT_EQ(find_guides_layer(sc().root()), nullptr);
  EXPECT_EQ(text().find("xmlns:se"), std::string::npos);
}

TEST_F(GuidesTest, MoveRoundsAndDeleteRemoves) {
  doc("");
  const std::uint64_t v = create_guide(sc(), "v", 0, 640, 480);
  EXPECT_TRUE(guide_move(sc(), v, 10.5));
  EXPECT_EQ(by_nid(v)->attr("x1"), "11");
  EXPECT_EQ(by_nid(v)->attr("x2"), "11");
  const std::size_t steps = undo_steps(sc());
  EXPECT_FALSE(guide_move(sc(), v, 10.7));
  EXPECT_EQ(undo_steps(sc()), steps);
  EXPECT_TRUE(guide_move(sc(), v, -10.5));
  EXPECT_EQ(by_nid(v)->attr("x1"), "-11");
  std::string o;
  double p = 0;
  EXPECT_TRUE(guide_coord(sc(), v, o, p));
  EXPECT_EQ(o, "v");
  EXPECT_EQ(p, -11);
  EXPECT_TRUE(guide_delete(sc(), v));
  EXPECT_FALSE(guide_delete(sc(), v));
  EXPECT_FALSE(guide_coord(sc(), v, o, p));
}

TEST_F(GuidesTest, CandidatesOfShapes) {
  doc("<line id=\"h\" x1=\"10\" y1=\"20\" x2=\"200\" y2=\"20.3\"/>"
      "<line id=\"v\" x1=\"10\" y1=\"20\" x2=\"10.4\" y2=\"300\"/>"
      "<line id=\"d\" x2=\"100\" y2=\"100\"/><line id=\"dot\" x1=\"5\" y1=\"5\" x2=\"5\" y2=\"5\"/>"
      "<g transform=\"translate(100,0)\"><line id=\"gl\" x1=\"10\" x2=\"10\" y2=\"50\"/>"
      "<rect id=\"r\" x=\"10\" y=\"20\" width=\"30\" height=\"40\"/></g>"
      "<path id=\"seg\" d=\"M0 0 L0 9\"/><polygon id=\"poly\" points=\"0,0 10,0 10,5\" "
      "stroke=\"red\" stroke-width=\"2\"/><g id=\"grp\"><rect/></g>");
  const std::pair<const char*, const char*> cases[] = {
      {"h", "h20.15 "},
      {"v", "v10.2 "},
      {"d", "v0 v100 h0 h100 "},
      {"dot", ""},
      {"gl", "v110 "},
      {"r", "v10 v40 h20 h60 "},
      {"seg", "v0 "},
      {"poly", "v-1 v11 h-1 h6 "},
      {"grp", ""},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(show(candidates(id)), expected) << id;
  EXPECT_FALSE(can_make_guides(sc(), {nid("grp"), nid("dot"), 424242}));
  EXPECT_TRUE(can_make_guides(sc(), {nid("grp"), nid("d")}));
}

TEST_F(GuidesTest, MakeFromSelectionReplacesTheShapes) {
  doc("<g id=\"grp\"><rect/></g><line id=\"d\" x2=\"100\" y2=\"100\"/>");
  EXPECT_EQ(make_guides_from_selection(sc(), {nid("grp")}, 640, 480), 0);
  EXPECT_EQ(undo_steps(sc()), 0u);
  EXPECT_EQ(make_guides_from_selection(sc(), {nid("grp"), nid("d")}, 640, 480, ids()), 1);
  EXPECT_EQ(el("d"), nullptr);
  EXPECT_NE(el("grp"), nullptr);
  EXPECT_EQ(find_guides_layer(sc().root())->children.size(), 5u);
  EXPECT_EQ(last_label(sc()), "Make Guides");
}

TEST_F(GuidesTest, ClearAndRelease) {
  doc("<g id=\"L\"><rect id=\"shape\"/></g><line id=\"odd\" data-fnwa-guide=\"vertical\" "
      "y1=\"4\"/>");
  create_guide(sc(), "v", 50, 640, 480);
  create_guide(sc(), "h", 7, 640, 480);
  const std::uint64_t layer = find_guides_layer(sc().root())->nid;
  const std::size_t steps = undo_steps(sc());
  // Only a g or svg outside the guides layer takes the lines.
  for (std::uint64_t target : {std::uint64_t{0}, nid("shape"), layer, std::uint64_t{999999}}) {
    EXPECT_TRUE(guide_release(sc(), target, 640, 480).empty());
  }
  EXPECT_EQ(undo_steps(sc()), steps);
  const std::vector<std::uint64_t> lines = guide_release(sc(), nid("L"), 640, 480, ids());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(sc().selection, lines);
  const Node* v = by_nid(lines[0]);
  EXPECT_EQ(v->attr("x1") + " " + v->attr("y1") + " " + v->attr("x2") + " " + v->attr("y2"),
            "50 0 50 480");
  EXPECT_FALSE(v->find("data-fnwa-guide"));
  EXPECT_EQ(find_guides_layer(sc().root())->children.size(), 1u);
  EXPECT_NE(el("odd"), nullptr);  // neither "v" nor "h": not released
  EXPECT_TRUE(guide_clear(sc()));
  EXPECT_EQ(el("odd"), nullptr);
  EXPECT_FALSE(guide_clear(sc()));
}

TEST_F(GuidesTest, DeepDocumentsDoNotRecurse) {
  std::string body = "<g id=\"L\">";
  for (int i = 0; i < 100000; ++i) body += "<g>";
  body += "<line data-fnwa-guide=\"v\" x1=\"3\"/>";
  for (int i = 0; i < 100000; ++i) body += "</g>";
  doc(body + "</g>");
  EXPECT_EQ(guide_release(sc(), nid("L"), 640, 480).size(), 1u);
  create_guide(sc(), "h", 1, 640, 480);
  EXPECT_TRUE(guide_clear(sc()));
}

}  // namespace
}  // namespace svgscene
