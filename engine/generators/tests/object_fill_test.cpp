#include "generators/object_fill.h"

#include <gtest/gtest.h>

#include "gen_test_util.h"
#include "generators/markup.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene::gen {
namespace {

Node element(const std::string& markup) {
  Node n;
  EXPECT_TRUE(parse_first_element(markup, n));
  return n;
}

GeneratorTargetKind kind_of(const std::string& markup, const std::string& defs = "") {
  Document doc = parse("<svg>" + defs + markup + "</svg>");
  const Node& svg = doc.root.children[0];
  return generator_object_target(doc.root, svg.children.back()).kind;
}

TEST(GeneratorTargets, Classification) {
  using K = GeneratorTargetKind;
  const struct {
    const char* markup;
    K kind;
  } cases[] = {
      {"<path d='M0 0 L10 0 L10 10 Z'/>", K::Shape},
      {"<path d='M0 0 L10 0 L10 10 Z M20 0 L30 0 L30 10 Z'/>", K::Compound},
      {"<path d='M0 0 L10 0 L10 10'/>", K::None},
      {"<path d='M0 0 L10 0 L10 10 z m20 0 l5 5 z'/>", K::Compound},
      {"<path d='M0 0 L9 0 M20 0 L29 0 Z'/>", K::None},
      {"<path d='M0 0 L9 0 L9 9 Z L3 3'/>", K::None},
      {"<path d='L9 9 Z'/>", K::None},
      {"<path d='M1e2 0 L9 0 Z'/>", K::Shape},
      {"<rect width='0' height='5'/>", K::None},
      {"<rect width='5' height='5'/>", K::Shape},
      {"<polygon points='x'/>", K::Shape},
      {"<circle r='2'/>", K::Shape},
      {"<ellipse rx='2' ry='0'/>", K::None},
      {"<rect width='5' height='5' clip-path='none'/>", K::Shape},
      {"<rect width='5' height='5' mask=' NONE '/>", K::Shape},
      {"<rect width='5' height='5' clip-path='url(#c)'/>", K::None},
      {"<g><line x2='5'/><path d='M0 0L5 5'/></g>", K::None},
      {"<g><rect width='5' height='5'/><text>ab</text></g>", K::Group},
      {"<a><circle r='1'/></a>", K::Group},
      {"<text>  </text>", K::None},
      {"<text><tspan>x</tspan></text>", K::Text},
      {"<image width='5' height='5'/>", K::None},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_of(c.markup), c.kind) << c.markup;

  Document doc = parse("<svg><g><rect width='5' height='5'/><text>ab</text></g></svg>");
  const GeneratorTarget g = generator_object_target(doc.root, doc.root.children[0].children[0]);
  EXPECT_EQ(g.count, 2);
  EXPECT_EQ(g.text_count, 1);
  EXPECT_EQ(generator_target_kind_name(3), "group");
  EXPECT_EQ(generator_target_kind_name(9), "");

  const std::string defs =
      "<defs><symbol id='s'><rect width='5' height='5'/></symbol><symbol id='v' viewBox='0 0 5 "
      "5'><rect width='5' height='5'/></symbol><circle id='c' r='3'/></defs>";
  EXPECT_EQ(kind_of("<use href='#s'/>", defs), K::Instance);
  EXPECT_EQ(kind_of("<use href='#v'/>", defs), K::None);
  EXPECT_EQ(kind_of("<use href=' #c '/>", defs), K::Instance);
  EXPECT_EQ(kind_of("<use href='c'/>", defs), K::None);
}

TEST(GeneratorTargets, PropertiesAndTransforms) {
  EXPECT_EQ(effective_fill_rule(element("<path fill-rule='nonzero' style='fill-rule: EvenOdd'/>"),
                                "nonzero"),
            "evenodd");
  EXPECT_EQ(effective_fill_rule(element("<path fill-rule='inherit'/>"), "evenodd"), "evenodd");
  EXPECT_EQ(effective_fill_rule(element("<path style='fill-rule:bogus'/>"), "evenodd"), "evenodd");
  EXPECT_EQ(effective_property(element("<g style='display:none;display:'/>"), "display"), "");
  EXPECT_TRUE(is_display_none(element("<g style=' DISPLAY : None '/>")));
  EXPECT_EQ(join_transforms("", "scale(2)"), "scale(2)");
  EXPECT_EQ(join_transforms(" ", "scale(2)"), "scale(2)");
  EXPECT_EQ(join_transforms("translate(1 2)", "  "), "translate(1 2)");
  EXPECT_EQ(join_transforms("a", "b"), "a b");
  // Text content deep below is found without recursion.
  Node text = element("<text/>");
  Node* at = &text;
  for (int i = 0; i < 100000; ++i) {
    at->children.push_back(make_element("tspan"));
    at = &at->children.back();
  }
  EXPECT_FALSE(text_has_content(text));
  at->children.push_back(make_text("x"));
  EXPECT_TRUE(text_has_content(text));
}

TEST(GeneratorMasks, MarkupOfShapes) {
  Scene scene(parse(
      "<svg xmlns:xlink='http://www.w3.org/1999/xlink'><defs><circle id='c' r='3' "
      "xlink:title='t'/></defs><g id='odd' fill-rule='evenodd' transform='scale(2)'><path id='p' "
      "d='M0 0L5 0L5 5Z' clip-rule='nonzero' data-fnwa-nid='9' hidden title='a&amp;b'/></g>"
      "<use id='u' href='#c' x='10' y='-5.004'/></svg>"));
  const Node& root = scene.root();
  const std::uint64_t p = find_element_by_id(root, "p")->nid;
  GeneratorMask m = generator_object_mask(scene, p, {}, 0, 0);
  EXPECT_EQ(m.kind, 1);
  EXPECT_EQ(m.count, 1);
  EXPECT_EQ(m.markup, "<path d=\"M0 0L5 0L5 5Z\" hidden title=\"a&amp;b\" clip-rule=\"evenodd\"/>");
  // The prefix moves the target's top-left to the origin, at two decimals.
  m = generator_object_mask(scene, find_element_by_id(root, "odd")->nid, {}, 12.345, 0);
  EXPECT_EQ(m.kind, 3);
  EXPECT_EQ(m.markup,
            "<path d=\"M0 0L5 0L5 5Z\" hidden title=\"a&amp;b\" transform=\"translate(-12.35 0) "
            "scale(2)\" clip-rule=\"evenodd\"/>");
  m = generator_object_mask(scene, find_element_by_id(root, "u")->nid, {}, 0, 0);
  EXPECT_EQ(m.kind, 4);
  EXPECT_EQ(m.markup, "<circle r=\"3\" transform=\"translate(10 -5)\"/>");
  EXPECT_EQ(generator_object_mask(scene, 999999, {}, 0, 0).count, 0);
}

TEST(GeneratorMasks, DepthAndItemLimits) {
  // A rect at depth 16 counts; one more group level does not.
  std::string nested = "<g id='t'>";
  for (int i = 0; i < 16; ++i) nested += "<g>";
  nested += "<rect width='1' height='1'/><g><rect width='2' height='2'/></g>";
  for (int i = 0; i < 16; ++i) nested += "</g>";
  nested += "</g>";
  Document doc = parse("<svg>" + nested + "</svg>");
  EXPECT_EQ(generator_object_target(doc.root, doc.root.children[0].children[0]).count, 1);
  // A use that refers to its own ancestor stops at the depth limit.
  Document loop = parse("<svg><g id='a'><rect width='1' height='1'/><use href='#a'/></g></svg>");
  EXPECT_EQ(generator_object_target(loop.root, loop.root.children[0].children[0]).count, 17);
  // 5000 shapes: 4000 collected.
  std::string many = "<svg><g id='m'>";
  for (int i = 0; i < 5000; ++i) many += "<rect width='1' height='1'/>";
  many += "</g></svg>";
  Scene scene(parse(many));
  const GeneratorMask m =
      generator_object_mask(scene, find_element_by_id(scene.root(), "m")->nid, {}, 0, 0);
  EXPECT_EQ(m.count, 4000);
}

// Replaces each text by a group holding one closed and one open outline path.
TextOutliner fake_outliner(int* calls = nullptr) {
  return [calls](Transaction& tx, const std::vector<std::uint64_t>& texts) {
    if (calls) ++*calls;
    std::vector<std::uint64_t> out;
    Scene& scene = *tx.scene();
    for (const std::uint64_t t : texts) {
      std::uint64_t parent = 0;
      std::size_t index = 0;
      if (!find_parent_and_index(scene.root(), t, parent, index)) continue;
      Node g = make_element("g");
      g.children.push_back(make_element("path", {{"d", "M0 0L4 0L4 4Z"}}));
      g.children.push_back(make_element("path", {{"d", "M0 0L4 4"}}));
      const std::uint64_t nid = tx.insert(parent, index, std::move(g));
      tx.remove(t);
      out.push_back(nid);
    }
    return out;
  };
}

TEST(GeneratorMasks, TextsThroughTheOutlinerAreRolledBack) {
  Scene scene(parse("<svg><text id='t'>Hi</text></svg>"));
  const std::string before = serialize(scene.root());
  const std::uint64_t t = find_element_by_id(scene.root(), "t")->nid;
  EXPECT_EQ(generator_object_mask(scene, t, {}, 0, 0).count, 0);
  const GeneratorMask m = generator_object_mask(scene, t, fake_outliner(), 0, 0);
  EXPECT_EQ(m.kind, 5);
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(serialize(scene.root()), before);
  EXPECT_TRUE(scene.history.steps.empty());
}

TEST(GeneratorMasks, MaskOfAGeneratorGroupAndPreview) {
  Scene scene(
      parse("<svg><defs><clipPath id='K'><rect width='4' height='4' clip-rule='evenodd'/><line/>"
            "<circle r='1' style='display:none'/></clipPath><clipPath id='B' "
            "clipPathUnits=' ObjectBoundingBox '><rect/></clipPath></defs>"
            "<g id='g' clip-path=\" URL(#K') \" data-fnwa-generator='{}'/><g id='h' "
            "clip-path='url(#B)' data-fnwa-generator='{}'/></svg>"));
  const GeneratorMask m =
      generator_object_mask(scene, find_element_by_id(scene.root(), "g")->nid, {}, 1, 1);
  EXPECT_EQ(m.kind, 1);
  EXPECT_EQ(
      m.markup,
      "<rect width=\"4\" height=\"4\" clip-rule=\"evenodd\" transform=\"translate(-1 -1)\"/>");
  EXPECT_EQ(
      generator_object_mask(scene, find_element_by_id(scene.root(), "h")->nid, {}, 0, 0).count, 0);

  GeneratorDef def = test::make("dot-lattice", 20, 20, {{"cols", 2}, {"rows", 2}});
  EXPECT_EQ(generator_preview_masked_svg(def, ""), generator_preview_svg(def));
  const std::string masked = generator_preview_masked_svg(def, "<rect width=\"5\" height=\"5\"/>");
  EXPECT_NE(masked.find("<defs><clipPath id=\"fnwa-preview-mask\" clipPathUnits=\"userSpaceOnUse\">"
                        "<rect width=\"5\" height=\"5\"/></clipPath></defs><g "
                        "clip-path=\"url(#fnwa-preview-mask)\"><circle"),
            std::string::npos);
  def.generator = "none";
  EXPECT_EQ(generator_preview_masked_svg(def, "<rect/>"), "");
}

class GeneratorFill : public ::testing::Test {
 protected:
  GeneratorDef def(double w = 10, double h = 10) {
    GeneratorDef d = test::make("dot-lattice", w, h, {{"cols", 2}, {"rows", 2}});
    return d;
  }
  IdSource ids() {
    auto counter = std::make_shared<int>(0);
    return [counter] { return "id" + std::to_string(++*counter); };
  }
  std::uint64_t id(Scene& s, const char* name) {
    const Node* n = find_element_by_id(s.root(), name);
    return n ? n->nid : 0;
  }
};

TEST_F(GeneratorFill, RectThirdChildOfALayer) {
  Scene scene(
      parse("<svg><defs/><g id='layer' fill-rule='evenodd'><circle r='1'/><circle "
            "r='1'/><rect id='r' width='10' height='10' transform='rotate(5)'/></g></svg>"));
  const std::string before = serialize(scene.root());
  const GeneratorFillResult r = generator_fill_object(scene, id(scene, "r"), def(), "", ids(), {});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.masked);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.count, 1);
  const Node* layer = find_element_by_id(scene.root(), "layer");
  EXPECT_EQ(layer->children[2].nid, r.group);
  const Node* group = scene.find(r.group);
  EXPECT_EQ(group->attr("id"), "id1");
  EXPECT_EQ(group->attr("clip-path"), "url(#id2)");
  EXPECT_EQ(group->attr("data-fnwa-mask"), "id2");
  EXPECT_EQ(group->attr("data-name"), "Dot Lattice");
  EXPECT_NE(generator_def_attr(*group).find("\"mode\":\"object\""), std::string::npos);
  EXPECT_EQ(group->children[0].attr("data-name"), "Dot Lattice");
  const Node* clip = scene.find(r.clip_path);
  ASSERT_EQ(clip->children.size(), 1u);
  EXPECT_EQ(clip->children[0].attr("id"), "r");
  EXPECT_EQ(clip->children[0].attr("transform"), "rotate(5)");
  EXPECT_EQ(clip->children[0].attr("clip-rule"), "");
  EXPECT_EQ(scene.history.steps.back().label, "Create Pattern");
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{r.group});
  scene.undo();
  EXPECT_EQ(serialize(scene.root()), before);
}

TEST_F(GeneratorFill, PathRuleGroupTransformsAndNewDefs) {
  Scene scene(
      parse("<svg><g id='outer' transform='scale(3)' fill-rule='evenodd'><g id='t' "
            "transform='translate(5 5)'><path id='p' d='M0 0L9 0L9 9Z' "
            "transform='scale(2)'/><circle r='2'/></g></g></svg>"));
  const std::string before = serialize(scene.root());
  const GeneratorFillResult r =
      generator_fill_object(scene, id(scene, "t"), def(), "Fill", ids(), {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.kind, 3);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(id(scene, "t"), 0u);  // the emptied group is gone
  const Node* svg = document_root_element(scene.root());
  EXPECT_EQ(localName(svg->children[0].tag), "defs");  // made as the first child
  const Node* clip = scene.find(r.clip_path);
  EXPECT_EQ(clip->children[0].attr("transform"), "translate(5 5) scale(2)");
  EXPECT_EQ(clip->children[0].attr("clip-rule"), "evenodd");
  EXPECT_EQ(clip->children[1].attr("transform"), "translate(5 5)");
  EXPECT_EQ(scene.parent_of(r.group)->attr("id"), "outer");
  scene.undo();
  EXPECT_EQ(serialize(scene.root()), before);
}

TEST_F(GeneratorFill, UseOfASymbol) {
  Scene scene(
      parse("<svg><defs><symbol id='s'><rect id='sr' data-fnwa-nid='4' width='5' "
            "height='5'/><line x2='4'/></symbol><symbol id='v' viewBox='0 0 1 1'><rect "
            "width='1' height='1'/></symbol></defs><use id='u' href='#s' x='2'/><use "
            "id='w' href='#v'/></svg>"));
  const GeneratorFillResult r = generator_fill_object(scene, id(scene, "u"), def(), "", ids(), {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.kind, 4);
  const Node* clip = scene.find(r.clip_path);
  ASSERT_EQ(clip->children.size(), 1u);
  EXPECT_EQ(clip->children[0].attr("id"), "");
  EXPECT_EQ(clip->children[0].attr("data-fnwa-nid"), "");
  EXPECT_EQ(clip->children[0].attr("transform"), "translate(2 0)");
  EXPECT_NE(id(scene, "sr"), 0u);  // the symbol is untouched
  EXPECT_EQ(id(scene, "u"), 0u);
  // A symbol with a viewBox is no target: an unmasked group replaces the use.
  const GeneratorFillResult w = generator_fill_object(scene, id(scene, "w"), def(), "", ids(), {});
  ASSERT_TRUE(w.ok);
  EXPECT_FALSE(w.masked);
  EXPECT_EQ(w.clip_path, 0u);
}

TEST_F(GeneratorFill, TextsLinesAndIds) {
  Scene scene(
      parse("<svg><defs/><text id='t'>Hi</text><line id='l' x2='5'/><rect id='r' "
            "width='5' height='5'/></svg>"));
  int calls = 0;
  const GeneratorFillResult t =
      generator_fill_object(scene, id(scene, "t"), def(), "", ids(), fake_outliner(&calls));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t.kind, 5);
  EXPECT_EQ(t.count, 2);  // the open outline path counts too
  EXPECT_EQ(id(scene, "t"), 0u);
  EXPECT_EQ(scene.history.steps.size(), 1u);

  const GeneratorFillResult l = generator_fill_object(scene, id(scene, "l"), def(), "", ids(), {});
  ASSERT_TRUE(l.ok);
  EXPECT_FALSE(l.masked);
  EXPECT_EQ(id(scene, "l"), 0u);

  // Ids that come back empty: a masked fill fails and changes nothing.
  const std::string before = serialize(scene.root());
  const std::size_t steps = scene.history.steps.size();
  const GeneratorFillResult none =
      generator_fill_object(scene, id(scene, "r"), def(), "", [] { return std::string(); }, {});
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(serialize(scene.root()), before);
  EXPECT_EQ(scene.history.steps.size(), steps);
  GeneratorDef bad = def();
  bad.w = 0.5;
  EXPECT_FALSE(generator_fill_object(scene, id(scene, "r"), bad, "", ids(), {}).ok);
}

TEST_F(GeneratorFill, TextWhoseOutlineIsEmptyFallsBackUnmasked) {
  Scene scene(parse("<svg><defs/><text id='t'>Hi</text></svg>"));
  TextOutliner nothing = [](Transaction&, const std::vector<std::uint64_t>&) {
    return std::vector<std::uint64_t>{};
  };
  const GeneratorFillResult r =
      generator_fill_object(scene, id(scene, "t"), def(), "", ids(), nothing);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.masked);
  EXPECT_EQ(scene.history.steps.size(), 1u);
}

TEST_F(GeneratorFill, Refill) {
  Scene scene(
      parse("<svg><defs/><rect id='r' width='10' height='10'/><line id='l' x2='5'/></svg>"));
  const GeneratorFillResult r = generator_fill_object(scene, id(scene, "r"), def(), "", ids(), {});
  ASSERT_TRUE(r.ok);
  GeneratorDef next = def();
  next.generator = "tri-mosaic";
  const GeneratorRefillResult rr = generator_refill(scene, r.group, next, "");
  ASSERT_TRUE(rr.ok);
  EXPECT_TRUE(rr.masked);
  const Node* g = scene.find(r.group);
  EXPECT_EQ(g->attr("data-name"), "Tri Mosaic");
  EXPECT_EQ(g->attr("clip-path"), "url(#id2)");
  EXPECT_EQ(g->children.size(), 1u);
  EXPECT_EQ(g->children[0].attr("data-name"), "Tri Mosaic");
  EXPECT_NE(scene.find(r.clip_path), nullptr);
  EXPECT_EQ(scene.history.steps.back().label, "Update Pattern");

  // Unmasked group with a title: the title stays, new elements go where the old ones were.
  const GeneratorFillResult u = generator_fill_object(scene, id(scene, "l"), def(), "", ids(), {});
  ASSERT_TRUE(u.ok);
  {
    Transaction tx = scene.begin("t");
    tx.insert(u.group, 0, element("<title>x</title>"));
    scene.commit(tx);
  }
  const GeneratorRefillResult ur = generator_refill(scene, u.group, def(), "");
  ASSERT_TRUE(ur.ok);
  EXPECT_FALSE(ur.masked);
  const Node* ug = scene.find(u.group);
  EXPECT_EQ(localName(ug->children[0].tag), "title");
  EXPECT_EQ(ug->children.size(), 5u);
  EXPECT_EQ(localName(ug->children[1].tag), "circle");
  EXPECT_FALSE(generator_refill(scene, id(scene, "r"), def(), "").ok);
}

}  // namespace
}  // namespace svgscene::gen

namespace svgscene::gen {
namespace {

TEST(GeneratorObjectSetup, TargetMaskFillAndRefillFromText) {
  Scene scene(
      parse("<svg><defs/><g id='L'><rect id='r' x='10' y='20' width='30' height='40' "
            "transform='translate(5 0)'/><rect id='thin' width='0.5' height='9'/></g></svg>"));
  const std::uint64_t r = find_element_by_id(scene.root(), "r")->nid;
  GeneratorTargetInfo info;
  ASSERT_TRUE(generator_target_for_selection(scene, {r}, info));
  EXPECT_EQ(info.nid, r);
  EXPECT_EQ(info.x, 15);
  EXPECT_EQ(info.y, 20);
  EXPECT_EQ(info.w, 30);
  EXPECT_EQ(info.h, 40);
  EXPECT_TRUE(info.shape);
  EXPECT_EQ(info.mask, "shape");
  EXPECT_EQ(info.count, 1);
  EXPECT_FALSE(generator_target_for_selection(scene, {}, info));
  EXPECT_FALSE(generator_target_for_selection(scene, {r, r}, info));
  EXPECT_FALSE(
      generator_target_for_selection(scene, {find_element_by_id(scene.root(), "thin")->nid}, info));

  const GeneratorMask m = generator_mask_for_node(scene, r, {});
  EXPECT_EQ(m.markup,
            "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" transform=\"translate(-15 -20) "
            "translate(5 0)\"/>");

  int n = 0;
  IdSource ids = [&n] { return "k" + std::to_string(++n); };
  const char* def = "{\"generator\":\"dot-lattice\",\"params\":{\"cols\":2,\"rows\":2}}";
  const GeneratorFillResult f = generator_fill_object_text(scene, r, def, "", ids, {});
  ASSERT_TRUE(f.ok);
  const std::string stored = generator_def_attr(*scene.find(f.group));
  EXPECT_NE(stored.find("\"w\":30,\"h\":40,\"mode\":\"object\",\"x\":15,\"y\":20"),
            std::string::npos);
  // A generator group in object mode: its mask comes from the clip path, at the region's origin.
  const GeneratorMask again = generator_mask_for_node(scene, f.group, {});
  EXPECT_EQ(again.markup, m.markup);
  EXPECT_FALSE(generator_target_for_selection(scene, {f.group}, info));
  EXPECT_FALSE(generator_fill_object_text(scene, f.group, def, "", ids, {}).ok);

  const GeneratorRefillResult rr =
      generator_refill_text(scene, f.group, "{\"generator\":\"bias-lines\"}", "");
  ASSERT_TRUE(rr.ok);
  EXPECT_NE(generator_def_attr(*scene.find(f.group))
                .find("\"w\":30,\"h\":40,\"mode\":\"object\",\"x\":15"),
            std::string::npos);
  EXPECT_FALSE(generator_refill_text(scene, f.group, "{", "").ok);
}

}  // namespace
}  // namespace svgscene::gen
