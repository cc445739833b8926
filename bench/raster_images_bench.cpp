// Placed images: the script tracer (JavaScriptCore with the vendored imagetracerjs) on a
// 1-megapixel photo beside node running the same tracer and driver on the same pixels, and a
// 100 × 100 object mosaic over a 24-megapixel image, decode included (goal: under 1 s).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <fstream>

#include "raster/image_sampling.h"
#include "raster/image_trace.h"
#include "raster/object_mosaic.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "trace_bench_common.h"

namespace {

using namespace tracebench;

const std::string kLib = std::string(FENWA_SOURCE_DIR) + "/resources/penmoor/js/lib/";
const std::string kTracer = kLib + "imagetracer.js";
const std::string kDriver = kLib + "trace_driver.js";

bool have_node() { return std::system("command -v node > /dev/null 2>&1") == 0; }

// Node's own time for the same run: the driver and tracer loaded as the host loads them, the
// pixels read from a raw file and passed as base64, only the trace itself timed.
double node_seconds(const Bitmap& b, const std::string& spec) {
  const std::string raw = "/tmp/fenwa_raster_bench.rgba";
  const std::string script = "/tmp/fenwa_raster_bench.js";
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.rgba.data()), std::streamsize(b.rgba.size()));
  std::ofstream(script) << "const fs=require('fs');\n"
                        << "const ImageTracer=require('" << kTracer << "');\n"
                        << "eval(fs.readFileSync('" << kDriver << "','utf8'));\n"
                        << "const b64=fs.readFileSync('" << raw << "').toString('base64');\n"
                        << "const t0=process.hrtime.bigint();\n"
                        << "const svg=FNWA_TRACE.run(ImageTracer," << b.width << "," << b.height
                        << ",b64,JSON.parse('" << spec << "'));\n"
                        << "const t1=process.hrtime.bigint();\n"
                        << "console.log(Number(t1-t0)/1e9, svg.length);\n";
  FILE* p = popen(("node " + script).c_str(), "r");
  if (!p) return -1;
  double s = -1;
  long len = 0;
  if (std::fscanf(p, "%lf %ld", &s, &len) != 2) s = -1;
  pclose(p);
  return s;
}

void BM_ScriptTrace1MP(benchmark::State& state) {
  const Bitmap& b = photo(1);
  const svgscene::TraceParams params;
  svgscene::TraceOutput out;
  double ours = 0;
  int runs = 0;
  for (auto _ : state) {
    ours += seconds_of([&] {
      out = svgscene::run_script_tracer(b.rgba.data(), b.width, b.height, params, kTracer, kDriver);
    });
    ++runs;
  }
  if (!out.ok) state.SkipWithError(("script trace failed: " + out.error).c_str());
  ours /= std::max(runs, 1);
  state.counters["ours_s"] = ours;
  state.counters["svg_MB"] = double(out.svg.size()) / 1e6;
  if (have_node()) {
    const double peer = node_seconds(b, svgscene::trace_spec_json(params));
    state.counters["node_s"] = peer;
    state.counters["ours_over_node"] = peer > 0 ? ours / peer : -1;
  } else {
    state.SetLabel("node not installed: peer skipped");
  }
}
BENCHMARK(BM_ScriptTrace1MP)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  std::fwrite(data, 1, length, static_cast<std::FILE*>(closure));
  return CAIRO_STATUS_SUCCESS;
}

// The 24-megapixel photo as a PNG file, written once.
const std::string& photo24_file() {
  static std::string path;
  if (!path.empty()) return path;
  const Bitmap& b = photo(24);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height);
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const std::uint8_t* p = &b.rgba[(std::size_t(y) * b.width + x) * 4];
      unsigned char* q = d + std::size_t(y) * stride + std::size_t(x) * 4;
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 255;
    }
  cairo_surface_mark_dirty(s);
  path = "/tmp/fenwa_raster_bench_24mp.png";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    cairo_surface_write_to_png_stream(s, append_png, f);
    std::fclose(f);
  }
  cairo_surface_destroy(s);
  return path;
}

void BM_Mosaic100x100Over24MP(benchmark::State& state) {
  const std::string& file = photo24_file();
  const Bitmap& b = photo(24);
  double total = 0;
  int runs = 0, tiles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::clear_image_bitmaps();  // every run decodes the image once
    svgscene::Scene scene(svgscene::parse(
        "<svg><image id=\"im\" width=\"" + std::to_string(b.width) + "\" height=\"" +
        std::to_string(b.height) + "\" href=\"" + file + "\"/></svg>"));
    const std::uint64_t im = svgscene::find_element_by_id(scene.root(), "im")->nid;
    state.ResumeTiming();
    total += seconds_of([&] {
      const svgscene::MosaicResult r =
          svgscene::make_object_mosaic(scene, {im}, {100, 100, 0, 0, false}, false, {});
      tiles = r.tile_count;
    });
    ++runs;
  }
  if (tiles != 10000) state.SkipWithError("mosaic failed");
  // The decode's share of the total.
  state.counters["decode_s"] = seconds_of([&] { svgscene::decode_image_href(file, ""); });
  state.counters["seconds"] = total / std::max(runs, 1);
  state.counters["under_1s"] = total / std::max(runs, 1) < 1.0 ? 1 : 0;
}
BENCHMARK(BM_Mosaic100x100Over24MP)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
