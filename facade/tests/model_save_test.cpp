#include <gtest/gtest.h>

#include "facade/load_passes.h"
#include "facade/model.h"
#include "facade/save_passes.h"
#include "model_test_util.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/svg_content.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using svgscene::Node;
using test::by_id;
using test::svg;

// The save text of a document loaded into a fresh model.
std::string saved(const std::string& text) {
  FNWASkiaModel model;
  EXPECT_TRUE(model.loadMasterSVG(text));
  return model.serializeMasterForSave().value_or("<nothing>");
}

// The element with the id in the saved text, reparsed.
struct Saved {
  explicit Saved(const std::string& text) : text(saved(text)), doc(svgscene::parse(this->text)) {}
  const Node* operator[](const std::string& id) const { return by_id(doc, id); }
  std::string text;
  svgscene::Document doc;
};

TEST(ModelSave, NoMasterNoText) {
  FNWASkiaModel model;
  EXPECT_EQ(model.serializeMaster(), std::nullopt);
  EXPECT_EQ(model.serializeMasterForSave(), std::nullopt);
  EXPECT_EQ(model.masterRootOpenTag(), std::nullopt);
}

TEST(ModelSave, InsideAlignmentBakesAndLoadsBack) {
  const std::string doc =
      svg("<g><title>L</title><rect id='r1' width='10' height='10' fill='red' stroke='#000' "
          "stroke-width='2' style='opacity: 1' data-fnwa-stroke-align='inside' "
          "data-fnwa-nid='7'/></g>");
  Saved s(doc);
  EXPECT_EQ(s.text.find("data-fnwa-nid"), std::string::npos);
  const Node* r1 = s["r1"];
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->attr("stroke-width"), "4");
  EXPECT_EQ(r1->attr("clip-path"), "url(#fnwa-stroke-align-r1)");
  EXPECT_EQ(r1->attr("data-fnwa-stroke-align-bake"), "inside");
  const Node* clip = s["fnwa-stroke-align-r1"];
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->attr("clipPathUnits"), "userSpaceOnUse");
  // The defs made for it is the svg element's first child.
  const Node* root_svg = nullptr;
  for (const Node& c : s.doc.root.children)
    if (c.is_element()) root_svg = &c;
  ASSERT_TRUE(root_svg);
  EXPECT_EQ(root_svg->children.front().tag, "defs");
  ASSERT_EQ(clip->children.size(), 1u);
  const Node& copy = clip->children[0];
  for (const char* gone : {"id", "style", "fill", "stroke", "stroke-width", "data-fnwa-nid"}) {
    EXPECT_FALSE(copy.find(gone)) << gone;
  }
  EXPECT_EQ(copy.attr("width"), "10");

  FNWASkiaModel before, after;
  ASSERT_TRUE(before.loadMasterSVG(doc));
  ASSERT_TRUE(after.loadMasterSVG(s.text));
  const Node* a = by_id(before, "r1");
  const Node* b = by_id(after, "r1");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->attrs.size() - 1, b->attrs.size());  // the nid mark stays behind
  for (const svgscene::Attr& attr : b->attrs) EXPECT_EQ(a->attr(attr.name), attr.value);
  EXPECT_EQ(by_id(after, "fnwa-stroke-align-r1"), nullptr);
}

TEST(ModelSave, AlignmentBakesOnlyWhatItCanUndo) {
  struct Case {
    std::string element;
    bool baked;
  } cases[] = {
      {"<rect width='9' stroke='#000' stroke-width='2' data-fnwa-stroke-align='inside'/>", false},
      {"<rect id='x' transform='scale(2)' stroke='#000' stroke-width='2' "
       "data-fnwa-stroke-align='inside'/>",
       false},
      {"<rect id='x' marker-end='url(#m)' stroke='#000' stroke-width='2' "
       "data-fnwa-stroke-align='inside'/>",
       false},
      {"<rect id='x' stroke='none' stroke-width='2' data-fnwa-stroke-align='inside'/>", false},
      {"<path id='x' d='M0 0' fill='none' stroke='#000' stroke-width='2' "
       "data-fnwa-stroke-align='outside'/>",
       false},
      {"<path id='x' d='M0 0' fill='#fff' fill-opacity='0.5' stroke='#000' stroke-width='2' "
       "data-fnwa-stroke-align='outside'/>",
       false},
      {"<path id='x' d='M0 0' fill='#fff' stroke='#000' stroke-width='2' "
       "data-fnwa-stroke-align='OUTSIDE'/>",
       true},
      {"<g id='x' data-knockout=' On '/>", true},
      {"<g id='x' data-fnwa-knockout='off' data-knockout='1'/>", false},
  };
  // On the pass itself: a load gives every drawable an id.
  for (const Case& c : cases) {
    svgscene::Document doc = svgscene::parse(svg(c.element));
    fnwa_bake_stroke_align_pass(doc.root);
    const std::string text = svgscene::serialize(doc);
    EXPECT_EQ(text.find("-bake") != std::string::npos, c.baked) << c.element << "\n" << text;
  }
  Saved outside(svg(cases[6].element));
  EXPECT_EQ(outside["x"]->attr("paint-order"), "stroke fill");
  EXPECT_EQ(outside["x"]->attr("stroke-width"), "4");
  Saved knockout(svg(cases[7].element));
  EXPECT_EQ(knockout["x"]->attr("isolation"), "isolate");
  EXPECT_EQ(knockout["x"]->attr("data-fnwa-knockout-bake"), "isolation");
}

TEST(ModelSave, UnreferencedDefinitionsGoInRounds) {
  Saved s(
      svg("<defs>\n<linearGradient id='g1' href='#g2'/>\n<linearGradient id='g2'/>"
          "<radialGradient id='used'/><marker id='m'/><clipPath id='c'/></defs>"
          "<rect fill='url(#used)'/>"));
  EXPECT_FALSE(s["g1"] || s["g2"] || s["m"]);
  EXPECT_TRUE(s["used"] && s["c"]);
  EXPECT_EQ(s.text.find("\n\n"), std::string::npos);

  // Style sheets keep what they name.
  Saved sheet(svg("<style>.a{fill:url( '#p' )}</style><defs><pattern id='p'/></defs>"));
  EXPECT_TRUE(sheet["p"]);
}

TEST(ModelSave, MarkersOfUnstrokedElementsAreParked) {
  Saved s(
      svg("<g marker-start='url(#m)'><path id='p' d='M0 0' stroke='none' "
          "marker-end='url(#fnwa_marker_a)'/><path id='q' d='M0 0' "
          "marker-end='url(#other)'/></g>"
          "<g stroke='#000' stroke-width='inherit'><path id='s' d='M0 0' "
          "marker-end='url(#fnwa_marker_b)'/></g>"
          "<path id='t' d='M0 0' style='marker-start: url(#fnwa_marker_c)'/>"));
  EXPECT_EQ(s["p"]->attr("marker-end"), "none");
  EXPECT_EQ(s["p"]->attr("data-fnwa-marker-end-bake"), "url(#fnwa_marker_a)");
  EXPECT_EQ(s["q"]->attr("marker-end"), "url(#other)");
  EXPECT_EQ(s["s"]->attr("marker-end"), "url(#fnwa_marker_b)");
  EXPECT_FALSE(s["t"]->find("style") || s["t"]->find("marker-start"));
  EXPECT_EQ(s["t"]->attr("data-fnwa-marker-start-bake"), "url(#fnwa_marker_c)");

  FNWASkiaModel back;
  ASSERT_TRUE(back.loadMasterSVG(s.text));
  EXPECT_EQ(by_id(back, "p")->attr("marker-end"), "url(#fnwa_marker_a)");
  EXPECT_EQ(by_id(back, "t")->attr("marker-start"), "url(#fnwa_marker_c)");
}

TEST(ModelSave, TextOnPathFontSizeMovesToTheText) {
  auto doc = [](const std::string& between) {
    return svg(
        "<path id='p' d='M0 0 H99'/><text id='t' x='3'><textPath id='tp' "
        "xlink:href='#p'><tspan font-size='12px'>a</tspan>" +
            between + "<tspan style='font-size: 12'>b</tspan></textPath></text>",
        " xmlns:xlink='http://www.w3.org/1999/xlink'");
  };
  // On the pass itself: a load gives every tspan an id, which keeps it.
  auto pass = [](const std::string& text) {
    svgscene::Document d = svgscene::parse(text);
    fnwa_text_on_path_save_pass(d.root);
    return svgscene::serialize(d);
  };
  EXPECT_EQ(pass(doc("")), svg("<path id='p' d='M0 0 H99'/><text id='t' font-size=\"12\">"
                               "<textPath id='tp' href=\"#p\" xlink:href='#p'>ab</textPath></text>",
                               " xmlns:xlink='http://www.w3.org/1999/xlink'"));
  EXPECT_NE(pass(doc("")).find(">ab<"), std::string::npos);
  const std::string lf = pass(doc("\n"));
  EXPECT_EQ(lf.find("<text id='t' font-size"), std::string::npos) << lf;
  EXPECT_NE(lf.find("<tspan font-size='12px'>a</tspan>"), std::string::npos);
  const std::string empty_text = pass(doc("<!--c-->"));
  EXPECT_NE(empty_text.find("<textPath id='tp' href=\"#p\" xlink:href='#p'>a<!--c-->b"),
            std::string::npos)
      << empty_text;

  Saved s(doc(""));
  EXPECT_EQ(s["t"]->attr("font-size"), "12");
  EXPECT_FALSE(s["t"]->find("x"));

  Saved href(
      svg("<path id='p'/><text><textPath id='tp' href='#p' style='fill:red'>a</textPath>"
          "</text>"));
  EXPECT_NE(href.text.find("href='#p' xlink:href=\"#p\""), std::string::npos) << href.text;
  EXPECT_NE(href.text.find("xmlns:xlink=\"http://www.w3.org/1999/xlink\""), std::string::npos);
}

TEST(ModelSave, GuidesLayerHiddenOnceAndNamespacesDeclared) {
  Saved s(
      svg("<g id='fnwa_guides_layer' display='inline'><title>G</title></g>"
          "<g id='two' data-fnwa-guides-layer='1'><title>H</title></g>"));
  EXPECT_EQ(s["fnwa_guides_layer"]->attr("display"), "none");
  EXPECT_FALSE(s["two"]->find("display"));
  EXPECT_EQ(s.text.find("xmlns:xlink"), std::string::npos);
}

TEST(ModelSave, PathDataInSaveFormAndMasterUntouched) {
  FNWASkiaModel model;
  ASSERT_TRUE(
      model.loadMasterSVG(svg("<path id='p' d='M 10 10 L 20 10 L 20 20 Z'/>"
                              "<rect id='r' data-fnwa-stroke-align='inside' "
                              "stroke='#000' stroke-width='1'/>")));
  const std::string before = *model.serializeMaster();
  const std::string text = *model.serializeMasterForSave();
  EXPECT_NE(text.find("d='m10,10l10,0l0,10z'"), std::string::npos) << text;
  EXPECT_EQ(*model.serializeMaster(), before);
  EXPECT_FALSE(model.isDirty());
}

TEST(ModelSave, RootOpenTagAsRead) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG("<svg  a='1'\n b=\"2\" a='3'><g/></svg>"));
  EXPECT_EQ(model.masterRootOpenTag(),
            "<svg  a='1'\n b=\"2\" xmlns:se='http://svg-edit.googlecode.com'>");
  FNWASkiaModel none;
  ASSERT_TRUE(none.loadMasterSVG("<g/>"));
  EXPECT_EQ(none.masterRootOpenTag(), std::nullopt);
}

// What a save bakes, the next load takes back: saving the reloaded save changes nothing.
TEST(ModelSave, SaveOfReloadedSaveIsStable) {
  const std::string doc =
      svg("<defs><marker id='fnwa_marker_a'/></defs>"
          "<g><title>Art</title>"
          "<rect id='r1' x='1mm' width='10' height='10' fill='red' stroke='#000' stroke-width='3' "
          "data-fnwa-stroke-align='inside'/>"
          "<path id='o' d='M0 0 C 1 2 3 4 5 6' fill='#fff' stroke='#000' stroke-width='1.5' "
          "data-fnwa-stroke-align='outside'/>"
          "<g id='k' data-fnwa-knockout='true'><circle r='3'/></g>"
          "<path id='m' d='M0 0 L 9 9' stroke='none' marker-mid='url(#fnwa_marker_a)'/>"
          "<text id='t' x='4'><textPath href='#o'><tspan font-size='9'>ab</tspan></textPath></text>"
          "</g><g id='fnwa_guides_layer'><title>Guides</title></g>",
          " width='100pt' height='50pt' viewBox='0 0 100 50'");
  const std::string first = saved(doc);
  const std::string second = saved(first);
  EXPECT_EQ(first, second);
}

// Every pass walks with its own stack. (A whole load also gives each of the 100,000 groups an id,
// which costs far more than the passes; the fuzz target and the benchmark cover it.)
TEST(ModelSave, PassesWalkDeepDocuments) {
  // Built inside out rather than parsed: the reader's own cost is not what this measures.
  svgscene::Document doc = svgscene::parse(
      "<svg xmlns='http://www.w3.org/2000/svg'><defs><linearGradient id='g'/></defs><g id='top'>"
      "<text><textPath href='#p'><tspan font-size='3'>a</tspan></textPath></text>"
      "<path id='p' d='M0 0' stroke='none' marker-end='url(#fnwa_marker_x)' "
      "data-fnwa-stroke-align='outside' fill='red' se:x='1' data-fnwa-nid='4'/></g></svg>");
  svgscene::Node* top =
      svgscene::find_element_by_id(doc.root, "top")
          ? const_cast<svgscene::Node*>(svgscene::find_element_by_id(doc.root, "top"))
          : nullptr;
  ASSERT_TRUE(top);
  svgscene::Node inner = svgscene::make_element("g");
  inner.children = std::move(top->children);
  for (int i = 1; i < 100000; ++i) {
    svgscene::Node outer = svgscene::make_element("g");
    if (i % 1000 == 0) outer.attrs.push_back(svgscene::make_attr("data-fnwa-knockout", "1"));
    outer.children.push_back(std::move(inner));
    inner = std::move(outer);
  }
  top->children.clear();
  top->children.push_back(std::move(inner));
  svgscene::Node& root = doc.root;
  fnwa_strip_nid_attrs(root);
  fnwa_save_path_data(root);
  fnwa_text_on_path_save_pass(root);
  fnwa_declare_namespaces(root);
  fnwa_bake_stroke_align_pass(root);
  fnwa_gc_unused_defs_pass(root);
  fnwa_bake_unstroked_markers(root);
  const svgscene::Node* p = by_id(doc, "p");
  EXPECT_EQ(p->attr("data-fnwa-marker-end-bake"), "url(#fnwa_marker_x)");
  EXPECT_EQ(p->attr("d"), "m0,0");
  EXPECT_FALSE(by_id(doc, "g"));
  EXPECT_TRUE(svgscene::svg_content(root)->find("se"));  // xmlns:se declared

  // The import passes take the bakes back out of the same tree.
  EXPECT_TRUE(fnwa_has_editor_markup(doc));
  fnwa_text_on_path_offsets(root, true);
  fnwa_unbake_stroke_align(root);
  fnwa_unbake_markers(root);
  AreaTextMap areas;
  fnwa_map_area_text_shapes(root, areas);
  fnwa_unstroke_area_frames(root, areas);
  EXPECT_EQ(p->attr("marker-end"), "url(#fnwa_marker_x)");
  EXPECT_EQ(svgscene::serialize(doc).find("-bake"), std::string::npos);
}

}  // namespace
}  // namespace fenwa
