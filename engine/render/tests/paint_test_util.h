// Helpers of the paint, clip, mask, marker, filter-layer and bounds tests: documents, renders,
// lookups, and a render context for calling the drawing pieces directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/tests/render_test_util.h"
#include "render/render_context.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"

namespace svgscene::paint_test {

inline std::string svg(const std::string& body, int size = 100) {
  const std::string s = std::to_string(size);
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
         "width='" +
         s + "' height='" + s + "'>" + body + "</svg>";
}

struct Rendered {
  RenderStats stats;
  CairoSurface image;
  std::uint32_t at(int x, int y) const { return testing_util::pixel(image.get(), x, y); }
};

// Renders through a cairo canvas (a draw list replayed at once), or in `threads` tiles.
inline Rendered render(const std::string& text, int size = 100, int threads = 0, double scale = 1,
                       std::int64_t budget = 0) {
  const Document doc = parse(text);
  Rendered r;
  r.image = make_image_surface(size, size);
  SceneRenderer renderer(doc.root);
  if (budget > 0) renderer.use_instance_budget = budget;
  const Rect all{0, 0, size / scale, size / scale};
  if (threads > 0) {
    r.stats =
        renderer.render_full_parallel(r.image.get(), Mat3{scale, 0, 0, scale, 0, 0}, all, threads);
  } else {
    CairoContext cr(cairo_create(r.image.get()));
    cairo_scale(cr.get(), scale, scale);
    CairoCanvas canvas(cr.get());
    r.stats = renderer.render_full(&canvas, all);
  }
  return r;
}

inline const Node* find_id(const Node& n, const std::string& id) {
  if (n.is_element() && n.attr("id") == id) return &n;
  for (const Node& c : n.children)
    if (const Node* f = find_id(c, id)) return f;
  return nullptr;
}

inline void index_ids(const Node& n, IdMap& out) {
  if (n.is_element()) {
    const std::string id = n.attr("id");
    if (!id.empty()) out.emplace(id, &n);
  }
  for (const Node& c : n.children) index_ids(c, out);
}

// A parsed document with a context over an image canvas, for calling pieces directly.
struct Fixture {
  Document doc;
  IdMap ids;
  RenderStats stats;
  CairoSurface image;
  CairoContext cr;
  std::unique_ptr<CairoCanvas> canvas;
  Ctx ctx;

  explicit Fixture(const std::string& text, int size = 100) : doc(parse(text)) {
    index_ids(doc.root, ids);
    image = make_image_surface(size, size);
    cr.reset(cairo_create(image.get()));
    canvas = std::make_unique<CairoCanvas>(cr.get());
    ctx.canvas = canvas.get();
    ctx.stats = &stats;
    ctx.id_map = &ids;
    ctx.viewport_width = size;
    ctx.viewport_height = size;
    ctx.root = &doc.root;
    ctx.use_budget = 1'000'000;
  }
  const Node& node(const std::string& id) const { return *find_id(doc.root, id); }
};

}  // namespace svgscene::paint_test
