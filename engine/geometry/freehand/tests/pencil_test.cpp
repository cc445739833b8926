#include "geometry/freehand/pencil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A document with one layer holding one path, and the nids of both.
class PencilStroke : public ::testing::Test {
 protected:
  PencilStroke()
      : scene(parse("<svg><g id=\"layer\"><path id=\"old\" d=\"M0 0L5 5\"/></g></svg>")) {
    const Node& g = scene.root().children[0].children[0];
    layer = g.nid;
    old_path = g.children[0].nid;
  }

  PencilResult stroke(const std::vector<BrushPt>& pts, const PencilRedraw* redraw = nullptr,
                      const PencilPressure* pressure = nullptr, std::size_t index = 99) {
    return pencil_stroke(scene, layer, index, pts, 1, paint, make_id, true, redraw, pressure);
  }

  const Node& layer_node() { return *scene.find(layer); }

  Scene scene;
  std::uint64_t layer = 0;
  std::uint64_t old_path = 0;
  CurShapePaint paint{"#336699", "none", 2, 1, 1};
  int ids = 0;
  std::function<std::string()> make_id = [this] { return "p" + std::to_string(++ids); };
};

std::vector<BrushPt> curvy_stroke() {
  std::vector<BrushPt> pts;
  for (int i = 0; i < 60; ++i) pts.push_back({i * 2.0, 15 * std::sin(i / 8.0)});
  return pts;
}

TEST_F(PencilStroke, WritesOneRoundCappedPathInOneStep) {
  const PencilResult r = stroke(curvy_stroke());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Pencil Stroke");
  EXPECT_EQ(r.d.rfind("M0,0 C", 0), 0u);
  ASSERT_EQ(layer_node().children.size(), 2u);
  const Node& p = layer_node().children[1];
  EXPECT_EQ(p.nid, r.nid);
  EXPECT_EQ(serialize(p), "<path id=\"p1\" d=\"" + r.d +
                              "\" fill=\"none\" stroke=\"#336699\" stroke-width=\"2\" "
                              "stroke-opacity=\"1\" stroke-linecap=\"round\" "
                              "stroke-linejoin=\"round\" opacity=\"1\" "
                              "style=\"pointer-events:inherit\"/>");
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{r.nid});
  ASSERT_EQ(scene.history.steps.size(), 1u);
  EXPECT_EQ(scene.history.steps[0].label, "Pencil Stroke");
  scene.undo();
  EXPECT_EQ(layer_node().children.size(), 1u);
}

TEST_F(PencilStroke, NothingToDrawWritesNothing) {
  for (const std::vector<BrushPt>& pts :
       {std::vector<BrushPt>{}, {{4, 4}}, {{4, 4}, {4, 4}, {4, 4}}}) {
    const PencilResult r = stroke(pts);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.nid, 0u);
    EXPECT_TRUE(r.d.empty() && r.label.empty());
  }
  EXPECT_EQ(ids, 0);  // the id function was never called
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_EQ(layer_node().children.size(), 1u);
}

TEST_F(PencilStroke, RefusesWithoutIdFunctionOrParent) {
  const std::string before = serialize(scene.root());
  EXPECT_FALSE(
      pencil_stroke(scene, layer, 0, curvy_stroke(), 1, paint, nullptr, true, nullptr, nullptr).ok);
  // A parent that is gone: the redrawn path must survive, and nothing reports success.
  PencilRedraw redraw{old_path, {}, "Redraw"};
  const PencilResult r =
      pencil_stroke(scene, 987654, 0, curvy_stroke(), 1, paint, make_id, true, &redraw, nullptr);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.nid, 0u);
  // The redrawn path as parent would take the new path with it when it is removed.
  const PencilResult inside =
      pencil_stroke(scene, old_path, 0, curvy_stroke(), 1, paint, make_id, true, &redraw, nullptr);
  EXPECT_FALSE(inside.ok);
  EXPECT_EQ(serialize(scene.root()), before);
  EXPECT_TRUE(scene.history.steps.empty());
  ASSERT_NE(scene.find(old_path), nullptr);
  EXPECT_EQ(layer_node().children.size(), 1u);
}

TEST_F(PencilStroke, RedrawReplacesThePathInPlace) {
  PencilRedraw redraw{old_path, {{"id", "old"}, {"class", "keep"}}, "Redraw"};
  const PencilResult r = stroke(curvy_stroke(), &redraw, nullptr, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Redraw");
  ASSERT_EQ(layer_node().children.size(), 1u);
  const Node& p = layer_node().children[0];
  EXPECT_EQ(p.nid, r.nid);
  EXPECT_EQ(p.attr("id"), "old");
  EXPECT_EQ(p.attrs[0].name, "id");  // replaced in place
  EXPECT_EQ(p.attrs.back().name, "class");
  EXPECT_EQ(scene.find(old_path), nullptr);
  ASSERT_EQ(scene.history.steps.size(), 1u);
  scene.undo();
  ASSERT_EQ(layer_node().children.size(), 1u);
  EXPECT_EQ(layer_node().children[0].nid, old_path);

  // nid 0 removes nothing; an empty label is the default one.
  PencilRedraw keep{0, {}, ""};
  const PencilResult k = stroke(curvy_stroke(), &keep, nullptr, 0);
  ASSERT_TRUE(k.ok);
  EXPECT_EQ(k.label, "Pencil Stroke");
  ASSERT_EQ(layer_node().children.size(), 2u);
  EXPECT_EQ(layer_node().children[0].nid, k.nid);
}

TEST_F(PencilStroke, PressureWidths) {
  const std::vector<BrushPt> pts = curvy_stroke();
  PencilPressure light;
  for (std::size_t i = 0; i < pts.size(); ++i) light.values.push_back(i < 30 ? 0.2 : 0.6);
  light.width_off = true;
  const PencilResult r = stroke(pts, nullptr, &light);
  ASSERT_TRUE(r.ok);
  const Node* p = scene.find(r.nid);
  const std::string widths = p->attr("data-fnwa-pressure");
  EXPECT_EQ(widths.rfind("0.20 ", 0), 0u) << widths;
  EXPECT_EQ(widths.substr(widths.size() - 4), "0.60");
  EXPECT_EQ(p->attr("data-fnwa-pressure-width"), "off");

  // Full pressure writes nothing, width_off included; a list of the wrong length is ignored.
  PencilPressure full{std::vector<double>(pts.size(), 0.999), true};
  PencilPressure short_list{{0.1, 0.1}, false};
  for (const PencilPressure* pr : {&full, &short_list}) {
    const PencilResult q = stroke(pts, nullptr, pr);
    ASSERT_TRUE(q.ok);
    EXPECT_FALSE(scene.find(q.nid)->find("data-fnwa-pressure"));
    EXPECT_FALSE(scene.find(q.nid)->find("data-fnwa-pressure-width"));
  }
}

TEST_F(PencilStroke, ZoomSetsTheTolerance) {
  // Zoom 0 fits like zoom 1 (tolerance 2.5); a high zoom fits the same stroke more closely.
  const std::vector<BrushPt> pts = curvy_stroke();
  const PencilResult at0 =
      pencil_stroke(scene, layer, 9, pts, 0, paint, make_id, false, nullptr, nullptr);
  const PencilResult at1 = stroke(pts);
  const PencilResult at50 =
      pencil_stroke(scene, layer, 9, pts, 50, paint, make_id, false, nullptr, nullptr);
  EXPECT_EQ(at0.d, at1.d);
  EXPECT_GT(at50.d.size(), at1.d.size());
}

TEST(PencilPaint, Resolution) {
  const struct {
    CurShapePaint in;
    const char* color;
    double width, stroke_opacity, opacity;
  } cases[] = {
      {{"#123", "#fff", 3, 0.5, 0.4}, "#123", 3, 0.5, 0.4},
      {{"none", "#ff0000", 0, 1, 1}, "#ff0000", 1, 1, 1},
      {{" Transparent ", "\tNONE\n", 2, 1.5, 2}, "#000000", 2, 1, 1},
      {{"", "", -1, 0, 0}, "#000000", 1, 1, 1},
      {{" red", "", kNaN, kNaN, kNaN}, " red", 1, 1, 1},
      {{"red", "", std::numeric_limits<double>::infinity(), 1, 1}, "red", 1, 1, 1},
  };
  for (const auto& c : cases) {
    const PencilPaint p = resolve_pencil_paint(c.in);
    EXPECT_EQ(p.color, c.color) << c.in.stroke;
    EXPECT_EQ(p.stroke_width, c.width) << c.in.stroke;
    EXPECT_EQ(p.stroke_opacity, c.stroke_opacity) << c.in.stroke;
    EXPECT_EQ(p.opacity, c.opacity) << c.in.stroke;
  }
  EXPECT_FALSE(paint_is_none("nonee"));
  EXPECT_TRUE(paint_is_none(" \v\f "));
}

TEST(PencilPathD, QuadraticSmoothing) {
  const struct {
    std::vector<BrushPt> pts;
    double zoom, width;
    const char* d;
  } cases[] = {
      {{{3, 3}}, 1, 2, ""},
      {{{5, 5}, {5, 5}}, 1, 3, "M4.997,5 L5.003,5"},
      {{{0, 0}, {10, 0}, {20, 10}}, 1, 2, "M-0.002,-0.002 Q0,0 5,0 Q10,0 15,5 L20.002,10.002"},
      // Thinning at zoom 0 (threshold 0.16): the point 0.3 away goes, the close last one stays.
      {{{0, 0}, {0.3, 0}, {1, 0}, {1.1, 0}}, 0, 0, "M-0.001,0 Q0,0 0.5,0 Q1,0 1.05,0 L1.101,0"},
      // Two points are not thinned and take the default signs.
      {{{0, 0}, {0, -0.1}}, 1, 0, "M-0.001,0 Q0,0 0,-0.05 L0.001,-0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(pencil_path_d(c.pts, c.zoom, c.width), c.d) << c.d;
}

}  // namespace
}  // namespace svgscene
