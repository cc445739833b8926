#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/cutting/cut_pieces.h"
#include "document/cutting/cutting_ops.h"
#include "facade/model.h"
#include "model_test_util.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::svg;

TEST(CutPieces, NoPaintIsExactAndCaseSensitive) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},      {"none", true},  {"transparent", true},
      {"None", false}, {"#000", false}, {"TRANSPARENT", false}};
  for (const auto& [text, want] : cases) EXPECT_EQ(svgscene::is_no_paint(text), want) << text;
}

TEST(CutPieces, BuildersCarryPaintInOrderAndFullBuilderUnfillsLines) {
  svgscene::Node line =
      svgscene::make_empty_element("line", {{"stroke", "red"},
                                            {"style", "stroke-width:3;stroke-miterlimit:7"},
                                            {"transform", "translate(1,2)"},
                                            {"fill-rule", "evenodd"},
                                            {"class", "c"},
                                            {"fill", "blue"}});
  const svgscene::Node plain = svgscene::make_piece_path(line, "M0 0 L1 1", "p1");
  std::string names;
  for (const svgscene::Attr& a : plain.attrs) names += a.name + " ";
  EXPECT_EQ(names, "fill stroke stroke-width transform id d fill-rule style ");
  EXPECT_EQ(plain.attr("fill"), "blue");
  EXPECT_EQ(plain.attr("stroke-width"), "3");
  const svgscene::Node full = svgscene::make_cut_piece(line, "M0 0 L1 1", "p2");
  EXPECT_EQ(full.attr("fill"), "none");
  EXPECT_EQ(full.attr("fill-rule"), "evenodd");
  EXPECT_EQ(full.attr("stroke-miterlimit"), "7");
  EXPECT_EQ(full.attr("class"), "c");
}

TEST(CutPieces, CompoundSourcesJoinTheirResults) {
  const svgscene::PathData compound = svgscene::parse_path_d("M0 0 L10 0 M0 5 L10 5");
  const svgscene::PathData single = svgscene::parse_path_d("M0 0 L10 0");
  const std::vector<svgscene::PathData> results = {
      svgscene::parse_path_d("M0 0 L2 0"), svgscene::parse_path_d("M4 0 L10 0"), {}};
  EXPECT_EQ(svgscene::cut_result_pieces(compound, results, true).size(), 1u);
  EXPECT_EQ(svgscene::cut_result_pieces(compound, results, false).size(), 2u);
  EXPECT_EQ(svgscene::cut_result_pieces(single, results, true).size(), 2u);
}

class Cutting : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    ASSERT_TRUE(model.loadMasterSVG(svg(body, " width='400' height='400'")));
  }
  std::string mark(const std::string& id) {
    const svgscene::Node* n = by_id(model, id);
    return n ? n->attr("data-fnwa-nid") : "";
  }
  std::string attr(const std::string& id, const std::string& name) {
    const svgscene::Node* n = by_id(model, id);
    return n ? n->attr(name) : "<gone>";
  }
  const svgscene::Node& layer() { return *by_id(model, "L"); }
  // Element children of the layer: tags joined.
  std::string tags() {
    std::string out;
    for (const svgscene::Node& c : layer().children) {
      if (c.is_element() && c.tag != "title") out += c.tag + " ";
    }
    return out;
  }
  void expect_undo_restores(const std::string& before) {
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(*model.serializeMaster(), before);
  }
  FNWASkiaModel model;
};

const json kAcross = json::array({json::array({-10, 50}), json::array({210, 50})});

TEST_F(Cutting, EraserSplitsAFilledRectAndSkipsHiddenAndLockedShapes) {
  load(
      "<g id='L'><title>L</title>"
      "<rect id='r' x='0' y='0' width='200' height='100' fill='red' transform='translate(5,0)'/>"
      "<rect id='h' x='0' y='0' width='200' height='100' visibility='hidden'/>"
      "<rect id='k' x='0' y='0' width='200' height='100' se:locked='1' "
      "xmlns:se='http://svg-edit.googlecode.com'/>"
      "<rect id='s' x='0' y='0' width='200' height='100' style='visibility:collapse'/></g>");
  const std::string before = *model.serializeMaster();
  model.master()->selection = {by_id(model, "r")->nid};
  EXPECT_TRUE(model.masterEraseStroke(kAcross));
  EXPECT_EQ(tags(), "path path rect rect rect ");
  const svgscene::Node* first = nullptr;
  for (const svgscene::Node& c : layer().children) {
    if (c.tag == "path") {
      if (first == nullptr) first = &c;
      EXPECT_EQ(c.attr("fill"), "red");
      EXPECT_EQ(c.attr("fill-rule"), "evenodd");
      EXPECT_EQ(c.attr("transform"), "translate(5,0)");
      EXPECT_FALSE(c.attr("data-fnwa-nid").empty());
    }
  }
  EXPECT_TRUE(model.master()->selection.empty());
  EXPECT_EQ(attr("h", "width"), "200");
  EXPECT_EQ(model.undoLabel(), "Erase");
  expect_undo_restores(before);
}

TEST_F(Cutting, EraserHoleInsideACircleAndNothingUnderTheBrush) {
  load("<g id='L'><title>L</title><circle id='c' cx='100' cy='100' r='80' fill='blue'/></g>");
  EXPECT_FALSE(
      model.masterEraseStroke(json::array({json::array({300, 300}), json::array({310, 300})})));
  EXPECT_FALSE(model.canUndo());
  EXPECT_TRUE(
      model.masterEraseStroke(json::array({json::array({95, 100}), json::array({105, 100})})));
  EXPECT_EQ(tags(), "path ");
  // One piece: the outline holds the hole as a second contour.
  const svgscene::Node& p = layer().children.back();
  int moves = 0;
  for (const svgscene::PathSeg& s : svgscene::parse_path_d(p.attr("d")).segs) {
    moves += s.kind == svgscene::SegKind::MoveTo ? 1 : 0;
  }
  EXPECT_EQ(moves, 2);
}

TEST_F(Cutting, EraserSplitsUnfilledPathsKeepingTheNid) {
  load(
      "<g id='L'><title>L</title><path id='p' d='M0 50 L200 50' fill='none' stroke='black' "
      "data-fnwa-nid='7'/></g>");
  EXPECT_TRUE(
      model.masterEraseStroke(json::array({json::array({100, 0}), json::array({100, 100})}), 10));
  EXPECT_EQ(tags(), "path path ");
  EXPECT_EQ(mark("p"), "7");
  EXPECT_EQ(layer().children.back().attr("fill"), "none");
  EXPECT_EQ(layer().children.back().attr("data-fnwa-nid"), "8");
}

TEST_F(Cutting, FewOrNonFiniteTrackPointsDoNothing) {
  load("<g id='L'><title>L</title><rect id='r' width='200' height='100'/></g>");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const json cases[] = {
      json::array(),
      json::array({json::array({0, 50})}),
      json::array({json::array({0, 50}), json::array({nan, 50})}),
      json::array({json::array({0, 50}), "x", json::array({1e300, 1e300, 3})}),
      json("not an array"),
  };
  for (const json& points : cases) {
    EXPECT_FALSE(model.masterEraseStroke(points)) << points.dump();
    EXPECT_FALSE(model.masterKnifeCut(points, {})) << points.dump();
    EXPECT_FALSE(model.masterPathErase(points, 10, {mark("r")})) << points.dump();
  }
  EXPECT_FALSE(model.canUndo());
  // A NaN in the middle of a good track is passed over.
  EXPECT_TRUE(model.masterKnifeCut(
      json::array({json::array({-10, 50}), json::array({nan, 0}), json::array({210, 50})}), {}));
}

TEST_F(Cutting, PathEraserKeepsGroupTargetsSelectedAndDropsRemovedOnes) {
  load(
      "<g id='L'><title>L</title><g id='g' data-fnwa-nid='1'>"
      "<rect id='r' width='200' height='100' fill='red' class='k'/>"
      "<rect id='h' width='200' height='100' display='none'/></g>"
      "<circle id='c' cx='300' cy='300' r='3' data-fnwa-nid='2'/></g>");
  EXPECT_TRUE(model.masterPathErase(kAcross, 10, {"1"}));
  EXPECT_EQ(model.masterSelectionNids(), std::vector<std::string>{"1"});
  const svgscene::Node& g = *by_id(model, "g");
  int paths = 0;
  for (const svgscene::Node& c : g.children) {
    if (c.tag != "path") continue;
    ++paths;
    EXPECT_EQ(c.attr("class"), "k");
    EXPECT_EQ(c.attr("fill"), "red");
  }
  EXPECT_EQ(paths, 2);
  EXPECT_EQ(attr("h", "display"), "none");
  EXPECT_EQ(model.undoLabel(), "Path Eraser");
  // A target wholly under the brush goes, and leaves the selection.
  EXPECT_TRUE(model.masterPathErase(json::array({json::array({290, 300}), json::array({310, 300})}),
                                    30, {"2"}));
  EXPECT_EQ(by_id(model, "c"), nullptr);
  EXPECT_TRUE(model.masterSelectionNids().empty());
}

TEST_F(Cutting, KnifeSplitsFilledShapesAndIgnoresNearMisses) {
  load(
      "<g id='L'><title>L</title>"
      "<rect id='r' width='200' height='100' fill='red' transform='translate(0,0)'/>"
      "<rect id='k' width='200' height='100' data-locked='true'/></g>");
  const std::string before = *model.serializeMaster();
  EXPECT_FALSE(
      model.masterKnifeCut(json::array({json::array({-50, 50}), json::array({-5, 50})}), {}));
  EXPECT_TRUE(model.masterKnifeCut(kAcross, {}));
  EXPECT_EQ(tags(), "path path rect ");
  EXPECT_EQ(layer().children[1].attr("transform"), "translate(0,0)");
  EXPECT_EQ(layer().children[1].attr("fill-rule"), "evenodd");
  EXPECT_TRUE(model.master()->selection.empty());
  EXPECT_EQ(model.undoLabel(), "Knife");
  expect_undo_restores(before);
}

TEST_F(Cutting, KnifeTargetsAreCutOnceEvenWhenHiddenOrReachedTwice) {
  load(
      "<g id='L'><title>L</title><g id='g' data-fnwa-nid='1'>"
      "<rect id='r' width='200' height='100' visibility='hidden' data-fnwa-nid='2'/></g>"
      "<rect id='o' width='200' height='100' data-fnwa-nid='3'/></g>");
  EXPECT_TRUE(model.masterKnifeCut(kAcross, {"1", "2"}));
  const svgscene::Node& g = *by_id(model, "g");
  int paths = 0;
  for (const svgscene::Node& c : g.children) paths += c.tag == "path" ? 1 : 0;
  EXPECT_EQ(paths, 2);
  EXPECT_EQ(attr("o", "width"), "200");  // not named: untouched
}

TEST_F(Cutting, KnifeSplitsAnOpenPath) {
  load(
      "<g id='L'><title>L</title><path id='p' d='M0 50 L200 50' fill='none' stroke='black' "
      "data-fnwa-nid='4'/></g>");
  EXPECT_TRUE(
      model.masterKnifeCut(json::array({json::array({100, 0}), json::array({100, 100})}), {}));
  EXPECT_EQ(tags(), "path path ");
  EXPECT_EQ(mark("p"), "4");
}

TEST_F(Cutting, ShapeBuilderMergesAboveTheUpperOperandInDocumentOrder) {
  const std::string doc =
      "<g id='L'><title>L</title>"
      "<rect id='far' x='300' y='300' width='10' height='10' data-fnwa-nid='3'/>"
      "<rect id='a' x='0' y='0' width='100' height='100' fill='red' data-fnwa-nid='1'/>"
      "<rect id='b' x='50' y='0' width='100' height='100' fill='blue' data-fnwa-nid='2'/></g>";
  const std::string region = "M50 0 L100 0 L100 100 L50 100 Z";
  for (const std::vector<std::string>& sources :
       {std::vector<std::string>{"1", "2", "3"}, std::vector<std::string>{"3", "2", "1"}}) {
    load(doc);
    const std::string before = *model.serializeMaster();
    const std::vector<std::string> sel = model.masterShapeBuilder(region, sources, false);
    ASSERT_EQ(sel.size(), 4u);
    EXPECT_EQ(tags(), "rect path path path ");
    EXPECT_EQ(layer().children[4].attr("data-fnwa-nid"), sel[0]);  // directly above the upper
    EXPECT_EQ(layer().children[4].attr("fill"), "#fff");
    EXPECT_EQ(sel[1], "3");  // untouched, still selected, in document order
    EXPECT_EQ(model.undoLabel(), "Shape Builder");
    expect_undo_restores(before);
  }
  load(doc);
  const std::vector<std::string> sel =
      model.masterShapeBuilder(region, {"1", "2"}, true, std::nullopt, "Shaper");
  EXPECT_EQ(sel.size(), 2u);
  EXPECT_EQ(tags(), "rect path path ");
  EXPECT_EQ(model.undoLabel(), "Shaper");
  EXPECT_TRUE(model.masterShapeBuilder("M0 0", {"1"}, false).empty());
  EXPECT_TRUE(model.masterShapeBuilder(region, {"nothing"}, false).empty());
}

TEST_F(Cutting, ShapeBuilderPaintFromTextAndFallbacks) {
  load(
      "<g id='L'><title>L</title>"
      "<rect id='a' width='100' height='100' stroke='green' stroke-width='4' data-fnwa-nid='1'/>"
      "<text id='t' data-fnwa-nid='9'> <tspan fill='#123456'>A</tspan></text>"
      "<rect id='u' width='1' height='1' data-fnwa-nid='8'/></g>");
  std::vector<std::string> sel =
      model.masterShapeBuilder("M10 10 L20 10 L20 20 Z", {"1"}, false, "9");
  ASSERT_FALSE(sel.empty());
  const svgscene::Node* merged = nullptr;
  for (const svgscene::Node& c : layer().children) {
    if (c.attr("data-fnwa-nid") == sel[0]) merged = &c;
  }
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->attr("fill"), "#123456");
  model.undo();
  sel = model.masterShapeBuilder("M10 10 L20 10 L20 20 Z", {"1"}, false, "8");
  ASSERT_FALSE(sel.empty());
  for (const svgscene::Node& c : layer().children) {
    if (c.attr("data-fnwa-nid") == sel[0]) {
      EXPECT_EQ(c.attr("fill"), "#000000");
    }
  }
  model.undo();
  model.setCurrentShapePaintFill("none", "none");
  sel = model.masterShapeBuilder("M10 10 L20 10 L20 20 Z", {"1"}, false);
  ASSERT_FALSE(sel.empty());
  for (const svgscene::Node& c : layer().children) {
    if (c.attr("data-fnwa-nid") != sel[0]) continue;
    EXPECT_EQ(c.attr("stroke"), "green");
    EXPECT_EQ(c.attr("stroke-width"), "4");
    EXPECT_EQ(c.attr("stroke-linejoin"), "round");
  }
}

TEST_F(Cutting, OperandCountFollowsTheSelection) {
  FNWASkiaModel empty;
  EXPECT_EQ(empty.masterShapeBuilderOperands(), 0);
  load(
      "<g id='L'><title>L</title><g id='g'><rect id='a' width='10' height='10'/>"
      "<rect id='b' width='10' height='10'/></g></g>");
  model.master()->selection = {by_id(model, "g")->nid};
  EXPECT_EQ(model.masterShapeBuilderOperands(), 2);
}

TEST_F(Cutting, EveryCutEndsAnOpenPreviewFirst) {
  load("<g id='L'><title>L</title><rect id='r' width='200' height='100' fill='red'/></g>");
  svgscene::Transaction* tx = model.openPreview("preview");
  ASSERT_NE(tx, nullptr);
  tx->set_attr(by_id(model, "r")->nid, "fill", std::string("blue"));
  EXPECT_TRUE(model.masterKnifeCut(kAcross, {}));
  EXPECT_EQ(model.preview(), nullptr);
  for (const svgscene::Node& c : layer().children) {
    if (c.tag == "path") {
      EXPECT_EQ(c.attr("fill"), "red");
    }
  }
}

// The engine's walkers on a bare scene: the model's load passes are not what is measured here.
TEST(CuttingEngine, DeepGroupsDoNotExhaustTheStack) {
  constexpr int kDepth = 100000;
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title><g id='top'>";
  text.reserve(kDepth * 8 + 300);
  for (int i = 0; i < kDepth; ++i) text += "<g>";
  text += "<rect id='r' width='200' height='100'/><text><tspan fill='red'>A</tspan></text>";
  for (int i = 0; i < kDepth; ++i) text += "</g>";
  text += "</g></g></svg>";
  svgscene::Scene scene(svgscene::parse(text));
  const std::uint64_t top = svgscene::find_element_by_id(scene.root(), "top")->nid;
  const std::uint64_t rect = svgscene::find_element_by_id(scene.root(), "r")->nid;
  EXPECT_EQ(svgscene::collect_erasable(scene.root(), top), std::vector<std::uint64_t>{rect});
  EXPECT_TRUE(svgscene::shape_builder_apply(scene, "M0 0 L10 0 L10 10 Z", {rect}, true, 0, {},
                                            "Shape Builder")
                  .changed);
  EXPECT_TRUE(svgscene::knife_cut_stroke(scene, {{-10, 50}, {210, 50}}, {top}).changed);
  EXPECT_TRUE(svgscene::erase_stroke(scene, {{20, 0}, {20, 100}}, 4).changed);
  EXPECT_TRUE(svgscene::path_erase_stroke(scene, {{180, 0}, {180, 100}}, 4, {top}).changed);
}

}  // namespace
}  // namespace fenwa
