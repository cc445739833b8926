#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_test_util.h"
#include "scene/reader.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::svg;

class ModelPaintFills : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(
        svg("<defs><linearGradient id='g'><stop offset='0'/><stop offset='1'/></linearGradient>"
            "</defs><g><title>L</title>"
            "<rect id='r' width='100' height='60' fill='#336699' se:fill-swatch='s1'/>"
            "<rect id='u' width='10' height='10' fill='url(#g)'/>"
            "<rect id='st' width='10' height='10' style='stroke:red; fill: #abcdef ;x:y'/>"
            "<rect id='nf' width='10' height='10'/>"
            "<line id='ln' x1='0' y1='0' x2='0' y2='10'/></g>",
            " xmlns:se='http://svg-edit.googlecode.com'")));
    model.masterSeedUnmarkedNids();
  }
  std::string mark(const char* id) { return by_id(model, id)->attr("data-fnwa-nid"); }
  std::size_t steps() { return model.master()->history.steps.size(); }
  FNWASkiaModel model;
};

json grid(int rows, int cols) {
  json out = json::array();
  for (int i = 0; i <= rows; ++i) {
    json line = json::array();
    for (int j = 0; j <= cols; ++j) line.push_back({{"color", "#ff0000"}, {"opacity", 0.5}});
    out.push_back(line);
  }
  return out;
}

TEST_F(ModelPaintFills, MeshClampsAndDropsMalformedColours) {
  struct Case {
    std::int64_t rows, cols;
    json colors;
    int want_rows, want_cols;
    bool red;
  };
  json one_bad = grid(2, 2);
  one_bad[1].erase(0);
  const Case cases[] = {
      {0, 2, grid(1, 2), 1, 2, true},
      {50, 1, grid(20, 1), 20, 1, true},
      {std::int64_t{1} << 33, -(std::int64_t{1} << 33), json(), 20, 1, false},
      {25, 1, grid(25, 1), 20, 1, false},  // 26 colour rows against 21 expected
      {2, 2, one_bad, 2, 2, false},
      {2, 2, json::array({json::array({1, 2, 3}), 1, 2}), 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    ASSERT_TRUE(model.masterApplyMesh({mark("r")}, "fill", c.rows, c.cols, c.colors));
    const auto m = model.masterGetMesh({mark("r")}, "fill");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ((*m)["rows"], c.want_rows);
    EXPECT_EQ((*m)["cols"], c.want_cols);
    EXPECT_EQ((*m)["mode"], "grid");
    EXPECT_EQ((*m)["units"], "userSpaceOnUse");
    EXPECT_EQ((*m)["colors"][0][0]["color"] == "#ff0000", c.red);
  }
  // Corners without colour or opacity take the defaults.
  ASSERT_TRUE(model.masterApplyMesh({mark("r")}, "fill", 1, 1,
                                    json::array({json::array({json::object(), json::object()}),
                                                 json::array({json::object(), json::object()})})));
  EXPECT_EQ((*model.masterGetMesh({mark("r")}, "fill"))["colors"][1][1]["color"], "#808080");

  EXPECT_TRUE(model.masterSetMeshCorner({mark("r")}, "fill", 1, 1, "#00ff00", std::nan("")));
  EXPECT_EQ(model.undoLabel(), "Mesh corner colour");
  EXPECT_EQ((*model.masterGetMesh({mark("r")}, "fill"))["colors"][1][1]["color"], "#00ff00");
  const std::size_t before = steps();
  EXPECT_FALSE(
      model.masterSetMeshCorner({mark("r")}, "fill", std::int64_t{1} << 32, 0, "#000", {}));
  EXPECT_FALSE(model.masterSetMeshCorner({mark("r")}, "fill", 0, 0, std::nullopt, {}));
  EXPECT_FALSE(model.masterApplyMesh({mark("r")}, std::nullopt, 1, 1, {}));
  EXPECT_EQ(steps(), before);
}

TEST_F(ModelPaintFills, DiffusionApplyReadAndRecolour) {
  // Only entries without "index" (or with a colour that is no text): refused before the engine.
  EXPECT_FALSE(model.masterApplyDiffusion(
      {mark("r")}, "fill", json::array({{{"color", "#fff"}}, {{"index", 0}, {"color", 5}}})));
  EXPECT_EQ(steps(), 0u);
  ASSERT_TRUE(model.masterApplyDiffusion(
      {mark("r")}, "fill",
      json::array({{{"index", "1"}, {"color", "#ff0000"}, {"opacity", "nan"}}, 7, "x"})));
  const auto d = model.masterGetDiffusion({mark("r")}, "fill");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ((*d)["mode"], "diffuse");
  EXPECT_GT((*d)["anchorCount"].get<int>(), 1);
  EXPECT_EQ((*d)["anchors"][1]["color"], "#ff0000");
  EXPECT_EQ((*d)["anchors"][1]["opacity"], 1.0);
  const auto m = model.masterGetMesh({mark("r")}, "fill");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ((*m)["mode"], "diffuse");
  EXPECT_EQ((*m)["anchorCount"], (*d)["anchorCount"]);

  EXPECT_TRUE(model.masterSetDiffusionAnchor({mark("r")}, "fill", 0, "#00ff00", 0.5));
  EXPECT_EQ(model.undoLabel(), "Diffusion anchor colour");
  EXPECT_EQ((*model.masterGetDiffusion({mark("r")}, "fill"))["anchors"][0]["color"], "#00ff00");
  EXPECT_FALSE(model.masterPaintDiffusionAnchors({mark("r")}, "fill", json::array(), "#000"));
  EXPECT_TRUE(
      model.masterPaintDiffusionAnchors({mark("r")}, "fill", json::array({"1", 0}), "#0000ff"));
  EXPECT_EQ((*model.masterGetDiffusion({mark("r")}, "fill"))["anchors"][0]["color"], "#0000ff");
  // An index past the int range saturates instead of wrapping onto anchor 0.
  EXPECT_FALSE(
      model.masterSetDiffusionAnchor({mark("r")}, "fill", std::int64_t{1} << 32, "#123456", {}));
  EXPECT_EQ((*model.masterGetDiffusion({mark("r")}, "fill"))["anchors"][0]["color"], "#0000ff");
  EXPECT_FALSE(model.masterGetDiffusion({mark("nf")}, "fill").has_value());
}

TEST_F(ModelPaintFills, MeshSeedFill) {
  struct Case {
    const char* id;
    const char* want;
  } cases[] = {{"r", "#336699"}, {"u", ""}, {"st", "#abcdef"}, {"nf", "#000000"}, {"ln", ""}};
  for (const Case& c : cases) EXPECT_EQ(model.masterMeshSeedFill({mark(c.id)}), c.want) << c.id;
  EXPECT_EQ(model.masterMeshSeedFill({}), "");
}

TEST_F(ModelPaintFills, TileMarkup) {
  struct Case {
    std::optional<std::string_view> tile, color, background;
    double size;
    std::optional<std::string> want;
  } cases[] = {
      {std::nullopt, "#f00", std::nullopt, 12, "<circle cx=\"6\" cy=\"6\" r=\"3\" fill=\"#f00\"/>"},
      {"dots", "", std::nullopt, 10, "<circle cx=\"5\" cy=\"5\" r=\"2.5\" fill=\"#000000\"/>"},
      {"Dots", "#f00", std::nullopt, 12, std::nullopt},
      {"image", "#f00", std::nullopt, 12, std::nullopt},
      {"dots", "#f00", std::nullopt, 0, std::nullopt},
      {"dots", "#f00", std::nullopt, std::nan(""), std::nullopt},
      {"grid", "#000", "none", 12,
       "<path d=\"M0 1 H12 M1 0 V12\" fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>"},
      {"grid", "#000", std::nullopt, 3,
       "<path d=\"M0 0.5 H3 M0.5 0 V3\" fill=\"none\" stroke=\"#000\" stroke-width=\"1\"/>"},
      {"checker", "a\"b", "#fff", 0.5,
       "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#fff\"/>"
       "<rect x=\"0\" y=\"0\" width=\"0.5\" height=\"0.5\" fill=\"a&quot;b\"/>"
       "<rect x=\"0.5\" y=\"0.5\" width=\"0.5\" height=\"0.5\" fill=\"a&quot;b\"/>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FNWASkiaModel::patternTileMarkup(c.tile, c.color, c.background, c.size), c.want)
        << c.tile.value_or("nil") << " " << c.size;
}

TEST_F(ModelPaintFills, TileAndCellPatterns) {
  ASSERT_TRUE(model.masterSetPattern({mark("r")}, "fill", "Dots", "#f00", std::nullopt, -3,
                                     std::nullopt, 0, 0));
  EXPECT_EQ(model.undoLabel(), "Fill Color");
  const svgscene::Node* r = by_id(model, "r");
  EXPECT_EQ(r->attr("se:fill-swatch"), "");
  const std::string fill = r->attr("fill");
  ASSERT_EQ(fill.rfind("url(#", 0), 0u);
  const svgscene::Node* pat = by_id(model, fill.substr(5, fill.size() - 6));
  ASSERT_NE(pat, nullptr);
  EXPECT_EQ(pat->attr("width"), "12");
  // An image tile without a reference is the engine's refusal.
  EXPECT_FALSE(model.masterSetPattern({mark("r")}, "stroke", "image", {}, {}, 12, {}, 5, 5));

  const json ok = json::array({json::array({"rect", "width", "5", "height", "5"})});
  const json bad[] = {
      json::array({json::array({"rect", "id", "x"})}),
      json::array({json::array({"rect"})}),
      json::array({json::array({"g", "x", "1"})}),
      json::array({json::array({"text", "x", "1"})}),
      json::array({json::array({"rect", "xlink:href", "1"})}),
      json::array({json::array({"rect", "a_b", "1"})}),
      json::array({json::array({"rect", "x", "1", "y"})}),
      json::array({json::array({"rect", "x", 1})}),
      json::array({ok[0], "rect"}),
      json::array(),
  };
  const std::size_t before = steps();
  for (const json& b : bad)
    EXPECT_FALSE(model.masterSetPatternChildren(b, {mark("nf")}, "fill", 5, 5, {})) << b.dump();
  EXPECT_FALSE(model.masterSetPatternChildren(ok, {mark("nf")}, "fill", 0, 5, {}));
  EXPECT_FALSE(model.masterSetPatternChildren(ok, {mark("nf")}, "fill", 5, INFINITY, {}));
  EXPECT_EQ(steps(), before);
  ASSERT_TRUE(model.masterSetPatternChildren(ok, {mark("nf")}, "stroke", 5, 6, std::nullopt));
  EXPECT_EQ(model.undoLabel(), "Stroke Color");
  const std::string stroke = by_id(model, "nf")->attr("stroke");
  const svgscene::Node* cell = by_id(model, stroke.substr(5, stroke.size() - 6));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->attr("patternTransform"), "");
  EXPECT_EQ(cell->attr("height"), "6");
}

}  // namespace
}  // namespace fenwa
