#include <gtest/gtest.h>

#include <atomic>

#include "canvas/tests/render_test_util.h"
#include "render/brush_stroke_cache.h"
#include "render/brush_sync.h"
#include "render/render_cache.h"
#include "render/render_context.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

std::string doc_with(const std::string& library, const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:fnwa='urn:fnwa'>"
         "<metadata><fnwa:brushes>" +
         library + "</fnwa:brushes></metadata>" + body + "</svg>";
}

Node* find_tag(Node& n, const std::string& local) {
  if (n.is_element() && localName(n.tag) == local) return &n;
  for (Node& c : n.children)
    if (Node* f = find_tag(c, local)) return f;
  return nullptr;
}

// A provider that makes one square piece per stroke and counts its builds.
struct Provider {
  std::atomic<int> builds{0};
  Provider() {
    auto piece = [this](const PathData& p, double w) {
      ++builds;
      render_brush::Piece piece;
      const Rect b = p.bbox();
      piece.path =
          parse_path_d("M " + std::to_string(b.x0) + " " + std::to_string(b.y0 - w) + " H " +
                       std::to_string(b.x1) + " V " + std::to_string(b.y1 + w) + " Z");
      return std::vector<render_brush::Piece>{piece};
    };
    render_brush::set_stroke_geometry_provider(
        [piece](const render_brush::Brush&, const PathData& p, double w,
                const std::vector<double>*) { return piece(p, w); },
        [piece](const PathData& p, double w, const std::vector<double>&) { return piece(p, w); });
  }
  ~Provider() { render_brush::set_stroke_geometry_provider(nullptr, nullptr); }
};

TEST(BrushLibrary, ParsedOnceAndFollowsItsText) {
  Document doc =
      parse(doc_with("[{&quot;name&quot;:&quot;ink&quot;,&quot;w&quot;:1},{\"name\":\"ink\",\"w\":"
                     "2},{\"name\":\"chalk\"},7]",
                     "<path d='M0 0 L 10 0'/>"));
  SceneRenderer r(doc.root);
  CairoSurface img = make_image_surface(10, 10);
  CairoContext cr(cairo_create(img.get()));
  CairoCanvas canvas(cr.get());
  r.render_full(&canvas, Rect{});
  BrushLibraryState& lib = r.brush_library();
  ASSERT_EQ(lib.brushes.size(), 3u);
  EXPECT_EQ(lib.name_index.at("ink"), 0u);  // the first brush of a name wins
  const auto revisions = lib.revisions;
  lib.stroke_cache[42];  // stands for a kept stroke
  r.render_full(&canvas, Rect{});
  EXPECT_EQ(lib.stroke_cache.count(42), 1u);  // unchanged library: nothing parsed or dropped

  // Edit the chalk brush only: its revision alone changes, and the rasters go.
  r.raster_cache().entries[5].scale = 1;
  Node* text = &find_tag(doc.root, "brushes")->children.front();
  text->text =
      "[{\"name\":\"ink\",\"w\":1},{\"name\":\"ink\",\"w\":2},{\"name\":\"chalk\",\"w\":9}]";
  r.render_full(&canvas, Rect{});
  EXPECT_EQ(lib.revisions[0], revisions[0]);
  EXPECT_NE(lib.revisions[2], revisions[2]);
  EXPECT_TRUE(lib.stroke_cache.empty());
  EXPECT_TRUE(r.raster_cache().entries.empty());

  // Without the library element: no brushes.
  Node* meta = find_tag(doc.root, "metadata");
  meta->children.clear();
  r.render_full(&canvas, Rect{});
  EXPECT_TRUE(lib.brushes.empty());
}

TEST(BrushStrokes, CachedByInputs) {
  Provider provider;
  Document doc = parse(doc_with("[{\"name\":\"ink\"},{\"name\":\"other\"}]",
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
  EXPECT_DOUBLE_EQ(e->bounds.y0, -2);
  const BrushStrokeEntry* a = brushStrokeGeometry(ctx, *node("a"), g, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(provider.builds.load(), 2);
  EXPECT_EQ(brushStrokeGeometry(ctx, *node("a"), g, 2), a);
  EXPECT_EQ(provider.builds.load(), 2);
  brushStrokeGeometry(ctx, *node("a"), g, 2.0000001);
  EXPECT_EQ(provider.builds.load(), 3);
  // A new revision of another brush keeps this stroke; of its own brush rebuilds it.
  lib.revisions[1] += 1;
  brushStrokeGeometry(ctx, *node("a"), g, 2.0000001);
  EXPECT_EQ(provider.builds.load(), 3);
  lib.revisions[0] += 1;
  brushStrokeGeometry(ctx, *node("a"), g, 2.0000001);
  EXPECT_EQ(provider.builds.load(), 4);
}

}  // namespace
}  // namespace svgscene
