#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "facade/load_passes.h"
#include "facade/model.h"
#include "model_test_util.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

std::string text_on_path(const std::string& x, const std::string& offset,
                         const std::string& extra = "") {
  return svg("<path id='p' d='M0 0 H200'/><text id='t' x='" + x + "' y='4'" + extra +
             "><textPath id='tp' href='#p' startOffset='" + offset + "'>Hi</textPath></text>");
}

TEST(ModelLoad, TextOnPathOffsetsFoldOnlyWithoutEditorMarkup) {
  struct Case {
    std::string doc;
    std::optional<std::string> offset;  // absent: no startOffset
  } cases[] = {
      {text_on_path("12", "10%"), "32"},
      {text_on_path("12", "10%", " data-fnwa-x='1'"), "10%"},
      {text_on_path("-5", "5"), std::nullopt},
      {text_on_path("10%", "7"), "7"},
      {text_on_path(" ,3.004 9", "1.001"), "4.01"},
  };
  for (const Case& c : cases) {
    FNWASkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(c.doc));
    const svgscene::Node* tp = by_id(model, "tp");
    const svgscene::Node* t = by_id(model, "t");
    ASSERT_TRUE(tp && t);
    EXPECT_EQ(tp->attr_opt("startOffset"), c.offset) << c.doc;
    EXPECT_FALSE(t->find("x") || t->find("y")) << c.doc;
  }
}

TEST(ModelLoad, StrokeAlignmentBakeComesBack) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      svg("<defs><linearGradient id='g'/>\n  <clipPath id='fnwa-stroke-align-p1'><path d='M0 0'/>"
          "</clipPath></defs>"
          "<path id='p1' d='M0 0 H9' stroke='#000' stroke-width='4' "
          "clip-path='url(#fnwa-stroke-align-p1)' data-fnwa-stroke-align='inside' "
          "data-fnwa-stroke-align-bake='Inside '/>"
          "<rect id='o' width='5' height='5' fill='#fff' stroke='red' style='stroke-width: 3; "
          "paint-order: Stroke Fill' data-fnwa-stroke-align-bake='outside'/>"
          "<rect id='c' width='5' height='5' stroke-width='4' "
          "data-fnwa-stroke-align-bake='center'/>"
          "<g id='k' isolation='isolate' data-fnwa-knockout='1' data-fnwa-knockout-bake='x'/>")));
  const svgscene::Node* p1 = by_id(model, "p1");
  ASSERT_TRUE(p1);
  EXPECT_EQ(p1->attr("stroke-width"), "2");
  EXPECT_FALSE(p1->find("clip-path") || p1->find("data-fnwa-stroke-align-bake"));
  const std::string text = *model.serializeMaster();
  EXPECT_EQ(text.find("fnwa-stroke-align-p1"), std::string::npos);
  EXPECT_NE(text.find("<defs><linearGradient id='g'/></defs>"), std::string::npos) << text;

  const svgscene::Node* o = by_id(model, "o");
  EXPECT_EQ(o->attr("style"), "stroke-width: 1.5;");
  EXPECT_FALSE(o->find("data-fnwa-stroke-align-bake"));
  const svgscene::Node* c = by_id(model, "c");
  EXPECT_EQ(c->attr("stroke-width"), "4");
  EXPECT_EQ(c->attr("data-fnwa-stroke-align-bake"), "center");
  const svgscene::Node* k = by_id(model, "k");
  EXPECT_FALSE(k->find("isolation") || k->find("data-fnwa-knockout-bake"));
}

TEST(ModelLoad, ParkedMarkersComeBack) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      svg("<path id='p' d='M0 0 H9' style='marker-end: none' "
          "data-fnwa-marker-end-bake='  url(#fnwa_marker_a) ' data-fnwa-marker-start-bake=' '/>")));
  const svgscene::Node* p = by_id(model, "p");
  EXPECT_EQ(p->attr("marker-end"), "url(#fnwa_marker_a)");
  EXPECT_FALSE(p->find("style") || p->find("data-fnwa-marker-end-bake") ||
               p->find("data-fnwa-marker-start-bake") || p->find("marker-start"));
}

TEST(ModelLoad, AreaTextFramesLoseTheDefaultStroke) {
  auto doc = [](const std::string& rect_extra) {
    return svg(
        "<text id='t' data-fnwa-area='1' data-fnwa-area-shape='#f'>a</text>"
        "<rect id='f' width='9' height='9' fill='none' stroke='#000000' "
        "data-fnwa-area-text=' #t'" +
        rect_extra + "/>");
  };
  struct Case {
    std::string extra;
    const char* stroke;
  } cases[] = {{" stroke-width='1'", "none"},
               {" stroke-width='1.0'", "#000000"},
               {" stroke-width='1' class='c'", "#000000"},
               {" stroke-width='1' stroke-linecap='round'", "#000000"}};
  for (const Case& c : cases) {
    FNWASkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(doc(c.extra)));
    const svgscene::Node* f = by_id(model, "f");
    EXPECT_EQ(f->attr("stroke"), c.stroke) << c.extra;
    if (std::string(c.stroke) == "none") {
      EXPECT_FALSE(f->find("stroke-width"));
    }
  }
}

TEST(ModelLoad, LoadLeavesACleanHistoryAndUserUnits) {
  FNWASkiaModel model;
  EXPECT_FALSE(model.loadMasterSVG(std::nullopt));
  EXPECT_FALSE(model.hasMaster());
  ASSERT_TRUE(model.loadMasterSVG(svg("<rect id='r' width='10mm' height='1in'/>",
                                      " width='210mm' height='297mm' viewBox='0 0 210 297'")));
  EXPECT_FALSE(model.canUndo());
  EXPECT_FALSE(model.isDirty());
  EXPECT_EQ(model.undoCursor(), 0);
  const svgscene::Node* r = by_id(model, "r");
  EXPECT_EQ(r->attr("height"), "96");
  const std::string tag = *model.masterRootOpenTag();
  EXPECT_NE(tag.find("width='595.275591'"), std::string::npos) << tag;
  // Loose artwork was wrapped into a layer.
  EXPECT_EQ(
      *model.masterLayersJSONWithCurrentLayer(""),
      R"([{"color":"#4F80FF","current":false,"locked":false,"name":"Layer 1","visible":true}])");
}

TEST(ModelLoad, EmptyAndMalformedTextLoad) {
  for (const char* text : {"", "<", "<svg><g></svg>", "\xff\xfe<svg/>", "<svg/>"}) {
    FNWASkiaModel model;
    EXPECT_TRUE(model.loadMasterSVG(text)) << text;
    EXPECT_TRUE(model.serializeMasterForSave().has_value()) << text;
  }
}

TEST(ModelLoad, ImportedLinesAndCornerHygiene) {
  // Imported multi-line point text is brought into the editor's form on load, and the
  // corner-hygiene pass drops a stale corner model; neither leaves an undo step.
  FNWASkiaModel model;
  ASSERT_TRUE(
      model.loadMasterSVG(svg("<rect id='r' width='10' height='10' data-fnwa-corners='x'/>")));
  EXPECT_FALSE(by_id(model, "r")->find("data-fnwa-corners"));
  EXPECT_FALSE(model.canUndo());
  EXPECT_FALSE(model.isDirty());
}

TEST(ModelLoad, IngestAndRoundTrip) {
  FNWASkiaModel model;
  EXPECT_FALSE(model.ingestSVG(std::nullopt));
  EXPECT_EQ(model.layersJSONWithCurrentLayer("A"), std::nullopt);
  ASSERT_TRUE(model.ingestSVG(svg("<g><title>A</title></g><g><title>B</title></g>")));
  EXPECT_FALSE(model.hasMaster());
  EXPECT_EQ(nlohmann::json::parse(*model.layersJSONWithCurrentLayer("A")),
            nlohmann::json::parse(R"([
              {"name":"B","visible":true,"locked":false,"current":false,"color":"#E03B3B"},
              {"name":"A","visible":true,"locked":false,"current":true,"color":"#4F80FF"}])"));
  EXPECT_EQ(model.roundTripSVG(std::nullopt), std::nullopt);
  EXPECT_EQ(model.roundTripSVG(""), svgscene::serialize(svgscene::parse("")));
  EXPECT_EQ(model.roundTripSVG("<svg a = 'b' ><!--c--></svg>"), "<svg a = 'b' ><!--c--></svg>");
}

}  // namespace
}  // namespace fenwa
