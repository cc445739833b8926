#include "facade/layer_rows.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "facade/model.h"
#include "model_test_util.h"
#include "scene/reader.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::commit_attr;
using test::svg;

std::string layer(const std::string& name, const std::string& body, const std::string& attrs = "") {
  return "<g" + attrs + "><title>" + name + "</title>" + body + "</g>";
}

// Rows straight from a parsed document, so no id is handed out on load.
json rows_of(const std::string& body) {
  const svgscene::Document doc = svgscene::parse(svg(body));
  return FNWALayerRowsSnapshot(fnwa_layer_rows(doc.root), 7).materialize();
}

json row(const std::string& id, const std::string& tag, bool visible = true, bool locked = false) {
  return {{"id", id},         {"tag", tag},  {"visible", visible},
          {"locked", locked}, {"ph", false}, {"pl", false}};
}

TEST(LayerRows, EmptyWithoutLayersOrWithOnlyTheGuides) {
  EXPECT_EQ(rows_of("<rect id='r'/>"), json::object());
  EXPECT_EQ(rows_of(layer("Guides", "<path id='g1'/>", " id='fnwa_guides_layer'")), json::object());
  EXPECT_EQ(rows_of(layer("", "<path id='p'/>")), json::object());
}

TEST(LayerRows, RowsTopMostFirstWithLabelsAndNesting) {
  const json got =
      rows_of(layer("L",
                    "<rect id='a'/><g id='grp' data-name='Box'><circle id='c1'/><desc>x</desc>"
                    "<g id='inner'><path id='deep'/></g><ellipse/></g><path id='svg_3_12'/>"
                    "<se:g id='pg'><rect id='hidden-member'/></se:g>"));
  json group = row("grp", "g");
  group["group"] = true;
  group["label"] = "Box";
  json inner = row("inner", "g");
  inner["group"] = true;
  inner["label"] = "inner";  // a non-generated id names it
  inner["children"] = json::array({row("deep", "path")});
  group["children"] = json::array({inner, row("c1", "circle")});
  EXPECT_EQ(got, json({{"L", json::array({row("pg", "se:g"), row("svg_3_12", "path"), group,
                                          row("a", "rect")})}}));
}

TEST(LayerRows, HiddenAndLockedTestsAndTheirInheritance) {
  struct Case {
    std::string attrs;
    bool visible;
    bool locked;
  };
  const Case cases[] = {
      {" style='color:red; DISPLAY : None ;'", false, false},
      {" visibility=' collapse'", false, false},
      {" style='visibility:HIDDEN'", false, false},
      {" style='display'", true, false},
      {" data-fnwa-locked='true'", true, true},
      {" data-fnwa-locked='1'", true, false},
      {" data-locked=' TRUE '", true, true},
      {" locked='1'", true, true},
      {" se:LOCKED=' True\t'", true, true},
      {" locked='no' data-locked='true'", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    const json got = rows_of(layer("L", "<rect id='r'" + c.attrs + "/>"));
    EXPECT_EQ(got["L"][0], row("r", "rect", c.visible, c.locked));
  }

  // Members of a hidden, locked group carry ph/pl; the layer's own state is not passed down.
  const json nested =
      rows_of(layer("L", "<g id='g' display='none' locked='1'><g id='m'><rect id='leaf'/></g></g>",
                    " display='none' locked='1'"));
  const json& g = nested["L"][0];
  EXPECT_EQ(g["visible"], false);
  EXPECT_EQ(g["ph"], false);
  EXPECT_EQ(g["pl"], false);
  const json& m = g["children"][0];
  EXPECT_EQ(m["visible"], true);
  EXPECT_EQ(m["ph"], true);
  EXPECT_EQ(m["pl"], true);
  EXPECT_EQ(m["children"][0]["ph"], true);
  EXPECT_EQ(m["children"][0]["pl"], true);
}

TEST(LayerRows, AreaTextRowsHideTheirFrames) {
  const json got = rows_of(
      layer("L",
            "<rect id='f1' data-fnwa-area-text='#svg_0_1'/>"
            "<text id='svg_0_1' data-fnwa-area-shape='#f1'/>"
            "<rect id='f2' data-fnwa-area-text='#other'/>"
            "<text id='t2' data-name='Note' data-fnwa-area-shape='#f2'><tspan id='s'/></text>"));
  json t1 = row("svg_0_1", "text");
  t1["label"] = "Area Text";
  t1["pair"] = "f1";
  json t2 = row("t2", "text");
  t2["label"] = "Note";
  EXPECT_EQ(got, json({{"L", json::array({t2, t1})}}));
}

TEST(LayerRows, LayersOfOneNameGiveTheUpperLayersRows) {
  EXPECT_EQ(rows_of(layer("Layer 1", "<rect id='a'/>") + layer("Layer 1", "<rect id='b'/>")),
            json({{"Layer 1", json::array({row("b", "rect")})}}));
}

TEST(LayerRows, NamesThatAreNotUtf8BecomeEmpty) {
  const json got = rows_of(layer("L", "<rect id='a\xC3('/>"));
  EXPECT_EQ(got["L"][0]["id"], "");
}

TEST(LayerRows, DeepGroupsDoNotExhaustTheStack) {
  const int depth = 100000;
  std::string body;
  for (int i = 0; i < depth; ++i) body += "<g id='g" + std::to_string(i) + "'>";
  for (int i = 0; i < depth; ++i) body += "</g>";
  const svgscene::Document doc = svgscene::parse(svg(layer("L", body)));
  const FNWALayerRowsSnapshot snapshot(fnwa_layer_rows(doc.root), 0);
  const json got = snapshot.materialize();
  const json* at = &got["L"][0];
  int seen = 1;
  while (!(*at)["children"].empty()) {
    at = &(*at)["children"][0];
    ++seen;
  }
  EXPECT_EQ(seen, depth);
}

TEST(LayerRows, SnapshotOutlivesEditsAndTheScene) {
  FNWASkiaModel model;
  EXPECT_EQ(model.masterLayerObjectsSnapshot(), nullptr);
  EXPECT_FALSE(model.masterLayerObjects().has_value());
  ASSERT_TRUE(model.loadMasterSVG(svg(layer("L", "<rect id='r'/>"))));
  const auto snapshot = model.masterLayerObjectsSnapshot();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->generation(), model.masterGeneration());
  const json before = snapshot->materialize();
  commit_attr(model, test::by_id(model, "r")->nid, "display", "none");
  EXPECT_NE(snapshot->generation(), model.masterGeneration());
  EXPECT_EQ((*model.masterLayerObjects())["L"][0]["visible"], false);
  model.discardMaster();
  EXPECT_EQ(snapshot->materialize(), before);
  EXPECT_EQ(before["L"][0]["visible"], true);
}

}  // namespace
}  // namespace fenwa
