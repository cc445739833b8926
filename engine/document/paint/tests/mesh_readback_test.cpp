#include "document/paint/mesh_readback.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "document/paint/mesh_previews.h"
#include "document/paint/mesh_raster.h"
#include "scene/base64.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

using testing::Doc;

// A 2 × 2 mesh with distinct corner colours on r, painted on its fill.
struct Meshed {
  Doc doc{
      R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="100" height="50"/></svg>)"};
  Meshed() {
    MeshSpec spec;
    spec.rows = 2;
    spec.cols = 2;
    spec.colors.assign(3, std::vector<MeshColor>(3));
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) spec.colors[j][k] = {hex(j * 3 + k), k == 2 ? 0.5 : 1.0};
    EXPECT_TRUE(set_mesh_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::fill, spec, "m").ok);
  }
  static std::string hex(int i) { return "#0000" + std::string(1, "012345678"[i]) + "0"; }
  MeshInfo info() { return get_mesh_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::fill); }
};

TEST(MeshReadbackTest, ReadsBackTheWrittenGrid) {
  Meshed m;
  const MeshInfo info = m.info();
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.rows, 2);
  EXPECT_EQ(info.cols, 2);
  EXPECT_EQ(info.type, "bilinear");
  EXPECT_FALSE(info.object_bbox);
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(info.colors[j][k].css, Meshed::hex(j * 3 + k)) << j << k;
      EXPECT_EQ(info.colors[j][k].opacity, k == 2 ? 0.5 : 1.0);
    }
  EXPECT_FALSE(get_mesh_gradient(*m.doc.scene, {m.doc.nid("r")}, PaintTarget::stroke).ok);
}

TEST(MeshReadbackTest, CornerColourRewritesItsOneStop) {
  struct Case {
    int row, col;
    std::optional<double> opacity;
    bool ok;
    const char* opacity_text;
  } cases[] = {{1, 1, 0.25, true, "0.25"},
               {2, 2, 1.7, true, "<absent>"},
               {0, 2, std::nullopt, true, "0.5"},
               {5, 5, 0.3, false, ""}};
  for (const Case& c : cases) {
    Meshed m;
    const std::string before = serialize(m.doc.scene->doc);
    ASSERT_EQ(set_mesh_corner_color(*m.doc.scene, {m.doc.nid("r")}, PaintTarget::fill, c.row, c.col,
                                    " #ABC ", c.opacity),
              c.ok);
    if (!c.ok) {
      EXPECT_EQ(serialize(m.doc.scene->doc), before);
      continue;
    }
    const MeshInfo info = m.info();
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(info.colors[j][k].css,
                  j == c.row && k == c.col ? "#aabbcc" : Meshed::hex(j * 3 + k));
  }
  // Corner (1, 1) is the bottom edge stop of patch (0, 0).
  Meshed m;
  ASSERT_TRUE(
      set_mesh_corner_color(*m.doc.scene, {m.doc.nid("r")}, PaintTarget::fill, 1, 1, "red", 0.25));
  const Node& patch00 = m.doc.node("m").children[0].children[0];
  std::vector<const Node*> stops = children_named(patch00, "stop");
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[2]->attr("stop-color"), "red");
  EXPECT_EQ(stops[2]->attr("stop-opacity"), "0.25");
}

TEST(MeshReadbackTest, ReferencesAndMissingStops) {
  Doc doc(R"X(<svg xmlns="http://www.w3.org/2000/svg"><meshgradient id="m1"><meshrow>
      <meshpatch><stop stop-color="Red"/></meshpatch><meshpatch/></meshrow></meshgradient>
      <rect id="a" fill="url(# m1)"/><rect id="b" fill="url(#m1) red"/></svg>)X");
  EXPECT_EQ(resolve_paint_url(*doc.scene, "url(# m1)"), nullptr);
  EXPECT_EQ(resolve_paint_url(*doc.scene, "url(#m1) red"), &doc.node("m1"));
  EXPECT_FALSE(get_mesh_gradient(*doc.scene, {doc.nid("a")}, PaintTarget::fill).ok);
  const MeshInfo info = get_mesh_gradient(*doc.scene, {doc.nid("b")}, PaintTarget::fill);
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.cols, 2);
  EXPECT_EQ(info.colors[0][0].css, "Red");
  EXPECT_EQ(info.colors[1][2].css, "#808080");
}

std::string decode_png(const std::string& uri, int& w, int& h) {
  const std::string prefix = "data:image/png;base64,";
  if (uri.rfind(prefix, 0) != 0) return "";
  const std::string bytes = base64_decode_lenient(uri.substr(prefix.size()));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return "";
  img.format = PNG_FORMAT_RGBA;
  std::string px(PNG_IMAGE_SIZE(img), '\0');
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return "";
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  return px;
}

TEST(MeshPreviewTest, DataUriDecodesToTheBuffer) {
  Meshed m;
  const Rect box{0, 0, 100.2, 50};
  std::vector<std::uint8_t> buffer;
  int bw = 0, bh = 0;
  ASSERT_TRUE(rasterizeMeshBuffer(m.doc.node("m"), box, buffer, bw, bh));
  int w = 0, h = 0;
  const std::string px = decode_png(meshPreviewDataURI(m.doc.node("m"), box), w, h);
  EXPECT_EQ(w, 101);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(px, std::string(buffer.begin(), buffer.end()));
  Doc bad(R"(<svg xmlns="http://www.w3.org/2000/svg"><meshgradient id="e"/></svg>)");
  EXPECT_EQ(meshPreviewDataURI(bad.node("e"), box), "");
}

TEST(MeshPreviewTest, FragmentsPerMeshPaintedShape) {
  Doc doc(R"X(<svg xmlns="http://www.w3.org/2000/svg"><defs><meshgradient id="m"/>
      <meshgradient id="s"/></defs>
      <g transform="translate(1,2)" fill="url(#m)"><rect id="r1" x="10" y="20" width="100"
      height="50" fill="url(#m)"/></g>
      <rect x="0" y="0" width="5" height="5" fill="url(#m)" transform="translate(5,0)"/>
      <rect id="skip" width="5" height="5" fill="url(#m)"/>
      <circle r="3" fill="#fff" stroke="url(#s)"/>
      <rect id="a&quot;b" width="5" height="5" fill="url(#m)" stroke="url(#s)"/>
      <rect id="flat" width="5" height="0" fill="url(#m)"/></svg>)X");
  std::vector<std::string> meshes;
  const std::string json = mesh_previews_json(
      *doc.scene,
      [&](const Node& mesh, const Rect&) {
        meshes.push_back(mesh.attr("id"));
        return std::string("data:x");
      },
      [](const Node& n) { return n.attr("id") == "skip"; });
  EXPECT_EQ(meshes, (std::vector<std::string>{"m", "m", "s", "m"}));
  EXPECT_EQ(
      json.substr(0, 120),
      R"X({"r1":"<g data-fnwa-mesh=\"1\" data-fnwa-mesh-shape=\"r1\" pointer-events=\"none\" transform=\"matrix(1 0 0 1 1 2)\"><cl)X");
  EXPECT_NE(
      json.find(R"X(<image width=\"100\" height=\"50\" x=\"10\" y=\"20\" xlink:href=\"data:x\")X"),
      std::string::npos);
  EXPECT_NE(json.find(R"X("fnwa_mesh_shape_1":)X"), std::string::npos);
  EXPECT_NE(
      json.find(R"X(<use xlink:href=\"#fnwa_mesh_shape_1\" transform=\"matrix(1 0 0 1 -5 0)\"/>)X"),
      std::string::npos);
  EXPECT_NE(json.find(R"X("fnwa_mesh_shape_2":)X"), std::string::npos);
  EXPECT_NE(json.find(R"X("a\"b":)X"), std::string::npos);
  EXPECT_NE(json.find("a&quot;b"), std::string::npos);
  EXPECT_EQ(json.find("flat"), std::string::npos);
  Doc none(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)");
  EXPECT_EQ(mesh_previews_json(*none.scene, meshPreviewDataURI, {}), "{}");
  EXPECT_EQ(matrix_text(Mat3{}), "matrix(1 0 0 1 0 0)");
}

TEST(MeshPreviewTest, DeepDocumentIsWalkedWithoutRecursion) {
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg"><meshgradient id="m"/>)";
  for (int i = 0; i < 100000; ++i) text += "<g>";
  text += R"X(<rect id="deep" width="4" height="4" fill="url(#m)"/>)X";
  for (int i = 0; i < 100000; ++i) text += "</g>";
  text += "</svg>";
  Doc doc(text);
  const std::string json =
      mesh_previews_json(*doc.scene, [](const Node&, const Rect&) { return std::string("u"); }, {});
  EXPECT_EQ(json.substr(0, 8), R"({"deep":)");
}

}  // namespace
}  // namespace svgscene
