#include "render/mesh_paint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "canvas/tests/render_test_util.h"
#include "render/diffusion_paint.h"
#include "render/render_cache.h"
#include "render/render_context.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

using namespace testing_util;

const Node* find_kind(const Node& n, ElementKind k) {
  if (n.is_element() && n.kind == k) return &n;
  for (const Node& c : n.children)
    if (const Node* f = find_kind(c, k)) return f;
  return nullptr;
}

// Two patches side by side over the unit square of the box: red, green / blue, yellow corners.
const char* kMesh =
    "<svg xmlns='http://www.w3.org/2000/svg'><meshgradient x='0' y='0'>"
    "<meshrow><meshpatch>"
    "<stop path='l 0.5,0' stop-color='#ff0000'/><stop path='l 0,1' stop-color='#00ff00'/>"
    "<stop path='l -0.5,0' stop-color='#0000ff'/><stop path='l 0,-1' stop-color='#ffff00'/>"
    "</meshpatch><meshpatch>"
    "<stop path='l 0.5,0'/><stop path='l 0,1' stop-color='#ff0000'/>"
    "<stop path='l -0.5,0' stop-color='#ff0000'/>"
    "</meshpatch></meshrow></meshgradient></svg>";

CanvasPath rect_path(double x0, double y0, double x1, double y1) {
  PathBuilder pb;
  pb.move_to(x0, y0);
  pb.line_to(x1, y0);
  pb.line_to(x1, y1);
  pb.line_to(x0, y1);
  pb.close();
  return pb.finish();
}

struct Target {
  CairoSurface image = make_image_surface(100, 100);
  CairoContext cr{cairo_create(image.get())};
  CairoCanvas canvas{cr.get()};
  RenderStats stats;
  MeshCache cache;
  Ctx ctx;
  Target() {
    ctx.canvas = &canvas;
    ctx.stats = &stats;
    ctx.mesh_cache = &cache;
  }
};

TEST(MeshPaint, PatchesShareEdgesAndCorners) {
  const Document doc = parse(kMesh);
  const Node* mesh = find_kind(doc.root, ElementKind::meshgradient);
  std::vector<MeshPatch> patches;
  ASSERT_TRUE(meshPatches(*mesh, Rect{0, 0, 100, 100}, patches));
  ASSERT_EQ(patches.size(), 2u);
  // Bounding-box units: the second patch spans x 50..100.
  EXPECT_DOUBLE_EQ(patches[1].points[0].x, 50);
  EXPECT_DOUBLE_EQ(patches[1].points[3].x, 100);
  EXPECT_DOUBLE_EQ(patches[1].points[9].y, 100);
  EXPECT_EQ(patches[1].colors[0].g, patches[0].colors[1].g);  // shared corner: lime
  EXPECT_EQ(patches[1].colors[3].b, patches[0].colors[2].b);
  EXPECT_DOUBLE_EQ(patches[1].colors[1].r, 255);
  const Document empty = parse("<svg xmlns='http://www.w3.org/2000/svg'><meshgradient/></svg>");
  EXPECT_FALSE(
      meshPatches(*find_kind(empty.root, ElementKind::meshgradient), Rect{0, 0, 1, 1}, patches));
}

TEST(MeshPaint, PatchesAndCachedRasterAgree) {
  const Document doc = parse(kMesh);
  const Node* mesh = find_kind(doc.root, ElementKind::meshgradient);
  Target a, b;
  a.ctx.gpu_mesh_rendering = true;
  ASSERT_TRUE(drawMeshPaint(a.ctx, *mesh, Rect{0, 0, 100, 100}, rect_path(0, 0, 100, 100), 1));
  ASSERT_TRUE(drawMeshPaint(b.ctx, *mesh, Rect{0, 0, 100, 100}, rect_path(0, 0, 100, 100), 1));
  EXPECT_TRUE(near_pixel(pixel(a.image.get(), 1, 1), 0xFFFF0000u, 24))
      << std::hex << pixel(a.image.get(), 1, 1) << " " << pixel(b.image.get(), 1, 1);
  EXPECT_LT(compare_images(a.image.get(), b.image.get(), 8).bad_fraction, 0.02);
  ASSERT_EQ(b.cache.rasters.size(), 1u);
  const SharedImage kept = b.cache.rasters.begin()->second.image;
  drawMeshPaint(b.ctx, *mesh, Rect{0, 0, 100, 100}, rect_path(0, 0, 10, 10), 0.5);
  EXPECT_EQ(b.cache.rasters.begin()->second.image, kept);  // same box: reused
  drawMeshPaint(b.ctx, *mesh, Rect{0, 0, 50, 50}, rect_path(0, 0, 10, 10), 0.5);
  EXPECT_NE(b.cache.rasters.begin()->second.image, kept);  // another box replaces it
}

// A square of n × n cells, two triangles each, red on the left fading to blue on the right.
struct GridBuilder {
  int n = 1;
  std::atomic<int> builds{0};
  bool operator()(const Node&, const PathData& g, std::string_view, const DiffusionBuildOptions&,
                  DiffusionMesh& out) {
    ++builds;
    const Rect b = g.bbox();
    out = DiffusionMesh{};
    for (int y = 0; y <= n; ++y)
      for (int x = 0; x <= n; ++x) {
        out.positions.push_back({b.x0 + (b.x1 - b.x0) * x / n, b.y0 + (b.y1 - b.y0) * y / n});
        const float t = static_cast<float>(x) / n;
        out.colors.push_back({1 - t, 0, t, 1});
      }
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const std::uint32_t i = y * (n + 1) + x;
        out.indices.insert(out.indices.end(), {i, i + 1, i + n + 1, i + 1, i + n + 2, i + n + 1});
      }
    out.bounds = b;
    return true;
  }
};

struct BuilderScope {
  explicit BuilderScope(GridBuilder& g) {
    set_diffusion_mesh_builder([&g](const Node& n, const PathData& p, std::string_view t,
                                    const DiffusionBuildOptions& o,
                                    DiffusionMesh& m) { return g(n, p, t, o, m); });
  }
  ~BuilderScope() { set_diffusion_mesh_builder(nullptr); }
};

PathData square(double x0, double y0, double size) {
  return parse_path_d("M " + std::to_string(x0) + " " + std::to_string(y0) + " h " +
                      std::to_string(size) + " v " + std::to_string(size) + " h -" +
                      std::to_string(size) + " z");
}

TEST(DiffusionPaint, CachedMeshFollowsItsKey) {
  GridBuilder grid;
  grid.n = 4;
  BuilderScope scope(grid);
  const Document doc = parse(
      "<svg xmlns='http://www.w3.org/2000/svg'><rect "
      "data-fnwa-diffuse='anchors' data-fnwa-diffuse-stroke='  '/></svg>");
  Node node = *find_kind(doc.root, ElementKind::rect);
  node.nid = 7;
  Target t;
  const PathData g = square(0, 0, 100);
  const Rect box{0, 0, 100, 100};
  ASSERT_TRUE(
      drawDiffusionPaint(t.ctx, node, g, box, rect_path(0, 0, 100, 100), false, 0, 1, false));
  EXPECT_TRUE(near_pixel(pixel(t.image.get(), 1, 50), 0xFFFF0000u, 8));
  EXPECT_TRUE(near_pixel(pixel(t.image.get(), 98, 50), 0xFF0000FFu, 8));
  // An opacity change reuses the mesh; a translation keeps the key; a scale changes it.
  drawDiffusionPaint(t.ctx, node, g, box, rect_path(0, 0, 100, 100), false, 0, 0.5, false);
  drawDiffusionPaint(t.ctx, node, square(10, 10, 100), Rect{10, 10, 110, 110},
                     rect_path(0, 0, 100, 100), false, 0, 0.5, false);
  EXPECT_EQ(grid.builds.load(), 1);
  drawDiffusionPaint(t.ctx, node, square(0, 0, 50), Rect{0, 0, 50, 50}, rect_path(0, 0, 50, 50),
                     false, 0, 0.5, false);
  EXPECT_EQ(grid.builds.load(), 2);
  // A blank stroke paint falls back.
  EXPECT_FALSE(
      drawDiffusionPaint(t.ctx, node, g, box, rect_path(0, 0, 100, 100), true, 1, 1, false));
}

TEST(DiffusionPaint, VertexLimitAndRasterisedMeshes) {
  GridBuilder grid;
  BuilderScope scope(grid);
  const Document doc =
      parse("<svg xmlns='http://www.w3.org/2000/svg'><rect data-fnwa-diffuse='anchors'/></svg>");
  const Node& node = *find_kind(doc.root, ElementKind::rect);
  const PathData g = square(0, 0, 100);
  const Rect box{0, 0, 100, 100};
  // 255 × 255 cells: 65,536 vertices, one too many for 16-bit indices.
  grid.n = 255;
  Target over;
  EXPECT_FALSE(
      drawDiffusionPaint(over.ctx, node, g, box, rect_path(0, 0, 100, 100), false, 0, 1, false));
  // Many triangles go through our rasteriser; it matches cairo's patches.
  grid.n = 40;
  Target many;
  ASSERT_TRUE(
      drawDiffusionPaint(many.ctx, node, g, box, rect_path(0, 0, 100, 100), false, 0, 1, false));
  grid.n = 2;  // eight triangles: cairo's patches
  Target few;
  ASSERT_TRUE(
      drawDiffusionPaint(few.ctx, node, g, box, rect_path(0, 0, 100, 100), false, 0, 1, false));
  EXPECT_LT(compare_images(many.image.get(), few.image.get(), 6).bad_fraction, 0.02);
  Target flat;
  flat.ctx.flat_output = true;
  ASSERT_TRUE(
      drawDiffusionPaint(flat.ctx, node, g, box, rect_path(0, 0, 100, 100), false, 0, 1, false));
  EXPECT_LT(compare_images(flat.image.get(), few.image.get(), 6).bad_fraction, 0.02);
}

TEST(DiffusionPaint, TrianglesCoverWithoutSeams) {
  const std::vector<Point> pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3.3, 7.1}};
  const std::vector<std::uint32_t> col(5, 0xFF204080u);
  const std::vector<std::uint16_t> idx{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  SharedImage img = rasterize_triangles(pts, col, idx, 10, 10);
  ASSERT_NE(img, nullptr);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(pixel(img.get(), x, y), 0xFF204080u) << x << "," << y;
}

TEST(DiffusionPaint, WidthScaleIsAPowerOfTwo) {
  EXPECT_DOUBLE_EQ(diffusion_width_scale(3), 4);
  EXPECT_DOUBLE_EQ(diffusion_width_scale(4), 4);
  EXPECT_DOUBLE_EQ(diffusion_width_scale(0.3), 0.5);
  EXPECT_DOUBLE_EQ(diffusion_width_scale(0), 0);
  EXPECT_DOUBLE_EQ(diffusion_width_scale(NAN), 0);
}

TEST(BevelEnds, SharpStartsBecomeStraight) {
  // Handle of length 1 pointing down, then the curve heads right: a sharp start.
  const PathData bent = parse_path_d("M 0 0 C 0 1 60 0 100 0");
  PathData out;
  ASSERT_TRUE(trimBevelEnds(bent, out, 5));
  ASSERT_GE(out.segs.size(), 3u);
  EXPECT_EQ(out.segs[1].kind, SegKind::LineTo);
  EXPECT_GT(sharpStartParam({0, 0}, {0, 1}, {60, 0}, {100, 0}, 5), 0);
  // Handles longer than half the stroke width stay.
  const PathData smooth = parse_path_d("M 0 0 C 0 30 60 0 100 0");
  EXPECT_FALSE(trimBevelEnds(smooth, out, 5));
  EXPECT_FALSE(trimBevelEnds(bent, out, 0));
  EXPECT_FALSE(trimBevelEnds(bent, out, NAN));
}

}  // namespace
}  // namespace svgscene
