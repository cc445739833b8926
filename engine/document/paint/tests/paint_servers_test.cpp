#include "document/paint/paint_servers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "document/paint/gradient_authoring.h"
#include "scene/node_builders.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using testing::Doc;

TEST(PaintServersTest, NumberText) {
  struct Case {
    double v;
    const char* out;
  } cases[] = {{0.5, "0.5"},
               {2, "2"},
               {1.23456, "1.2346"},
               {-0.00004, "0"},
               {0.00005, "0.0001"},
               {-1.234, "-1.234"},
               {1e20, "100000000000000000000"},
               {std::nan(""), "0"},
               {std::numeric_limits<double>::infinity(), "0"},
               {-0.0, "0"},
               {0.33333, "0.3333"}};
  for (const Case& c : cases) EXPECT_EQ(fmt_num4(c.v), c.out) << c.v;
  // Values too large to scale are written whole, never as "inf".
  EXPECT_EQ(fmt_num4(1e305).find_first_not_of("0123456789"), std::string::npos);
  EXPECT_GE(fmt_num4(1e305).size(), 305u);
  EXPECT_EQ(fmt_num4(-std::numeric_limits<double>::max()).substr(0, 4), "-179");
}

TEST(PaintServersTest, TargetName) {
  EXPECT_EQ(paintTargetName(static_cast<PaintTarget>(2)), "fill");
  EXPECT_EQ(paintTargetName(PaintTarget::stroke), "stroke");
}

TEST(PaintServersTest, InsertCreatesDefsFirstAndAppends) {
  Doc doc(R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="5" height="5"/></svg>)~");
  Transaction tx = doc.scene->begin("t", false);
  const auto a = insert_paint_server_def(*doc.scene, tx, make_element("linearGradient"), "g1");
  const auto b = insert_paint_server_def(*doc.scene, tx, make_element("radialGradient"), "g2");
  doc.scene->commit(tx);
  ASSERT_NE(a, 0u);
  const Node* svg = document_root_element(doc.scene->root());
  EXPECT_EQ(svg->children.front().tag, "defs");
  EXPECT_EQ(testing::child_ids(svg->children.front()), (std::vector<std::string>{"g1", "g2"}));
  EXPECT_EQ(doc.scene->find(b)->attrs.back().name, "id");
}

TEST(PaintServersTest, InsertFindsNamespacedDefsAndFailsWithoutRoot) {
  Doc doc(R"~(<svg:svg xmlns:svg="http://www.w3.org/2000/svg"><svg:defs id="d"/></svg:svg>)~");
  Transaction tx = doc.scene->begin("t", false);
  EXPECT_NE(insert_paint_server_def(*doc.scene, tx, make_element("pattern"), "p"), 0u);
  doc.scene->commit(tx);
  EXPECT_EQ(testing::child_ids(doc.node("d")), (std::vector<std::string>{"p"}));

  Doc empty("<!-- nothing -->");
  Transaction tx2 = empty.scene->begin("t", false);
  EXPECT_EQ(insert_paint_server_def(*empty.scene, tx2, make_element("pattern"), "p"), 0u);
  empty.scene->rollback(tx2);
}

TEST(PaintServersTest, EqualServers) {
  Doc doc(
      R"~(<svg><defs><linearGradient id="a" x1="0" y2="1"><stop offset="0"/>)~"
      R"~(<stop offset="1" stop-color="#fff" stop-opacity="1"/></linearGradient></defs></svg>)~");
  auto candidate = [](const std::string& offset, const std::string& opacity) {
    Node g = make_element("linearGradient", {{"y2", "1"}, {"x1", "0"}, {"id", "other"}});
    g.children.push_back(make_empty_element("stop", {{"offset", "0"}}));
    std::vector<std::pair<std::string, std::string>> s = {{"offset", offset},
                                                          {"stop-color", "#fff"}};
    if (!opacity.empty()) s.emplace_back("stop-opacity", opacity);
    g.children.push_back(make_empty_element("stop", s));
    return g;
  };
  // Attribute order and id differ, an absent stop-opacity equals "1".
  EXPECT_EQ(find_equal_paint_server(*doc.scene, candidate("1", "")), &doc.node("a"));
  EXPECT_EQ(find_equal_paint_server(*doc.scene, candidate("1.0", "")), nullptr);
  EXPECT_EQ(find_equal_paint_server(*doc.scene, candidate("1", "0.5")), nullptr);
  Node radial = candidate("1", "");
  radial.tag = "radialGradient";
  radial.kind = ElementKind::radialGradient;
  EXPECT_EQ(find_equal_paint_server(*doc.scene, radial), nullptr);
}

TEST(PaintServersTest, SetPaintAttrClearsOnlyThatProperty) {
  struct Case {
    const char* style;
    const char* after;  // "<absent>" when removed
  } cases[] = {{"fill: red; opacity: 0.5", "opacity: 0.5;"},
               {"FILL:red", "<absent>"},
               {"stroke:blue", "stroke:blue"},
               {"font-family:'A;B'; fill: red", "font-family: 'A;B';"},
               {"fill:url('data:x;y');opacity:1", "opacity: 1;"}};
  for (const Case& c : cases) {
    Doc doc(std::string(R"~(<svg><rect id="r" style=")~") + c.style + R"~("/></svg>)~");
    Transaction tx = doc.scene->begin("t", false);
    set_paint_attr(tx, *doc.scene, doc.nid("r"), "fill", "url(#g)");
    doc.scene->commit(tx);
    EXPECT_EQ(doc.attr("r", "fill"), "url(#g)");
    EXPECT_EQ(doc.attr("r", "style"), c.after) << c.style;
  }
}

TEST(PaintServersTest, ExpandPaintTargets) {
  Doc doc(R"~(<svg><line id="l"/><polyline id="pl"/><g id="g"><line id="gl"/><g id="in">)~"
          R"~(<text id="t"><tspan id="ts">x</tspan></text></g></g><rect id="r"/></svg>)~");
  const auto& d = doc;
  EXPECT_TRUE(expand_paint_targets(*d.scene, {d.nid("l"), d.nid("pl")}, PaintTarget::fill).empty());
  EXPECT_EQ(expand_paint_targets(*d.scene, {d.nid("l")}, PaintTarget::stroke),
            (std::vector<std::uint64_t>{d.nid("l")}));
  EXPECT_EQ(
      expand_paint_targets(*d.scene, {d.nid("g"), d.nid("r"), 99999, d.nid("t")},
                           PaintTarget::fill),
      (std::vector<std::uint64_t>{d.nid("gl"), d.nid("t"), d.nid("ts"), d.nid("r"), d.nid("t")}));
}

TEST(PaintServersTest, DerivedIds) {
  Doc doc(R"~(<svg><g id="svg_k3x13"/><g id="grad9"/><g id="blue_2"/></svg>)~");
  const Node& root = doc.scene->root();
  EXPECT_EQ(next_derived_id(root, "svg_k3x12"), "svg_k3x14");
  EXPECT_EQ(next_derived_id(root, "grad007"), "grad8");
  EXPECT_EQ(next_derived_id(root, "grad8"), "grad10");
  EXPECT_EQ(next_derived_id(root, "blue"), "blue_3");
  EXPECT_EQ(next_derived_id(root, "n1234567890123456"), "n1234567890123456_2");
}

TEST(PaintServersTest, DeepTreesDoNotRecurse) {
  std::string svg = "<svg>";
  for (int i = 0; i < 100000; ++i) svg += "<g>";
  svg += R"~(<rect id="deep" width="2" height="1"/>)~";
  for (int i = 0; i < 100000; ++i) svg += "</g>";
  svg += "</svg>";
  Doc doc(svg);
  std::vector<const Node*> out;
  collect_elements_of_kind(doc.scene->root(), ElementKind::rect, out);
  EXPECT_EQ(out.size(), 1u);
  const Node* outer = &document_root_element(doc.scene->root())->children.front();
  EXPECT_EQ(expand_paint_targets(*doc.scene, {outer->nid}, PaintTarget::fill).size(), 1u);
  std::set<std::string> ids;
  collect_ids(doc.scene->root(), ids);
  EXPECT_EQ(ids.size(), 1u);
  Rect box;
  int shapes = 0;
  accumulate_shape_bbox(*outer, Mat3{}, box, shapes);
  EXPECT_EQ(shapes, 1);
  EXPECT_EQ(box.x1, 2);
}

}  // namespace
}  // namespace svgscene
