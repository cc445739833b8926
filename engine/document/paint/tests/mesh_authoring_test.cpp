#include "document/paint/mesh_authoring.h"

#include <gtest/gtest.h>

#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "document/paint/mesh_gradient.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using testing::Doc;

std::vector<const Node*> stops_of(const Node& patch) {
  std::vector<const Node*> out;
  for (const Node& c : patch.children)
    if (c.is_element()) out.push_back(&c);
  return out;
}

TEST(MeshColorTest, Normalisation) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{" #ABC ", "#aabbcc"}, {"#A0B1C2", "#a0b1c2"}, {"RGB(300, 5, 16)", "#ff0510"},
               {"Red", "Red"},        {"", "#000000"},        {"rgb(", "rgb("}};
  for (const Case& c : cases) EXPECT_EQ(normalize_mesh_color(c.in), c.out) << c.in;
  EXPECT_FALSE(mesh_color_rgb("#12"));
  EXPECT_EQ(mesh_hex_from_rgb(127.5, -3, 999), "#8000ff");
}

TEST(MeshColorTest, CoordinateText) {
  struct Case {
    double v;
    const char* out;
  } cases[] = {{10.123456, "10.1235"}, {10.00004, "10"}, {12.5, "12.5"},
               {0.33333, "0.3333"},    {-0.00001, "0"},  {-7, "-7"}};
  for (const Case& c : cases) EXPECT_EQ(format_mesh_coord(c.v), c.out) << c.v;
  EXPECT_EQ(format_mesh_coord(1.0 / 0.0), "0");
}

TEST(MeshColorTest, DefaultGridFromBaseColour) {
  MeshSpec spec;
  spec.base_color = "#5c8ad6";
  const auto g = mesh_color_grid(spec);
  ASSERT_TRUE(g);
  EXPECT_EQ((*g)[0][0].css, "#95b3e4");
  EXPECT_EQ((*g)[0][1].css, "#6c96da");
  EXPECT_EQ((*g)[1][0].css, "#537cc1");
  EXPECT_EQ((*g)[1][1].css, "#3c5a8b");
  spec.base_color = "#12";
  EXPECT_FALSE(mesh_color_grid(spec));
}

TEST(MeshColorTest, GivenGridOnlyWhenLargeEnough) {
  MeshSpec spec;
  spec.rows = 0;  // clamped to 1
  spec.colors = {{{"#ABC", 0.5}, {"", 1}}, {{"red", 1}, {"#000", 1}}};
  auto g = mesh_color_grid(spec);
  ASSERT_TRUE(g);
  EXPECT_EQ((*g)[0][0].css, "#aabbcc");
  EXPECT_EQ((*g)[0][1].css, "#808080");
  spec.colors.pop_back();
  g = mesh_color_grid(spec);
  EXPECT_EQ((*g)[0][0].css, "#ff5252");
}

TEST(MeshAuthoringTest, NodeLayoutAndReadBack) {
  MeshSpec spec;
  spec.rows = 2;
  spec.cols = 3;
  const auto mesh = build_mesh_node(spec, Rect{0, 0, 30, 20});
  ASSERT_TRUE(mesh);
  std::vector<const Node*> rows;
  for (const Node& c : mesh->children) rows.push_back(&c);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(stops_of(rows[0]->children[0]).size(), 4u);
  EXPECT_EQ(stops_of(rows[0]->children[1]).size(), 3u);
  EXPECT_EQ(stops_of(rows[1]->children[0]).size(), 3u);
  EXPECT_EQ(stops_of(rows[1]->children[2]).size(), 2u);
  EXPECT_EQ(stops_of(rows[0]->children[0])[0]->attr("path"), "L 10 0");
  // The reader puts the corners where the author put them.
  MeshGrid g;
  ASSERT_TRUE(readMeshGrid(*mesh, Rect{0, 0, 30, 20}, g));
  EXPECT_NEAR(g.points[6][9].x, 30, 1e-9);
  EXPECT_NEAR(g.points[3][6].y, 10, 1e-9);
  EXPECT_EQ(g.corner_colors[0][0].r, 0xff);
  EXPECT_EQ(g.corner_colors[2][3].g, 0xf0);
}

constexpr const char* kDoc =
    R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="a" x="0" y="0" width="10" height="10" )"
    R"(fill="#5c8ad6" style="fill: red; opacity: 0.5"/><rect id="b" x="5" y="5" width="5" )"
    R"(height="5"/></svg>)";

TEST(MeshAuthoringTest, AppliesOneMeshToTheSelectionAndUnhidesThePaint) {
  Doc doc(kDoc);
  const auto before = testing::text_of(*doc.scene);
  const auto r = set_mesh_gradient(*doc.scene, {doc.nid("a"), doc.nid("b"), 999999},
                                   PaintTarget::fill, MeshSpec{}, "mesh1");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.id, "mesh1");
  EXPECT_EQ(doc.attr("a", "fill"), "url(#mesh1)");
  EXPECT_EQ(doc.attr("b", "fill"), "url(#mesh1)");
  // The style declaration that hid the attribute is gone; the rest stays.
  EXPECT_EQ(doc.attr("a", "style").find("fill"), std::string::npos);
  EXPECT_NE(doc.attr("a", "style").find("opacity"), std::string::npos);
  const Node* defs = doc.scene->find(find_defs(*doc.scene));
  ASSERT_NE(defs, nullptr);
  ASSERT_EQ(defs->children.size(), 1u);
  EXPECT_EQ(defs->children[0].nid, r.nid);
  // The base colour came from the fill.
  const Node& stop0 = defs->children[0].children[0].children[0].children[0];
  EXPECT_EQ(stop0.attr("stop-color"), "#95b3e4");
  EXPECT_EQ(doc.scene->selection, (std::vector<std::uint64_t>{doc.nid("a"), doc.nid("b")}));
  doc.scene->undo();
  EXPECT_EQ(testing::text_of(*doc.scene), before);
}

TEST(MeshAuthoringTest, FailuresLeaveTheDocumentAlone) {
  Doc doc(R"(<svg><rect id="a" width="10" height="10" fill="#12"/><line id="l" x1="0" y1="0" )"
          R"(x2="5" y2="0"/></svg>)");
  const auto before = testing::text_of(*doc.scene);
  struct Case {
    std::vector<std::uint64_t> nids;
    bool fails;
  } cases[] = {{{}, true}, {{doc.nid("l")}, true}, {{doc.nid("a")}, true}};
  for (const Case& c : cases) {
    const auto r = set_mesh_gradient(*doc.scene, c.nids, PaintTarget::fill, MeshSpec{}, "m");
    if (c.nids.empty()) {
      EXPECT_EQ(r.error, "empty selection");
    }
    EXPECT_FALSE(r.ok);
  }
  EXPECT_EQ(testing::text_of(*doc.scene), before);
}

}  // namespace
}  // namespace svgscene
