// Shapes painted with mesh gradients through the scene renderer.
#include <gtest/gtest.h>

#include <string>

#include "canvas/tests/render_test_util.h"
#include "render/mesh_paint_servers.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

using namespace testing_util;

// Two patches side by side over the box: red, lime / blue, yellow corners, then all red.
const std::string kMeshDefs =
    "<defs><meshgradient id='m' x='0' y='0'><meshrow><meshpatch>"
    "<stop path='l 0.5,0' stop-color='#ff0000'/><stop path='l 0,1' stop-color='#00ff00'/>"
    "<stop path='l -0.5,0' stop-color='#0000ff'/><stop path='l 0,-1' stop-color='#ffff00'/>"
    "</meshpatch><meshpatch>"
    "<stop path='l 0.5,0'/><stop path='l 0,1' stop-color='#ff0000'/>"
    "<stop path='l -0.5,0' stop-color='#ff0000'/>"
    "</meshpatch></meshrow></meshgradient></defs>";

struct Rendered {
  CairoSurface image = make_image_surface(100, 100);
  RenderStats stats;
};

Rendered render(const std::string& shape) {
  const Document doc = parse("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" +
                             kMeshDefs + shape + "</svg>");
  SceneRenderer renderer(doc.root);
  Rendered r;
  CairoContext cr(cairo_create(r.image.get()));
  CairoCanvas canvas(cr.get());
  r.stats = renderer.render_full(&canvas, Rect{0, 0, 100, 100});
  return r;
}

TEST(MeshDraw, RectFilledWithMeshShowsItsCorners) {
  Rendered r = render("<rect x='0' y='0' width='100' height='100' fill='url(#m)'/>");
  EXPECT_EQ(r.stats.meshes_used, 1);
  EXPECT_EQ(r.stats.unsupported, 0);
  EXPECT_TRUE(near_pixel(pixel(r.image.get(), 1, 1), 0xFFFF0000u, 24))
      << std::hex << pixel(r.image.get(), 1, 1);
  EXPECT_TRUE(near_pixel(pixel(r.image.get(), 1, 98), 0xFFFFFF00u, 24))
      << std::hex << pixel(r.image.get(), 1, 98);
  EXPECT_TRUE(near_pixel(pixel(r.image.get(), 98, 50), 0xFFFF0000u, 24))
      << std::hex << pixel(r.image.get(), 98, 50);
}

TEST(MeshDraw, MeshStrokePaintsTheBandOnly) {
  Rendered r = render(
      "<rect x='10' y='10' width='80' height='80' fill='none' stroke='url(#m)' "
      "stroke-width='10'/>");
  EXPECT_EQ(r.stats.meshes_used, 1);
  EXPECT_EQ(r.stats.unsupported, 0);
  EXPECT_EQ(channel(pixel(r.image.get(), 50, 50), 0), 0);  // interior untouched
  EXPECT_TRUE(near_pixel(pixel(r.image.get(), 88, 50), 0xFFFF0000u, 24))
      << std::hex << pixel(r.image.get(), 88, 50);
}

// One opaque red quad over the geometry's box.
bool red_box(const Node&, const PathData& g, std::string_view, const DiffusionBuildOptions&,
             DiffusionMesh& out) {
  const Rect b = g.bbox();
  out = DiffusionMesh{};
  out.positions = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
  out.colors.assign(4, {1, 0, 0, 1});
  out.indices = {0, 1, 2, 0, 2, 3};
  out.bounds = b;
  return true;
}

TEST(MeshDraw, DiffusionStrokeIsCutToTheStrokeBand) {
  set_diffusion_mesh_builder(red_box);
  Rendered r = render(
      "<rect x='10' y='10' width='80' height='80' fill='none' stroke='url(#m)' "
      "stroke-width='10' data-fnwa-diffuse-stroke='edges'/>");
  set_diffusion_mesh_builder(nullptr);
  EXPECT_EQ(r.stats.diffusions_used, 1);
  EXPECT_EQ(r.stats.meshes_used, 0);
  EXPECT_EQ(channel(pixel(r.image.get(), 50, 50), 0), 0);
  EXPECT_TRUE(near_pixel(pixel(r.image.get(), 12, 50), 0xFFFF0000u, 24))
      << std::hex << pixel(r.image.get(), 12, 50);
}

TEST(MeshDraw, EmptyMeshIsReported) {
  const Document doc = parse(
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<meshgradient id='e'/><rect width='10' height='10' fill='url(#e)'/></svg>");
  SceneRenderer renderer(doc.root);
  CairoSurface image = make_image_surface(10, 10);
  CairoContext cr(cairo_create(image.get()));
  CairoCanvas canvas(cr.get());
  const RenderStats stats = renderer.render_full(&canvas, Rect{0, 0, 10, 10});
  EXPECT_EQ(stats.meshes_used, 0);
  EXPECT_EQ(stats.unsupported_by_kind.count("mesh"), 1u);
}

}  // namespace
}  // namespace svgscene
