#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "facade/model.h"
#include "freehand/stamped_brush.h"
#include "model_test_util.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

const char kDoc[] =
    "<g id='layer'><title>Base</title>"
    "<rect id='r' x='0' y='0' width='100' height='40' fill='#f00' stroke='#00f' opacity='0.5'/>"
    "<circle id='c' cx='200' cy='50' r='20' fill='#0f0'/><text id='t' x='5' y='80'>Hi</text></g>";
const char kBrush[] =
    "{\"markup\":\"<rect x='0' y='0' width='10' height='4' fill='#000'/>\",\"id\":\"b1\","
    "\"spacing\":2}";

std::string mark_of(FNWASkiaModel& model, const std::string& id) {
  model.masterSeedUnmarkedNids();
  const svgscene::Node* n = test::by_id(model, id);
  return n != nullptr ? n->attr("data-fnwa-nid") : std::string();
}

// Halves the opacity of the element bearing the mark, as its own step.
void commit_attr_by_mark(FNWASkiaModel& model, const std::string& mark) {
  const svgscene::Node* n = svgscene::find_by_nid_indexed(model.master()->root(), mark);
  ASSERT_NE(n, nullptr);
  test::commit_attr(model, n->nid, "opacity", "0.25");
}

std::vector<std::pair<double, double>> line_points(int n, double y = 200) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < n; ++i) pts.emplace_back(300 + i * 2.0, y + std::sin(i * 0.1) * 10);
  return pts;
}

TEST(StampedBrushJson, OptionKeysAreReadLenientlyAndCountsStayDefined) {
  struct Case {
    const char* json;
    int count;
    std::uint32_t seed;
  } cases[] = {
      {"{\"count\":12.7,\"seed\":4294967297.9}", 12, 1},
      {"{\"count\":1e300,\"seed\":-1}", INT_MAX, 0},
      {"{\"count\":-1e300,\"seed\":-0.5}", INT_MIN, 0},
      {"{\"count\":\"7\",\"seed\":\"3\"}", 12, 0},
  };
  for (const Case& c : cases) {
    svgscene::BrushDef def;
    svgscene::brush_def_fill_from_json(nlohmann::json::parse(c.json), def);
    EXPECT_EQ(def.count, c.count) << c.json;
    EXPECT_EQ(def.seed, c.seed) << c.json;
  }
  svgscene::BrushDef def;
  svgscene::brush_def_fill_from_json(
      nlohmann::json::parse("{\"markups\":[\"a\",\"\",3,\"b\"],\"cycle\":\"random\"}"), def);
  EXPECT_EQ(def.markups, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(def.cycle, svgscene::BrushCycle::random);
  // Deep nesting is refused before parsing.
  EXPECT_FALSE(svgscene::stamped_brush_from_json(std::string(100000, '[')).ok);
  EXPECT_EQ(svgscene::definition_json_with_box("{\"b\":1,\"a\":2}", svgscene::Rect{1, 2, 4, 2}),
            "{\"a\":2,\"b\":1,\"h\":0.0,\"w\":3.0,\"x\":1.0,\"y\":2.0}");
}

TEST(ModelBrushes, ActiveBrushIsSetOrClearedWhole) {
  FNWASkiaModel model;
  model.setActiveBrushJSON(kBrush);
  EXPECT_TRUE(model.hasActiveBrush());
  EXPECT_EQ(model.activeBrushId(), "b1");
  for (const char* bad : {"", "not json", "[1]", "{\"id\":\"x\"}", "{\"markup\":\"\"}"}) {
    model.setActiveBrushJSON(kBrush);
    model.setActiveBrushJSON(bad);
    EXPECT_FALSE(model.hasActiveBrush()) << bad;
    EXPECT_EQ(model.activeBrushJSON(), "") << bad;
    EXPECT_EQ(model.activeBrushId(), "") << bad;
  }
}

TEST(ModelBrushes, DefineBrushFromMarksOrSelectionWithoutChangingTheDocument) {
  FNWASkiaModel model;
  EXPECT_FALSE(model.masterDefineBrushJSON({}).has_value());
  ASSERT_TRUE(model.loadMasterSVG(test::svg(kDoc)));
  const std::string r = mark_of(model, "r"), c = mark_of(model, "c");
  EXPECT_FALSE(model.masterDefineBrushJSON({}).has_value());
  const std::string before = *model.serializeMaster();
  const auto def = model.masterDefineBrushJSON({r, c});
  ASSERT_TRUE(def.has_value());
  const nlohmann::json j = nlohmann::json::parse(*def);
  EXPECT_EQ(j["count"], 2);
  EXPECT_EQ(j["markups"].size(), 2u);
  EXPECT_EQ(j["markup"].get<std::string>().find("data-fnwa-nid"), std::string::npos);
  EXPECT_GT(j["w"].get<double>(), 200);
  EXPECT_EQ(*model.serializeMaster(), before);
  EXPECT_EQ(model.masterDefineHatchJSON(nlohmann::json{r, c}.dump()), def);
  // Not an array: the selection is used.
  model.master()->selection = {test::by_id(model, "r")->nid};
  EXPECT_EQ(model.masterDefineHatchJSON("{}"), model.masterDefineBrushJSON({}));
}

TEST(ModelBrushes, PatternDefinitionBreaksNestedInstancesOnAScratchCopy) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(test::svg(
      "<defs><symbol id='s1'><rect width='5' height='5'/></symbol>"
      "<symbol id='s2'><use href='#s1'/></symbol><symbol id='s3'><use href='#s2'/></symbol>"
      "</defs><g id='layer'><title>Base</title><use id='u' href='#s3' x='10'/></g>",
      " xmlns:xlink=\"http://www.w3.org/1999/xlink\"")));
  const std::string u = mark_of(model, "u");
  const std::string before = *model.serializeMaster();
  const std::size_t steps = model.master()->history.steps.size();
  const auto def = model.masterDefinePatternJSON({u});
  ASSERT_TRUE(def.has_value());
  const std::string markup = nlohmann::json::parse(*def)["markup"];
  EXPECT_EQ(markup.find("<use"), std::string::npos) << markup;
  EXPECT_NE(markup.find("<rect"), std::string::npos) << markup;
  EXPECT_EQ(*model.serializeMaster(), before);
  EXPECT_EQ(model.master()->history.steps.size(), steps);
  EXPECT_FALSE(model.masterDefinePatternJSON({"999"}).has_value());
}

TEST(ModelBrushes, ApplyRestampAndRemoveStampedBrush) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(test::svg(kDoc)));
  const std::string r = mark_of(model, "r"), c = mark_of(model, "c"), t = mark_of(model, "t");
  const std::string before = *model.serializeMaster();
  EXPECT_FALSE(model.masterApplyBrushToSelection({r}, "{\"markup\":\"<g/>\"}").has_value());
  const auto made = model.masterApplyBrushToSelection({r, c, t}, kBrush);
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(made->size(), 2u);  // the text has no spine
  const auto& steps = model.master()->history.steps;
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[steps.size() - 1].label, "Apply Brush");
  EXPECT_EQ(steps[steps.size() - 2].label, "Apply Brush");
  const svgscene::Node* group = svgscene::find_by_nid_indexed(model.master()->root(), (*made)[0]);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->attr("class"), "fnwa-brush-stroke");
  EXPECT_EQ(group->attr("data-fnwa-brush-id"), "b1");
  EXPECT_NE(group->attr("data-fnwa-brush-def").find("\"w\":10.0"), std::string::npos);
  // Re-stamping keeps the id and foreign attributes; an update for another id does nothing.
  commit_attr_by_mark(model, (*made)[0]);
  const std::string gid = group->attr("id");
  EXPECT_FALSE(model.masterUpdateBrushOnSelection(*made, "{\"id\":\"other\",\"markup\":\"x\"}"));
  const auto again = model.masterUpdateBrushOnSelection(
      {(*made)[0]}, "{\"markup\":\"<circle r='3'/>\",\"id\":\"b1\"}");
  ASSERT_TRUE(again.has_value());
  const svgscene::Node* regroup =
      svgscene::find_by_nid_indexed(model.master()->root(), (*again)[0]);
  ASSERT_NE(regroup, nullptr);
  EXPECT_EQ(regroup->attr("id"), gid);
  EXPECT_EQ(regroup->attr("opacity"), "0.25");
  const auto plain = model.masterRemoveBrushFromSelection(*again);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(model.master()->history.steps.back().label, "Remove Brush");
  while (model.canUndo()) model.undo();
  EXPECT_EQ(*model.serializeMaster(), before);
}

TEST(ModelBrushes, LibraryBrushesOnShapesAndInTheLibrary) {
  FNWASkiaModel model;
  EXPECT_FALSE(model.masterBrushLibraryJSON().has_value());
  ASSERT_TRUE(model.loadMasterSVG(test::svg(kDoc)));
  const nlohmann::json lib = nlohmann::json::parse(*model.masterBrushLibraryJSON());
  EXPECT_EQ(lib["stored"], false);
  ASSERT_FALSE(lib["brushes"].empty());
  const std::string first = lib["brushes"][0]["name"];
  EXPECT_TRUE(model.masterBrushDefinition(first).has_value());
  EXPECT_FALSE(model.masterBrushDefinition("no such brush").has_value());
  const std::string r = mark_of(model, "r");
  EXPECT_EQ(model.masterSelectionBrushName({r}), "");
  model.setCurrentShapePaintFill(std::nullopt, "none");
  EXPECT_EQ(model.masterApplyBrushStroke({r}, first), std::vector<std::string>{r});
  EXPECT_EQ(model.masterSelectionBrushName({r}), first);
  EXPECT_EQ(model.masterRemoveBrushStroke({r}), std::vector<std::string>{r});
  EXPECT_EQ(model.masterSelectionBrushName({r}), "");
  const auto dup = model.masterDuplicateBrush(first);
  ASSERT_TRUE(dup.has_value());
  EXPECT_TRUE(model.masterDeleteBrush(*dup));
  EXPECT_FALSE(FNWASkiaModel::brushPreviewSVG(lib["brushes"][0].dump(), 0, 10).has_value());
  EXPECT_TRUE(FNWASkiaModel::brushPreviewSVG(lib["brushes"][0].dump(), 40, 10).has_value());
  EXPECT_TRUE(FNWASkiaModel::brushNormalizedDefinition(lib["brushes"][0].dump()).has_value());
  EXPECT_FALSE(FNWASkiaModel::brushNormalizedDefinition("[").has_value());
  EXPECT_FALSE(FNWASkiaModel::brushDefaultLibraryJSON().empty());
}

TEST(ModelPencil, PlainStampedAndPaintbrushStrokes) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(test::svg(kDoc)));
  EXPECT_FALSE(model.masterPencilStroke({{0, 0}}, {}, {}, std::nullopt, std::nullopt, 1));
  const auto pts = line_points(60);
  std::vector<double> pressures(pts.size(), 0.5);
  pressures[3] = NAN;
  const auto path = model.masterPencilStroke(pts, {}, pressures, 0.5, std::nullopt, 1);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(model.undoLabel(), "Pencil Stroke");
  const svgscene::Node* node = svgscene::find_by_nid_indexed(model.master()->root(), *path);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(svgscene::localName(node->tag), "path");
  // The stroke starts on the selected path: it is redrawn in place.
  const auto redrawn =
      model.masterPencilStroke(line_points(40), {}, {}, std::nullopt, std::nullopt, 1);
  ASSERT_TRUE(redrawn.has_value());
  EXPECT_EQ(model.undoLabel(), "Redraw");
  // With an active stamped brush a new stroke is a stroke group.
  model.masterSetCurrentLayer("Base");
  model.master()->selection.clear();
  model.setActiveBrushJSON(kBrush);
  const auto stamped =
      model.masterPencilStroke(line_points(50, 400), {}, {}, std::nullopt, std::nullopt, 1);
  ASSERT_TRUE(stamped.has_value());
  EXPECT_EQ(model.undoLabel(), "Brush Stroke");
  // The paintbrush never stamps; an unknown name takes the library's first brush.
  model.master()->selection.clear();
  const auto painted =
      model.masterPaintbrushStroke(line_points(50, 600), {}, {}, std::nullopt, 1, "unknown");
  ASSERT_TRUE(painted.has_value());
  EXPECT_EQ(model.undoLabel(), "Paintbrush");
  EXPECT_TRUE(model.hasActiveBrush());
  EXPECT_NE(model.masterSelectionBrushName({*painted}), "");
}

TEST(ModelPencil, LiveStrokeSpec) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(test::svg(kDoc)));
  EXPECT_FALSE(model.masterLiveStrokeSpec("pen", std::nullopt, 0, 0, 1).has_value());
  auto spec = model.masterLiveStrokeSpec("fhpath", std::nullopt, 0, 0, 1);
  ASSERT_TRUE(spec.has_value());
  EXPECT_EQ((*spec)["mode"], "pressureWidth");
  model.setActiveBrushJSON(kBrush);
  EXPECT_EQ((*model.masterLiveStrokeSpec("fhpath", std::nullopt, 0, 0, NAN))["mode"], "line");
  model.setCurrentShapePaintFill(std::nullopt, "none");
  spec = model.masterLiveStrokeSpec("paintbrush", "unknown", 0, 0, 1);
  ASSERT_TRUE(spec.has_value());
  EXPECT_EQ((*spec)["mode"], "brush");
  EXPECT_TRUE(spec->contains("brush"));
  // The pencil's paint falls back to the fill when the stroke draws nothing.
  EXPECT_EQ((*spec)["stroke"], "#fff");
}

TEST(ModelGeneratorMask, CachedUntilAnEditAndDroppedWithTheMaster) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(test::svg(kDoc)));
  const std::string nid = std::to_string(test::by_id(model, "r")->nid);
  const std::string first = model.masterGeneratorObjectMask(nid);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(model.masterGeneratorObjectMask(nid), first);
  test::commit_attr(model, test::by_id(model, "r")->nid, "width", "50");
  EXPECT_NE(model.masterGeneratorObjectMask(nid), first);
  // A new master with the same node numbering never answers from the old document's mask.
  ASSERT_TRUE(model.loadMasterSVG(
      test::svg("<g id='layer'><title>Base</title><rect id='r' x='0' y='0' width='100' height='40' "
                "transform='rotate(30)'/></g>")));
  const std::string nid2 = std::to_string(test::by_id(model, "r")->nid);
  ASSERT_EQ(nid2, nid);
  EXPECT_NE(model.masterGeneratorObjectMask(nid2), first);
}

}  // namespace
}  // namespace fenwa
