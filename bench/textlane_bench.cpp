// The text lane against the renderer's cairo text path, in the same run: 100,000 glyphs of a
// text-only document drawn into a 2,500 × 3,050 image at 1x (every glyph in view) and at 8x (the
// view shows about a sixty-fourth of the page). The cairo side is the renderer's own parallel
// render (the walk, then tiles on all cores); the lane side replays the recorded picture and
// draws its one slab with the glyph lane (rows on all cores). Recording happens once, outside the
// timing, as the canvas view records a document once and replays it every frame. Also: building
// the atlas for 2,000 distinct glyphs.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"
#include "textlane/text_lane.h"

namespace {

using svgscene::Mat3;
using svgscene::Rect;

constexpr int kWidth = 2500, kHeight = 3050, kLines = 250, kPerLine = 400;

const std::string& document() {
  static const std::string doc = [] {
    const std::string sample = "Sphinx of black quartz, judge my vow! 0123456789 ";
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='2500' height='3050'>";
    std::size_t k = 0;
    for (int line = 0; line < kLines; ++line) {
      std::string t;
      while (static_cast<int>(t.size()) < kPerLine) {
        const char c = sample[k++ % sample.size()];
        t += c == ' ' ? '_' : c;  // no spaces: every character is a glyph with an outline
        if (c == '&') t += "amp;";
      }
      s += "<text x='10' y='" + std::to_string(14 + line * 12) +
           "' font-family='DejaVu Sans' font-size='10'>" + t + "</text>";
    }
    return s + "</svg>";
  }();
  return doc;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LaneVersusCairo(benchmark::State& state) {
  const double zoom = static_cast<double>(state.range(0));
  svgscene::Document doc = svgscene::parse(document());
  svgscene::SceneRenderer renderer(doc.root);
  textgpu::GlyphLane lane;
  textgpu::TextLaneRecorder recorder(&lane.atlas(), nullptr, static_cast<float>(1 / zoom), 64);
  renderer.render_full(recorder.begin_recording(Rect{0, 0, kWidth, kHeight}), Rect{});
  const textgpu::TextLanePicture pic = recorder.finish();
  const auto set = lane.make_set(pic.instances);
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // The view: zoomed about the page's top-left text.
  const Mat3 view{zoom, 0, 0, zoom, 0, 0};
  svgscene::CairoSurface image = svgscene::make_image_surface(kWidth, kHeight);
  double cairo_s = 0, lane_s = 0, lane_draw_s = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    renderer.render_full_parallel(image.get(), view, Rect{}, threads);
    const double c = seconds_since(t0);

    t0 = std::chrono::steady_clock::now();
    double draw_s = 0;
    {
      svgscene::CairoContext cr(cairo_create(image.get()));
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr.get());
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
      cairo_scale(cr.get(), zoom, zoom);
      svgscene::CairoCanvas canvas(cr.get());
      const auto m = textgpu::lane_matrix(canvas.total_matrix());
      textgpu::play_text_lane(pic.picture.get(), pic, &canvas, [&](int s) {
        const auto d0 = std::chrono::steady_clock::now();
        const textgpu::SlabRange& r = pic.slabs[static_cast<std::size_t>(s)];
        lane.draw(set.get(), static_cast<int>(r.first), static_cast<int>(r.count), image.get(),
                  kWidth, kHeight, m.data(), nullptr);
        draw_s += seconds_since(d0);
      });
    }
    const double l = seconds_since(t0);
    cairo_s += c;
    lane_s += l;
    lane_draw_s += draw_s;
    state.SetIterationTime(l);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["glyphs"] = static_cast<double>(pic.instances.size());
  state.counters["cairo_ms"] = cairo_s / n * 1e3;
  state.counters["lane_ms"] = lane_s / n * 1e3;
  state.counters["lane_draw_ms"] = lane_draw_s / n * 1e3;
  state.counters["cairo_over_lane"] = cairo_s / lane_s;
  std::printf(
      "zoom %gx: %zu glyphs pulled; cairo text path %.1f ms, lane %.1f ms (draw %.1f ms), "
      "cairo/lane %.2f\n",
      zoom, pic.instances.size(), cairo_s / n * 1e3, lane_s / n * 1e3, lane_draw_s / n * 1e3,
      cairo_s / lane_s);
}
BENCHMARK(BM_LaneVersusCairo)
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_AtlasBuild2000Glyphs(benchmark::State& state) {
  const auto tf =
      svgscene::Typeface::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0);
  if (!tf) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  std::size_t curves = 0;
  for (auto _ : state) {
    textgpu::GlyphAtlas atlas;
    for (std::uint16_t g = 1; g <= 2000; ++g) benchmark::DoNotOptimize(atlas.glyph(tf, g));
    curves = atlas.curves.size() / 3;
  }
  state.counters["glyphs_per_s"] = benchmark::Counter(
      2000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(BM_AtlasBuild2000Glyphs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
