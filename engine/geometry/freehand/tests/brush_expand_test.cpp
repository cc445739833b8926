#include "geometry/freehand/brush_expand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

std::uint64_t nid_of(const Scene& scene, const char* id) {
  const Node* n = find_element_by_id(scene.root(), id);
  return n ? n->nid : 0;
}

std::string expanded(const std::string& doc, const char* group = "s") {
  Scene scene(parse(doc));
  const BrushExpandResult r = brush_expand(scene, {nid_of(scene, group)}, "");
  if (!r.ok) return "not expanded";
  return serialize(*scene.find(r.nids.at(0)));
}

TEST(BrushStrokeRecognition, ClassTokensAndCollection) {
  struct Case {
    const char* cls;
    bool token;
  } cases[] = {{"fnwa-brush-stroke", true},    {"a fnwa-brush-stroke", true},
               {"fnwa-brush-stroke\tb", true}, {"fnwa-brush-strokes", false},
               {"xfnwa-brush-stroke", false},  {"", false}};
  for (const Case& c : cases) {
    const Node n = parse(std::string("<g class=\"") + c.cls + "\"/>").root.children[0];
    EXPECT_EQ(brush_has_class(n, "fnwa-brush-stroke"), c.token) << c.cls;
    EXPECT_EQ(brush_is_stroke(n), c.token) << c.cls;
  }
  EXPECT_TRUE(brush_is_stroke(parse("<g data-fnwa-brush-spine=\"M0 0\"/>").root.children[0]));
  EXPECT_FALSE(brush_is_stroke(parse("<path class=\"fnwa-brush-stroke\"/>").root.children[0]));

  Scene scene(
      parse("<svg><g id=\"layer\"><g id=\"outer\" class=\"fnwa-brush-stroke\">"
            "<g id=\"inner\" class=\"fnwa-brush-stroke\"/></g>"
            "<g data-fnwa-brush-spine=\"M0 0\" id=\"other\"/></g></svg>"));
  std::vector<std::uint64_t> found;
  brush_collect_strokes(scene.root(), found);
  EXPECT_EQ(found, (std::vector<std::uint64_t>{nid_of(scene, "outer"), nid_of(scene, "other")}));
}

TEST(BrushExpandTest, EditorDataStripped) {
  EXPECT_EQ(expanded("<svg><g id=\"s\" class=\"fnwa-brush-stroke big\" data-fnwa-brush-spine=\"M0 "
                     "0\" data-fnwa-brush-id=\"b\" data-fnwa-brush-def=\"{}\"><path/></g></svg>"),
            "<g id=\"s\" class=\"big\"><path/></g>");
  EXPECT_EQ(expanded("<svg><g id=\"s\" class=\"fnwa-brush-stroke\"><path/></g></svg>"),
            "<g id=\"s\"><path/></g>");
}

TEST(BrushExpandTest, UsesBecomeCopies) {
  struct Case {
    const char* name;
    const char* defs;
    const char* use;
    const char* result;
  } cases[] = {
      {"plain element", "<rect id=\"r\" width=\"1\"/>", "<use href=\"#r\" x=\"5\" y=\"0\"/>",
       "<g transform=\"translate(5,0)\"><rect width=\"1\"/></g>"},
      {"symbol viewport", "<symbol id=\"y\" viewBox=\"0 0 10 10\"><path d=\"M0 0\"/></symbol>",
       "<use xlink:href=\"#y\" width=\"20\" height=\"40\" class=\"k\"/>",
       "<g class=\"k\" transform=\"translate(0,10) scale(2)\"><path d=\"M0 0\"/></g>"},
      {"symbol attributes kept on an inner group",
       "<symbol id=\"y\" fill=\"red\"><title>t</title><path/></symbol>", "<use href=\"#y\"/>",
       "<g><g fill=\"red\"><path/></g></g>"},
      {"nested chain", "<rect id=\"r\"/><g id=\"m\"><use href=\"#r\" x=\"1\"/></g>",
       "<use href=\"#m\" transform=\"scale(2)\"/>",
       "<g transform=\"scale(2)\"><g><g transform=\"translate(1,0)\"><rect/></g></g></g>"},
  };
  for (const Case& c : cases) {
    const std::string doc = std::string("<svg><defs>") + c.defs +
                            "</defs><g id=\"s\" class=\"fnwa-brush-stroke\"><g>" + c.use +
                            "</g></g></svg>";
    EXPECT_EQ(expanded(doc), std::string("<g id=\"s\"><g>") + c.result + "</g></g>") << c.name;
  }
}

TEST(BrushExpandTest, NidsKeptAndUndoRestores) {
  const std::string doc =
      "<svg><defs><rect id=\"r\"/></defs><g id=\"layer\"><g id=\"s\" class=\"a "
      "fnwa-brush-stroke\" data-fnwa-brush-id=\"b\"><path id=\"keep\"/><use id=\"u\" "
      "href=\"#r\"/><use href=\"#u\" x=\"2\"/></g></g></svg>";
  Scene scene(parse(doc));
  const std::uint64_t s = nid_of(scene, "s"), keep = nid_of(scene, "keep");
  const BrushExpandResult r = brush_expand(scene, {s}, "");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.nids, std::vector<std::uint64_t>{s});
  EXPECT_EQ(r.uses, 2);
  EXPECT_EQ(nid_of(scene, "s"), s);
  EXPECT_EQ(nid_of(scene, "keep"), keep);
  // The second use shows the first one's replacement, which took its id and place.
  EXPECT_EQ(serialize(*scene.find(s)),
            "<g id=\"s\" class=\"a\"><path id=\"keep\"/><g id=\"u\"><rect/></g>"
            "<g transform=\"translate(2,0)\"><g><rect/></g></g></g>");
  scene.undo();
  EXPECT_EQ(serialize(scene.root()), doc);
}

TEST(BrushExpandTest, UsesThatStay) {
  const char* stays[] = {
      "<symbol id=\"y\"><title>only</title></symbol><use href=\"#y\"/>",
      "<use id=\"self\" href=\"#self\"/>",
      "<use href=\"#missing\"/>",
      "<use href=\"r\"/>",
  };
  for (const char* inner : stays) {
    const std::string doc =
        std::string("<svg><g id=\"s\" class=\"fnwa-brush-stroke\">") + inner + "</g></svg>";
    Scene scene(parse(doc));
    const BrushExpandResult r = brush_expand(scene, {nid_of(scene, "s")}, "Flatten");
    ASSERT_TRUE(r.ok) << inner;  // the class still changed
    EXPECT_EQ(r.uses, 0) << inner;
    EXPECT_EQ(r.label, "Flatten");
    EXPECT_NE(serialize(scene.root()).find("<use"), std::string::npos) << inner;
  }
}

TEST(BrushExpandTest, NothingToExpandRecordsNothing) {
  Scene scene(parse("<svg><g id=\"layer\"><path id=\"p\"/></g></svg>"));
  const BrushExpandResult r = brush_expand(scene, {nid_of(scene, "layer"), 999}, "");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(scene.history.steps.empty());

  // A stroke found by its spine but already clean of everything to change... still changes:
  // the spine goes. One found through its layer, with the default label and the selection.
  Scene s2(parse("<svg><g id=\"layer\"><g id=\"s\" data-fnwa-brush-spine=\"M0 0\"/></g></svg>"));
  const BrushExpandResult r2 = brush_expand(s2, {nid_of(s2, "layer")}, "");
  ASSERT_TRUE(r2.ok);
  EXPECT_EQ(r2.label, "Expand");
  EXPECT_EQ(r2.groups, 1);
  EXPECT_EQ(s2.selection, r2.nids);
  s2.undo();
  EXPECT_EQ(serialize(s2.root()),
            "<svg><g id=\"layer\"><g id=\"s\" data-fnwa-brush-spine=\"M0 0\"/></g></svg>");
}

TEST(BrushExpandTest, FanOutStaysWithinTheNodeBudget) {
  // Ten uses per level, eight levels: 10^8 nodes if nothing held it.
  std::string defs = "<rect id=\"l0\"/>";
  for (int level = 1; level <= 8; ++level) {
    defs += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i) defs += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
    defs += "</g>";
  }
  Scene scene(
      parse("<svg><defs>" + defs +
            "</defs><g id=\"s\" class=\"fnwa-brush-stroke\"><use href=\"#l8\"/></g></svg>"));
  Transaction tx = scene.begin("Expand");
  const std::uint64_t s = nid_of(scene, "s");
  const BrushExpandResult r = brush_expand_apply(scene, tx, {s}, 5000);
  ASSERT_TRUE(r.ok);
  EXPECT_GT(r.uses, 0);
  std::vector<std::uint64_t> below;
  collect_descendant_nids(*scene.find(s), below);
  EXPECT_LE(below.size(), 5000u);
  EXPECT_NE(serialize(*scene.find(s)).find("<use"), std::string::npos);  // past the budget
  scene.rollback(tx);
}

TEST(BrushExpandTest, DeepArtworkAndTargets) {
  constexpr int kDepth = 100000;
  std::string deep;
  for (int i = 0; i < kDepth; ++i) deep += "<g>";
  deep += "<rect/>";
  for (int i = 0; i < kDepth; ++i) deep += "</g>";
  // One chain serves every walker: the group's copy and its use search, the target's copy and
  // size, and the nested-use walk of the replacement.
  Scene scene(parse("<svg><g id=\"s\" class=\"fnwa-brush-stroke\"><use href=\"#t\"/><g id=\"t\">" +
                    deep + "</g></g></svg>"));
  const BrushExpandResult r = brush_expand(scene, {nid_of(scene, "s")}, "");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.uses, 1);
}

}  // namespace
}  // namespace svgscene
