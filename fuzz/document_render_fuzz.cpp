// Whole documents from arbitrary bytes: normalised, read and drawn fitted into 64 × 64 pixels,
// once straight into a canvas and once through the parallel tiles, with the render's instance
// budget lowered so that fan-outs are cut off early. Nothing may crash, hang or allocate without
// bound; file references are switched off.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "export/export_prepare.h"
#include "render/scene_renderer.h"
#include "svg/normalize.h"

namespace {

constexpr int kSide = 64;

void draw(const svgexport::Prepared& page, bool tiled) {
  using namespace svgscene;
  const double scale = std::min(kSide / page.width, kSide / page.height);
  if (!(scale > 0) || scale > 1e6) return;
  const Mat3 base = Mat3{scale, 0, 0, scale, 0, 0}.mul(svgexport::page_matrix(page));
  SceneRenderer renderer(page.doc.root);
  renderer.image_options.allow_files = false;
  renderer.use_instance_budget = 20'000;
  CairoSurface surface = make_image_surface(kSide, kSide);
  if (tiled) {
    renderer.render_full_parallel(surface.get(), base, page.content, 2);
    return;
  }
  CairoContext cr(cairo_create(surface.get()));
  cairo_matrix_t m{base.a, base.b, base.c, base.d, base.e, base.f};
  cairo_set_matrix(cr.get(), &m);
  CairoCanvas canvas(cr.get());
  renderer.render_full(&canvas, page.content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  svgexport::Prepared page;
  if (!svgexport::prepare(svgnorm::normalize(text).text, page, nullptr)) return 0;
  draw(page, false);
  draw(page, true);
  return 0;
}
