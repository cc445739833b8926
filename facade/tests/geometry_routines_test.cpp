#include "facade/geometry_routines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "scene/reader.h"
#include "scene/tree_helpers.h"

namespace fenwa {
namespace {

using svgscene::Mat3;
using svgscene::Node;
using svgscene::Rect;

struct Doc {
  explicit Doc(const std::string& body)
      : doc(svgscene::parse("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>")) {}
  const Node& id(const std::string& name) const {
    const Node* n = svgscene::find_element_by_id(doc.root, name);
    EXPECT_NE(n, nullptr) << name;
    return *n;
  }
  svgscene::Document doc;
};

TEST(ValueReaders, LengthsInPoints) {
  struct Case {
    const char* text;
    std::optional<double> pt;
  } cases[] = {{"10 mm", 28.34645669291339},
               {"10", 10},
               {" 4px", 3},
               {"1in", 72},
               {"2 p c", 24},
               {"1em", std::nullopt},
               {"", std::nullopt},
               {"mm", std::nullopt},
               {"1cm", 28.346456692913385}};
  for (const Case& c : cases) {
    const auto got = fnwa_parse_length_pt(c.text);
    ASSERT_EQ(got.has_value(), c.pt.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.pt, 1e-9) << c.text;
    }
  }
}

TEST(ValueReaders, ViewBoxes) {
  struct Case {
    const char* text;
    double w, h;
  } cases[] = {{"0,0,40,20", 40, 20}, {"0 0 0 20", 100, 100}, {"0 0 40", 100, 100},
               {"", 100, 100},        {"1 2 3 4", 3, 4},      {"0 0 40 x", 100, 100}};
  for (const Case& c : cases) {
    const svgscene::Point p = parse_view_box(c.text);
    EXPECT_EQ(p.x, c.w) << c.text;
    EXPECT_EQ(p.y, c.h) << c.text;
  }
}

TEST(ValueReaders, NumbersOrPercents) {
  Doc d("<filter id='f' x=' -10% ' y='' width='2.5' height='abc'/>");
  const Node& f = d.id("f");
  EXPECT_DOUBLE_EQ(fnwa_num_or_percent(f, "x", 7), -0.1);
  EXPECT_DOUBLE_EQ(fnwa_num_or_percent(f, "y", 7), 7);
  EXPECT_DOUBLE_EQ(fnwa_num_or_percent(f, "width", 7), 2.5);
  EXPECT_DOUBLE_EQ(fnwa_num_or_percent(f, "height", 7), 7);
  EXPECT_DOUBLE_EQ(fnwa_num_or_percent(f, "missing", 3), 3);
}

TEST(ValueReaders, SelectSameValues) {
  Doc d(
      "<text id='a' font-weight='700' style='font-family: \"My Font\", serif'/>"
      "<text id='b' font-weight='bold' font-family='My Font,serif' fill='#FF0000 '/>"
      "<rect id='c'/>");
  EXPECT_EQ(fnwa_select_same_value(d.id("a"), "font-weight"),
            fnwa_select_same_value(d.id("b"), "font-weight"));
  EXPECT_EQ(fnwa_select_same_value(d.id("a"), "font-family"),
            fnwa_select_same_value(d.id("b"), "font-family"));
  EXPECT_EQ(fnwa_select_same_value(d.id("c"), "fill"), "#000000");
  EXPECT_EQ(fnwa_select_same_value(d.id("b"), "fill"), "#ff0000");
  EXPECT_EQ(fnwa_select_same_value(d.id("c"), "stroke"), "none");
  EXPECT_EQ(fnwa_select_same_value(d.id("c"), "font-style"), "normal");
  EXPECT_EQ(fnwa_select_same_value(d.id("c"), "font-weight"), "normal");
  EXPECT_EQ(fnwa_select_same_value(d.id("c"), "letter-spacing"), "");
}

TEST(Boxes, UseAwareFollowsReferencesAndSizes) {
  Doc d(
      "<defs><symbol id='s'><rect x='1' y='2' width='3' height='4'/></symbol></defs>"
      "<use id='sized' href='#s' x='10' y='10' width='50' height='60'/>"
      "<use id='plain' href='#s' x='10' y='10'/>"
      "<use id='bad' href='#nothing'/>"
      "<g id='g' transform='translate(100 0)'><use href='#s'/></g>");
  const struct Case {
    const char* id;
    Rect box;
  } cases[] = {{"sized", {10, 10, 60, 70}}, {"plain", {11, 12, 14, 16}}, {"g", {101, 2, 104, 6}}};
  for (const Case& c : cases) {
    Rect box;
    fnwa_add_use_aware_bbox(d.doc.root, d.id(c.id), Mat3{}, box);
    EXPECT_DOUBLE_EQ(box.x0, c.box.x0) << c.id;
    EXPECT_DOUBLE_EQ(box.y0, c.box.y0) << c.id;
    EXPECT_DOUBLE_EQ(box.x1, c.box.x1) << c.id;
    EXPECT_DOUBLE_EQ(box.y1, c.box.y1) << c.id;
  }
  Rect none;
  fnwa_add_use_aware_bbox(d.doc.root, d.id("bad"), Mat3{}, none);
  EXPECT_TRUE(none.empty());
}

TEST(Boxes, UseAwareFanOutIsBounded) {
  // Six levels of groups each instancing the level below ten times: 10^6 instances unbounded.
  std::string body = "<defs><g id='l0'><rect width='1' height='1'/></g>";
  for (int level = 1; level <= 6; ++level) {
    body += "<g id='l" + std::to_string(level) + "'>";
    for (int i = 0; i < 10; ++i)
      body += "<use href='#l" + std::to_string(level - 1) + "' x='" + std::to_string(i) + "'/>";
    body += "</g>";
  }
  body += "</defs><use id='top' href='#l6'/>";
  Doc d(body);
  Rect box;
  fnwa_add_use_aware_bbox(d.doc.root, d.id("top"), Mat3{}, box, 0, 5000);
  EXPECT_FALSE(box.empty());  // what was reached before the budget ran out is kept
  // A self-reference ends at the depth limit.
  Doc cyc("<g id='c'><rect width='1' height='1'/><use href='#c' x='1'/></g>");
  Rect cbox;
  fnwa_add_use_aware_bbox(cyc.doc.root, cyc.id("c"), Mat3{}, cbox);
  EXPECT_DOUBLE_EQ(cbox.x1, 12);  // the rect at depth 23 is the last one measured
}

TEST(Boxes, TransformedBoxClipsAndTexts) {
  Doc d(
      "<defs><clipPath id='cp'><rect width='5' height='5'/></clipPath></defs>"
      "<g id='g' clip-path='url(#cp)'><rect width='20' height='20'/></g>"
      "<g id='h'><rect transform='translate(3 4)' width='2' height='2'/><defs/></g>");
  Rect clipped;
  fnwa_add_transformed_bbox(d.doc.root, d.id("g"), Mat3{}, clipped);
  EXPECT_DOUBLE_EQ(clipped.x1, 5);
  Rect moved;
  fnwa_add_transformed_bbox(d.doc.root, d.id("h"), Mat3{2, 0, 0, 2, 0, 0}, moved);
  EXPECT_DOUBLE_EQ(moved.x0, 6);
  EXPECT_DOUBLE_EQ(moved.y1, 12);
  Rect defs;
  fnwa_add_transformed_bbox(d.doc.root, d.id("cp"), Mat3{}, defs);
  EXPECT_TRUE(defs.empty());
}

TEST(Boxes, AreaFramesWithAndWithoutHeight) {
  Doc d(
      "<g id='g' transform='translate(10 0)'>"
      "<text x='0' y='0' data-fnwa-area='50'/><text x='0' y='0' data-fnwa-area='-5,30'/></g>");
  const Rect r = fnwa_area_frames_bbox(d.doc.root, d.id("g"));
  EXPECT_DOUBLE_EQ(r.x0, 10);
  EXPECT_DOUBLE_EQ(r.x1, 60);
  EXPECT_DOUBLE_EQ(r.y1, 30);
}

TEST(Boxes, DeepGroupsUseNoCallStack) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "<g>";
  body += "<text>deep</text><rect width='1' height='1'/>";
  for (int i = 0; i < 100000; ++i) body += "</g>";
  Doc d("<g id='top'>" + body + "</g>");
  const Node& top = d.id("top");
  Rect a;
  fnwa_add_transformed_bbox(d.doc.root, top, Mat3{}, a);
  EXPECT_DOUBLE_EQ(a.x1, 1);
  Rect b;
  fnwa_add_use_aware_bbox(d.doc.root, top, Mat3{}, b, -200000, 1'000'000);
  EXPECT_DOUBLE_EQ(b.x1, 1);
}

TEST(Walks, DeepGroupsUseNoCallStack) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "<g>";
  body += "<text>deep</text><rect width='1' height='1'/>";
  for (int i = 0; i < 100000; ++i) body += "</g>";
  Doc d("<g id='top'>" + body + "</g>");
  const Node& top = d.id("top");
  std::vector<const Node*> chain;
  EXPECT_TRUE(fnwa_first_text_chain(top, chain));
  EXPECT_EQ(chain.size(), 100001u);
  EXPECT_NE(fnwa_first_geometry_node(top), nullptr);
  std::vector<svgscene::PathData> shapes;
  std::vector<bool> eo;
  fnwa_collect_group_shapes(top, Mat3{}, ShapeStyle{}, shapes, eo);
  EXPECT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(fnwa_area_frames_bbox(d.doc.root, top).empty());
}

TEST(GroupShapes, StrokesHiddenChildrenAndTheCap) {
  Doc d(
      "<g id='g'><line x1='0' y1='0' x2='10' y2='0' stroke='#000' stroke-width='4' fill='none'/>"
      "<rect width='5' height='5' display='none'/><linearGradient/>"
      "<g fill-rule='evenodd'><rect width='1' height='1'/></g></g>");
  std::vector<svgscene::PathData> shapes;
  std::vector<bool> eo;
  fnwa_collect_group_shapes(d.id("g"), Mat3{}, ShapeStyle{}, shapes, eo);
  ASSERT_EQ(shapes.size(), 2u);
  const Rect outline = shapes[0].bbox();
  EXPECT_NEAR(outline.y0, -2, 1e-6);
  EXPECT_NEAR(outline.x1, 10, 1e-6);
  EXPECT_FALSE(eo[0]);
  EXPECT_TRUE(eo[1]);

  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "<rect width='1' height='1'/>";
  Doc w("<g id='w'>" + wide + "</g>");
  shapes.clear();
  eo.clear();
  fnwa_collect_group_shapes(w.id("w"), Mat3{}, ShapeStyle{}, shapes, eo);
  EXPECT_EQ(shapes.size(), kFNWAMaxGroupShapes);
}

TEST(Paths, ProximityAndArea) {
  EXPECT_TRUE(fnwa_point_near_path("M0 0 L100 0", "", {50, 1}, 2));
  EXPECT_FALSE(fnwa_point_near_path("M0 0 L100 0", "", {50, 5}, 2));
  EXPECT_TRUE(fnwa_point_near_path("M0 0 L100 0", "translate(0 5)", {50, 5}, 2));
  EXPECT_FALSE(fnwa_point_near_path("", "", {0, 0}, 2));
  EXPECT_FALSE(fnwa_point_near_path("M0 0 L1 0", "", {0, 0}, 0));
  EXPECT_FALSE(fnwa_point_near_path("M0 0 L1 0", "", {0, 0}, -1));

  const svgscene::PathData square = svgscene::parse_path_d("M0 0 H10 V10 H0 Z");
  EXPECT_TRUE(fnwa_path_area_at_least(square, 100));
  EXPECT_FALSE(fnwa_path_area_at_least(square, 100.5));
  EXPECT_FALSE(fnwa_path_area_at_least(svgscene::PathData{}, 0));
}

TEST(Walks, TextChainGeometryAndOrder) {
  Doc d(
      "<text id='t'>  <title>x</title><tspan id='s'>word</tspan></text>"
      "<g id='g'><g><desc>d</desc></g><g id='inner'><circle id='c' r='1'/></g></g>");
  std::vector<const Node*> chain;
  ASSERT_TRUE(fnwa_first_text_chain(d.id("t"), chain));
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0], &d.id("s"));
  chain.clear();
  EXPECT_FALSE(fnwa_first_text_chain(d.id("g"), chain));
  EXPECT_TRUE(chain.empty());
  EXPECT_EQ(fnwa_first_geometry_node(d.id("g")), &d.id("c"));
  EXPECT_EQ(fnwa_first_geometry_node(d.id("t")), nullptr);

  std::vector<std::uint64_t> nids = {999999, d.id("c").nid, d.id("t").nid, d.id("g").nid};
  fnwa_sort_document_order(d.doc.root, nids);
  EXPECT_EQ(nids,
            (std::vector<std::uint64_t>{d.id("t").nid, d.id("g").nid, d.id("c").nid, 999999}));
}

TEST(ValueReaders, DictionariesAndPlaceholder) {
  const nlohmann::json j = {{"name", "Brush"}, {"size", 3.5}, {"bad", "x"}};
  EXPECT_EQ(fnwa_json_text(j, "name"), "Brush");
  EXPECT_EQ(fnwa_json_text(j, "size"), "");
  double v = 1;
  fnwa_json_number(j, "bad", v);
  EXPECT_EQ(v, 1);
  fnwa_json_number(j, "size", v);
  EXPECT_EQ(v, 3.5);
  EXPECT_EQ(fnwa_placeholder_text().size(), 43u);
}

}  // namespace
}  // namespace fenwa
