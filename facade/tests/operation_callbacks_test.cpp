#include "facade/operation_callbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "facade/model.h"
#include "model_test_util.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"

namespace fenwa {
namespace {

using svgscene::Node;
using test::svg;

struct Doc {
  explicit Doc(const std::string& body) : doc(svgscene::parse(svg(body))) {}
  const Node& id(const std::string& name) const {
    return *svgscene::find_element_by_id(doc.root, name);
  }
  std::uint64_t nid(const std::string& name) const { return id(name).nid; }
  svgscene::Document doc;
};

TEST(Callbacks, ColourPreviewPaintsThroughGroups) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      svg("<g id='L'><title>L</title><g id='g'><line id='l' x2='5'/><rect id='r' width='1' "
          "height='1' style='fill:blue'/></g></g>")));
  svgscene::Scene& scene = *model.master();
  const auto nid = [&](const char* id) { return test::by_id(model, id)->nid; };
  for (const char* property : {"fill", "stroke"}) {
    svgscene::Transaction tx = scene.begin("Preview");
    NidList touched;
    fnwa_preview_set_paint(scene, tx, nid("g"), property, "#0f0", touched);
    if (std::string(property) == "fill") {
      EXPECT_EQ(touched, NidList{nid("r")});
      EXPECT_EQ(test::by_id(model, "r")->attr("fill"), "#0f0");
      EXPECT_EQ(test::by_id(model, "r")->attr("style"), "");  // the shadowing declaration went
    } else {
      EXPECT_EQ(touched, (NidList{nid("l"), nid("r")}));
    }
    EXPECT_EQ(test::by_id(model, "g")->attr(property), "");
    scene.rollback(tx);
  }
}

TEST(Callbacks, SelectionInDocumentOrder) {
  Doc d("<g id='a'><rect id='b'/></g><rect id='c'/>");
  const NidList got = fnwa_selection_in_document_order(
      d.doc.root, {d.nid("c"), 424242, d.nid("b"), d.nid("a"), d.nid("c")});
  EXPECT_EQ(got, (NidList{d.nid("a"), d.nid("b"), d.nid("c")}));
}

TEST(Callbacks, EraserAndKnifeTargets) {
  Doc d(
      "<g id='g'><path id='p1' d='M0 0L1 1'/><path id='locked' data-locked='true'/>"
      "<path id='hidden' display='none'/><rect id='frame' data-fnwa-area-text='#t'/>"
      "<g><circle id='c'/></g><text id='t'><tspan/></text></g>");
  NidLookup taken;
  NidList erase;
  fnwa_collect_erasable_targets(d.id("g"), taken, erase);
  fnwa_collect_erasable_targets(d.id("p1"), taken, erase);  // reached twice, collected once
  EXPECT_EQ(erase, (NidList{d.nid("p1"), d.nid("c")}));
  NidList knife;
  fnwa_collect_shape_targets(d.id("g"), knife);
  EXPECT_EQ(knife.size(), 5u);
}

TEST(Callbacks, RasterizePrunerKeepsDefinitionsAndChosenObjects) {
  Doc d(
      "<defs id='defs'/><style id='st'/><title id='ti'>x</title><g id='anc'>text<rect id='obj'/>"
      "<rect id='other'/></g><rect id='unrelated'/>");
  Node& svgel = d.doc.root.children[0];
  fnwa_prune_for_rasterize(svgel, {d.nid("obj")}, {d.nid("anc")});
  EXPECT_NE(svgscene::find_element_by_id(d.doc.root, "defs"), nullptr);
  EXPECT_NE(svgscene::find_element_by_id(d.doc.root, "st"), nullptr);
  EXPECT_NE(svgscene::find_element_by_id(d.doc.root, "ti"), nullptr);
  EXPECT_NE(svgscene::find_element_by_id(d.doc.root, "obj"), nullptr);
  EXPECT_EQ(svgscene::find_element_by_id(d.doc.root, "other"), nullptr);
  EXPECT_EQ(svgscene::find_element_by_id(d.doc.root, "unrelated"), nullptr);
  EXPECT_EQ(d.id("anc").children.front().type, svgscene::NodeType::Text);
}

TEST(Callbacks, ExpandersFindersAndCollectors) {
  Doc d(
      "<g id='g'><a id='a'><rect id='r'/></a><svg id='nested'><rect/></svg>"
      "<use id='u' href='#r'/></g><text id='t'><textPath/></text><text id='plain'/>"
      "<defs><linearGradient id='lg'/></defs>"
      "<g id='paints'><rect id='f' style='fill:red'/><rect id='s' stroke='blue'/>"
      "<rect id='i' fill='inherit'/></g>");
  NidList targets;
  fnwa_expand_groups_and_anchors(d.id("g"), targets);
  EXPECT_EQ(targets, (NidList{d.nid("r"), d.nid("nested"), d.nid("u")}));
  NidList through;
  fnwa_expand_through_groups(d.id("g"), through);
  EXPECT_EQ(through, (NidList{d.nid("a"), d.nid("nested"), d.nid("u")}));
  EXPECT_TRUE(fnwa_has_text_path(d.id("t")));
  EXPECT_FALSE(fnwa_has_text_path(d.id("plain")));
  EXPECT_EQ(fnwa_find_gradient(d.doc.root, "lg"), &d.id("lg"));
  EXPECT_EQ(fnwa_find_gradient(d.doc.root, "r"), nullptr);
  NidList fills, strokes, prop;
  fnwa_collect_own_paints(d.id("paints"), true, true, fills, strokes);
  EXPECT_EQ(fills, NidList{d.nid("f")});
  EXPECT_EQ(strokes, NidList{d.nid("s")});
  fnwa_collect_own_property(d.id("paints"), "stroke", prop);
  EXPECT_EQ(prop, NidList{d.nid("s")});
  const auto index = fnwa_document_order_index(d.doc.root.children[0]);
  EXPECT_EQ(index.at(d.doc.root.children[0].nid), 0u);
  EXPECT_EQ(index.at(d.nid("g")), 1u);
  EXPECT_EQ(index.at(d.nid("a")), 2u);
  NidList all;
  fnwa_collect_descendants(d.id("g"), all);
  EXPECT_EQ(all.size(), 5u);
}

TEST(Callbacks, SourcesAndPasteFixup) {
  auto a = fnwa_spray_random_source();
  auto b = fnwa_spray_random_source();
  bool differ = false;
  for (int i = 0; i < 8; ++i) {
    const double x = a(), y = b();
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1);
    differ = differ || x != y;
  }
  EXPECT_TRUE(differ);

  Doc d("<rect id='x'/>");
  auto provider = fnwa_id_provider(std::make_shared<svgscene::IdAllocator>(d.doc.root));
  const std::string first = provider();
  EXPECT_FALSE(first.empty());
  EXPECT_NE(first, provider());

  Doc p(
      "<text id='t' data-fnwa-nid='7' data-fnwa-area-text='#old'><tspan "
      "data-fnwa-nid='8'/></text>");
  Node copy = p.id("t");
  fnwa_paste_fixup(copy, {{"old", "new"}});
  EXPECT_EQ(copy.attr("data-fnwa-nid"), "");
  EXPECT_EQ(copy.children[0].attr("data-fnwa-nid"), "");
  EXPECT_EQ(copy.attr("data-fnwa-area-text"), "#new");
}

TEST(Callbacks, DeepTreesUseNoCallStack) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "<g>";
  body += "<rect id='deep'/>";
  for (int i = 0; i < 100000; ++i) body += "</g>";
  Doc d(body);
  NidList out;
  fnwa_collect_shape_targets(d.doc.root, out);
  EXPECT_EQ(out, NidList{d.nid("deep")});
  NidLookup taken;
  NidList erase;
  fnwa_collect_erasable_targets(d.doc.root.children[0].children[0], taken, erase);
  EXPECT_EQ(erase.size(), 1u);
  EXPECT_FALSE(fnwa_has_text_path(d.doc.root));
}

}  // namespace
}  // namespace fenwa
