// Documents built from arbitrary bytes (a transform, a font size, text with shapes between its
// parts) recorded through the text lane and played back with the glyph lane into a small image
// at an arbitrary zoom: never a crash or a hang, every instance finite, slab ranges that cover
// the instances in order.
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"
#include "textlane/text_lane.h"

// cairo 1.16 loses a scaled font it fails to make for an extreme font matrix (a transform of
// 1e30 reaches it through the renderer's text drawing); the stack ends inside cairo.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libcairo.so\n";
}

namespace {

// Keeps the bytes inside an attribute value or character data.
std::string clean(std::string s) {
  for (char& c : s)
    if (c == '<' || c == '&' || c == '\'' || c == '"' || c == '\0') c = ' ';
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace svgscene;
  if (size < 3 || size > 2048) return 0;
  const double zoom = std::ldexp(1.0, static_cast<int>(data[0] % 16) - 6);
  const int font_size = data[1];
  const int max_slabs = data[2] % 8;
  const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t nl = rest.find('\n');
  const std::string transform = clean(rest.substr(0, nl == std::string::npos ? 0 : nl));
  const std::string body = clean(nl == std::string::npos ? rest : rest.substr(nl + 1));
  const std::string half = body.substr(0, body.size() / 2);
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><g transform='" + transform +
      "'><text x='2' y='20' font-family='DejaVu Sans' font-size='" + std::to_string(font_size) +
      "'>" + half + "</text><rect x='4' y='8' width='20' height='" + std::to_string(font_size) +
      "' fill='blue'/><text x='1' y='30' font-size='" + std::to_string(font_size) +
      "' text-decoration='underline'>" + body.substr(half.size()) + "</text></g></svg>";

  Document doc = parse(svg);
  SceneRenderer renderer(doc.root);
  textgpu::GlyphLane lane;
  textgpu::TextLaneRecorder recorder(&lane.atlas(), nullptr, static_cast<float>(1 / zoom),
                                     max_slabs);
  renderer.render_full(recorder.begin_recording(Rect{0, 0, 64, 64}), Rect{});
  const textgpu::TextLanePicture pic = recorder.finish();

  std::size_t covered = 0;
  for (std::size_t s = 0; s < pic.slabs.size(); ++s) {
    if (pic.slabs[s].first != covered) std::abort();
    covered += pic.slabs[s].count;
  }
  if (covered != pic.instances.size() || pic.slabs.size() != pic.slab_count) std::abort();
  for (const textgpu::Instance& in : pic.instances) {
    if (!std::isfinite(in.a) || !std::isfinite(in.d) || !std::isfinite(in.tx) ||
        !std::isfinite(in.ty) || !(in.alpha >= 0 && in.alpha <= 1))
      std::abort();
  }

  const auto set = lane.make_set(pic.instances);
  CairoSurface image = make_image_surface(64, 64);
  CairoContext cr(cairo_create(image.get()));
  cairo_scale(cr.get(), zoom, zoom);
  CairoCanvas canvas(cr.get());
  const auto m = textgpu::lane_matrix(canvas.total_matrix());
  textgpu::play_text_lane(pic.picture.get(), pic, &canvas, [&](int s) {
    const textgpu::SlabRange& r = pic.slabs[static_cast<std::size_t>(s)];
    lane.draw(set.get(), static_cast<int>(r.first), static_cast<int>(r.count), image.get(), 64, 64,
              m.data(), nullptr);
  });
  return 0;
}
