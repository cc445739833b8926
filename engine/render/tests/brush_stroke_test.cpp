#include <gtest/gtest.h>

#include "canvas/tests/render_test_util.h"
#include "geometry/brushes/brush.h"
#include "render/brush_stroke_cache.h"
#include "render/brush_sync.h"
#include "render/render_cache.h"
#include "render/render_context.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

std::string doc_with(const std::string& library, const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:fnwa='urn:fnwa' width='40' "
         "height='20'><metadata><fnwa:brushes>" +
         library + "</fnwa:brushes></metadata>" + body + "</svg>";
}

Node* find_tag(Node& n, const std::string& local) {
  if (n.is_element() && localName(n.tag) == local) return &n;
  for (Node& c : n.children)
    if (Node* f = find_tag(c, local)) return f;
  return nullptr;
}

TEST(BrushLibrary, ParsedOnceAndFollowsItsText) {
  Document doc = parse(doc_with(
      "[{&quot;name&quot;:&quot;ink&quot;,&quot;type&quot;:&quot;ink&quot;,&quot;size&quot;:1},"
      "{\"name\":\"ink\",\"type\":\"ink\",\"size\":2},{\"name\":\"chalk\",\"type\":\"bristle\"},7]",
      "<path d='M0 0 L 10 0'/>"));
  SceneRenderer r(doc.root);
  CairoSurface img = make_image_surface(10, 10);
  CairoContext cr(cairo_create(img.get()));
  CairoCanvas canvas(cr.get());
  r.render_full(&canvas, Rect{});
  BrushLibraryState& lib = r.brush_library();
  ASSERT_EQ(lib.brushes.size(), 2u);
  EXPECT_EQ(lib.brushes[0].ink.size, 1);  // the first brush of a name wins
  const auto revisions = lib.revisions;
  lib.stroke_cache[42];  // stands for a kept stroke
  r.render_full(&canvas, Rect{});
  EXPECT_EQ(lib.stroke_cache.count(42), 1u);  // unchanged library: nothing parsed or dropped

  // Edit the chalk brush only: its revision alone changes, and the rasters go.
  r.raster_cache().entries[5].scale = 1;
  Node* text = &find_tag(doc.root, "brushes")->children.front();
  text->text =
      "[{\"name\":\"ink\",\"type\":\"ink\",\"size\":1},"
      "{\"name\":\"chalk\",\"type\":\"bristle\",\"size\":9}]";
  r.render_full(&canvas, Rect{});
  EXPECT_EQ(lib.revisions[0], revisions[0]);
  EXPECT_NE(lib.revisions[1], revisions[1]);
  EXPECT_TRUE(lib.stroke_cache.empty());
  EXPECT_TRUE(r.raster_cache().entries.empty());

  // Without the library element: the built-in brushes.
  Node* meta = find_tag(doc.root, "metadata");
  meta->children.clear();
  r.render_full(&canvas, Rect{});
  EXPECT_EQ(lib.brushes.size(), brushlib::defaults().size());
}

TEST(BrushStrokes, CachedByInputs) {
  Document doc = parse(doc_with(
      "[{\"name\":\"ink\",\"type\":\"calligraphic\"},{\"name\":\"other\",\"type\":\"ink\"}]",
      "<path id='a' d='M0 0 L 10 0' data-fnwa-brush='ink'/>"
      "<path id='b' d='M0 0 L 10 0' data-fnwa-brush='missing'/>"
      "<path id='c' d='M0 0 L 10 0' data-fnwa-pressure='1, 1 0.999'/>"
      "<path id='d' d='M0 0 L 10 0' data-fnwa-pressure='0.2 0.8' "
      "data-fnwa-pressure-width=' OFF'/>"
      "<path id='e' d='M0 0 L 10 0' data-fnwa-pressure='0.2 0.8'/>"));
  BrushLibraryState lib;
  lib.sync(doc.root);
  RenderStats stats;
  Ctx ctx;
  ctx.stats = &stats;
  ctx.brushes = &lib;
  auto node = [&](const char* id) {
    const Node* svg = SceneRenderer::findSvgRoot(doc.root);
    for (const Node& c : svg->children)
      if (c.attr("id") == id) return &c;
    return static_cast<const Node*>(nullptr);
  };
  std::uint64_t nid = 1;
  for (const char* id : {"a", "b", "c", "d", "e"}) const_cast<Node*>(node(id))->nid = nid++;
  const PathData g = parse_path_d("M0 0 L 10 0");
  EXPECT_EQ(brushStrokeGeometry(ctx, *node("b"), g, 2), nullptr);
  EXPECT_EQ(brushStrokeGeometry(ctx, *node("c"), g, 2), nullptr);
  EXPECT_EQ(brushStrokeGeometry(ctx, *node("d"), g, 2), nullptr);
  const BrushStrokeEntry* e = brushStrokeGeometry(ctx, *node("e"), g, 2);
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->bounds.y0, -0.8, 1e-6);  // pressure 0.8 at the end of a 2-wide stroke
  BrushStrokeEntry* a = const_cast<BrushStrokeEntry*>(brushStrokeGeometry(ctx, *node("a"), g, 2));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->brush, &lib.brushes[0]);
  // A kept entry is handed back as it is; a marker in its paths shows whether it was rebuilt.
  auto rebuilt = [&](double w) {
    a->paths.emplace_back();
    const std::size_t n = a->paths.size();
    return brushStrokeGeometry(ctx, *node("a"), g, w)->paths.size() != n;
  };
  EXPECT_FALSE(rebuilt(2));
  EXPECT_TRUE(rebuilt(2.0000001));
  // A new revision of another brush keeps this stroke; of its own brush rebuilds it.
  lib.revisions[1] += 1;
  EXPECT_FALSE(rebuilt(2.0000001));
  lib.revisions[0] += 1;
  EXPECT_TRUE(rebuilt(2.0000001));
}

TEST(BrushStrokes, PiecesDrawInTheStrokeColour) {
  Document doc = parse(
      doc_with("[{\"name\":\"m\",\"type\":\"calligraphic\",\"size\":8}]",
               "<path d='M5 10 L 35 10' stroke='#0000ff' stroke-width='1' data-fnwa-brush='m'/>"));
  SceneRenderer r(doc.root);
  CairoSurface img = make_image_surface(40, 20);
  CairoContext cr(cairo_create(img.get()));
  CairoCanvas canvas(cr.get());
  r.render_full(&canvas, Rect{});
  cairo_surface_flush(img.get());
  const unsigned char* data = cairo_image_surface_get_data(img.get());
  const int stride = cairo_image_surface_get_stride(img.get());
  // Three pixels off the spine: inside the 8-wide nib, outside a plain 1-wide stroke.
  const auto* px = reinterpret_cast<const std::uint32_t*>(data + 13 * stride) + 20;
  EXPECT_EQ(*px, 0xFF0000FFu);
}

}  // namespace
}  // namespace svgscene
