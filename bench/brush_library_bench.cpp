// The brush library: reading a stored library of 200 brushes; width_value_for, which runs on
// every drag event of the width tool (goal: under 0.1 ms a call); and brush_expand_document over
// 1,000 brushed paths, whose deliverable rsvg-convert then draws, against our render of the
// source document in the same run. The ratios print at the end.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "geometry/brushes/brush_json.h"
#include "geometry/brushes/expand.h"
#include "geometry/brushes/library.h"
#include "geometry/brushes/width.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

std::string svg_with_library(const std::vector<brushlib::Brush>& lib, const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:fnwa='" +
         std::string("http://fenwa.com/ns/editor") +
         "' width='1000' height='1000'><metadata><fnwa:brushes>" +
         escape_text(brushlib::library_to_json(lib)) + "</fnwa:brushes></metadata>" + body +
         "</svg>";
}

void BM_library_200(benchmark::State& state) {
  std::vector<brushlib::Brush> lib;
  for (int i = 0; lib.size() < 200; ++i)
    for (const brushlib::Brush& b : brushlib::defaults()) {
      if (lib.size() == 200) break;
      brushlib::Brush c = b;
      c.name += " " + std::to_string(i);
      lib.push_back(std::move(c));
    }
  const Document doc = parse(svg_with_library(lib, ""));
  for (auto _ : state) {
    auto out = brushlib::library(doc.root);
    if (out.size() != 200) state.SkipWithError("library lost brushes");
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_library_200)->Unit(benchmark::kMillisecond);

double g_width_ms = 0;

void BM_width_value_for(benchmark::State& state) {
  // A calligraphic pressure-sized brush at an angle: the costliest width model.
  brushlib::Brush b = brushlib::make_brush("c", brushlib::Kind::calligraphic);
  b.calligraphic.angle = 30;
  b.calligraphic.roundness = 40;
  b.calligraphic.size_dynamics = {brushlib::Method::pressure, 1, 8};
  std::string d = "M0 0";
  for (int i = 1; i < 200; ++i) d += " L" + std::to_string(i * 5) + " " + std::to_string(i % 7);
  const Document doc = parse(svg_with_library(
      {b}, "<path d='" + d + "' stroke='black' stroke-width='2' data-fnwa-brush='c'/>"));
  const Node* path = nullptr;
  for (const Node& c : doc.root.children[0].children)
    if (c.is_element() && c.tag == "path") path = &c;
  const brushlib::WidthProfile profile =
      brushlib::width_profile(doc.root, *path, brushlib::library(doc.root), nullptr);
  if (profile.mode != brushlib::WidthMode::calligraphic) state.SkipWithError("no profile");
  std::size_t anchor = 0;
  double sum = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sum += brushlib::width_value_for(profile, anchor, 3.3, 0.5);
    anchor = (anchor + 1) % profile.anchors.size();
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(sum);
  g_width_ms =
      s * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["ms_per_call"] = g_width_ms;
}
BENCHMARK(BM_width_value_for)->Unit(benchmark::kMicrosecond);

// 1,000 brushed paths of the built-in brushes, 8 anchors each.
const std::string& brushed_source() {
  static const std::string text = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> c(20, 980);
    const char* brushes[] = {"Marker", "Ink Pen", "Taper", "Fan", "Brush Pen", "Beads"};
    std::string body;
    for (int i = 0; i < 1000; ++i) {
      std::string d = "M" + std::to_string(c(rng)) + " " + std::to_string(c(rng));
      for (int k = 0; k < 7; ++k) d += " L" + std::to_string(c(rng)) + " " + std::to_string(c(rng));
      body += "<path id='p" + std::to_string(i) + "' d='" + d +
              "' fill='none' stroke='#336699' stroke-width='1' data-fnwa-brush='" + brushes[i % 6] +
              "'/>";
    }
    return "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>" + body + "</svg>";
  }();
  return text;
}

double g_expand_s = 0, g_rsvg_s = 0, g_render_s = 0;

void BM_brush_expand_document(benchmark::State& state) {
  double total = 0;
  std::size_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = parse(brushed_source());
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    count = brushlib::brush_expand_document(doc.root);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(doc);
  }
  if (count != 1000) state.SkipWithError("not every path expanded");
  g_expand_s = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_brush_expand_document)->Unit(benchmark::kMillisecond)->Iterations(3);

std::filesystem::path deliverable_file() {
  static const std::filesystem::path path = [] {
    Document doc = parse(brushed_source());
    brushlib::brush_expand_document(doc.root);
    const auto p = std::filesystem::temp_directory_path() / "fenwa_brush_deliverable.svg";
    std::ofstream(p) << serialize(doc.root);
    return p;
  }();
  return path;
}

void BM_rsvg_deliverable(benchmark::State& state) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("rsvg-convert not installed");
    return;
  }
  const auto in = deliverable_file();
  const std::string cmd = "rsvg-convert -f png '" + in.string() + "' -o '" +
                          (in.parent_path() / "fenwa_brush_deliverable.png").string() +
                          "' 2>/dev/null";
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("rsvg-convert failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  g_rsvg_s = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_rsvg_deliverable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_render_source(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = parse(brushed_source());
    CairoSurface image = make_image_surface(1000, 1000);
    CairoContext cr(cairo_create(image.get()));
    CairoCanvas canvas(cr.get());
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    SceneRenderer renderer(doc.root);
    renderer.render_full(&canvas, Rect{});
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  g_render_s = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_render_source)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("width_value_for: %.5f ms a call (goal under 0.1 ms)\n", g_width_ms);
  if (g_render_s > 0 && g_rsvg_s > 0)
    std::printf(
        "expand %.1f ms; rsvg-convert of the deliverable %.1f ms; our render of the "
        "source %.1f ms; rsvg/ours %.2f\n",
        g_expand_s * 1000, g_rsvg_s * 1000, g_render_s * 1000, g_rsvg_s / g_render_s);
  benchmark::Shutdown();
  return 0;
}
