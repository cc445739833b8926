// Scene renderer speed against rsvg-convert on generated documents of 10,000 and 100,000 paths
// (fills, strokes, groups with opacity), at 1x and 4x.
//
// The executable is also the whole-process tool of the comparison:
//   render_bench --render IN.svg OUT.png [--zoom Z] [--threads N] [--tile PIXELS]
// and compares two PNG files with the tolerance of the golden tests:
//   render_bench --compare A.png B.png
// reads, renders in parallel tiles and writes a PNG, like rsvg-convert -z Z IN.svg -o OUT.png.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "canvas/cairo_owner.h"
#include "export/png_writer.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"

namespace {

using svgscene::Mat3;
using svgscene::Rect;

std::string g_self;  // path of this executable, for the whole-process runs

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

int threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// Renders a parsed document at `zoom` into a new image; null when the document has no size.
// With `times`, the walk and replay seconds are written there. With `keep`, the renderer and
// the draw list are left alive (a one-shot process need not tear them down).
svgscene::CairoSurface render_document(const svgscene::Document& doc, double zoom, int nthreads,
                                       svgscene::RenderStats* stats_out = nullptr,
                                       double* times = nullptr, int tile = 0, bool keep = false) {
  const svgscene::Node* svg = svgscene::SceneRenderer::findSvgRoot(doc.root);
  if (svg == nullptr) return nullptr;
  const double w = svg->num("width", 0), h = svg->num("height", 0);
  svgscene::CairoSurface image = svgscene::make_image_surface(
      static_cast<int>(std::ceil(w * zoom)), static_cast<int>(std::ceil(h * zoom)));
  if (!image) return nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  auto renderer = std::make_unique<svgscene::SceneRenderer>(doc.root);
  auto list = std::make_unique<svgscene::DrawList>();
  const svgscene::RenderStats stats =
      renderer->record_full(*list, Mat3{zoom, 0, 0, zoom, 0, 0}, Rect{0, 0, w, h}, nthreads);
  const auto t1 = std::chrono::steady_clock::now();
  list->replay_tiled(image.get(), nthreads, tile);
  const auto t2 = std::chrono::steady_clock::now();
  if (stats_out != nullptr) *stats_out = stats;
  if (times != nullptr) {
    times[0] = std::chrono::duration<double>(t1 - t0).count();
    times[1] = std::chrono::duration<double>(t2 - t1).count();
  }
  if (keep) {
    (void)renderer.release();
    (void)list.release();
  }
  return image;
}

int render_tool(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s --render IN.svg OUT.png [--zoom Z] [--threads N]\n", argv[0]);
    return 2;
  }
  double zoom = 1;
  int nthreads = threads();
  int tile = 0;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--zoom") == 0) zoom = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--threads") == 0) nthreads = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--tile") == 0) tile = std::atoi(argv[i + 1]);
  }
  if (!(zoom > 0) || zoom > 64) {
    std::fprintf(stderr, "zoom out of range\n");
    return 2;
  }
  std::string text;
  if (!read_file(argv[2], text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  const auto t0 = std::chrono::steady_clock::now();
  // The document and what is made from it live until the process ends.
  const svgscene::Document& doc = *new svgscene::Document(svgscene::parse(text));
  const auto t1 = std::chrono::steady_clock::now();
  double times[2] = {0, 0};
  svgscene::CairoSurface image = render_document(doc, zoom, nthreads, nullptr, times, tile, true);
  if (!image) {
    std::fprintf(stderr, "nothing to render\n");
    return 1;
  }
  const auto t2 = std::chrono::steady_clock::now();
  if (!svgscene::write_png_file(image.get(), argv[3], nthreads)) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  const auto t3 = std::chrono::steady_clock::now();
  if (std::getenv("FENWA_RENDER_TIMES") != nullptr)
    std::fprintf(stderr, "parse %.3f s, record %.3f s, replay %.3f s, png %.3f s\n",
                 std::chrono::duration<double>(t1 - t0).count(), times[0], times[1],
                 std::chrono::duration<double>(t3 - t2).count());
  return 0;
}

// Mean absolute channel difference (0..255) and share of pixels off by more than 48 in a
// channel; negative when the images cannot be compared.
void compare_png(const std::string& a, const std::string& b, double& mean, double& bad) {
  mean = bad = -1;
  svgscene::CairoSurface sa(cairo_image_surface_create_from_png(a.c_str()));
  svgscene::CairoSurface sb(cairo_image_surface_create_from_png(b.c_str()));
  if (cairo_surface_status(sa.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_status(sb.get()) != CAIRO_STATUS_SUCCESS)
    return;
  const int w = cairo_image_surface_get_width(sa.get()),
            h = cairo_image_surface_get_height(sa.get());
  if (w != cairo_image_surface_get_width(sb.get()) || h != cairo_image_surface_get_height(sb.get()))
    return;
  const unsigned char* da = cairo_image_surface_get_data(sa.get());
  const unsigned char* db = cairo_image_surface_get_data(sb.get());
  const int sta = cairo_image_surface_get_stride(sa.get()),
            stb = cairo_image_surface_get_stride(sb.get());
  double sum = 0;
  long off = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool o = false;
      for (int k = 0; k < 4; ++k) {
        const int d = std::abs(da[y * sta + x * 4 + k] - db[y * stb + x * 4 + k]);
        sum += d;
        o = o || d > 48;
      }
      off += o;
    }
  }
  mean = sum / (4.0 * w * h);
  bad = static_cast<double>(off) / (static_cast<double>(w) * h);
}

// ---- benchmark documents ----

std::string doc_path(int paths) {
  static std::map<int, std::string> made;
  auto it = made.find(paths);
  if (it != made.end()) return it->second;
  const std::string path = "/tmp/fenwa_render_bench_" + std::to_string(paths) + ".svg";
  const int groups = paths / 49 + (paths % 49 != 0);
  const std::string cmd = "/usr/bin/python3 /work/shared/bench/gen_big.py '" + path + "' " +
                          std::to_string(groups) + " 49 42 > /dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  made[paths] = path;
  return path;
}

std::map<std::string, double> g_seconds;  // label -> seconds per run

std::string label(const char* who, int paths, int zoom) {
  return std::string(who) + "/" + std::to_string(paths) + "/" + std::to_string(zoom) + "x";
}

double run_process(const std::string& cmd) {
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const auto t1 = std::chrono::steady_clock::now();
  if (rc != 0) return -1;
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_OursInProcess(benchmark::State& state) {
  const int paths = static_cast<int>(state.range(0));
  const int zoom = static_cast<int>(state.range(1));
  std::string text;
  if (!read_file(doc_path(paths), text)) {
    state.SkipWithError("no document");
    return;
  }
  double total = 0;
  int runs = 0;
  svgscene::RenderStats stats;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const svgscene::Document doc = svgscene::parse(text);
    svgscene::CairoSurface image = render_document(doc, zoom, threads(), &stats);
    benchmark::DoNotOptimize(image.get());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  state.counters["shapes"] = stats.shapes_drawn;
  state.counters["layers"] = stats.layers;
  g_seconds[label("ours-in-process", paths, zoom)] = total / std::max(runs, 1);
}

void BM_OursProcess(benchmark::State& state) {
  const int paths = static_cast<int>(state.range(0));
  const int zoom = static_cast<int>(state.range(1));
  const std::string in = doc_path(paths);
  const std::string cmd = "'" + g_self + "' --render '" + in +
                          "' /tmp/fenwa_render_bench_ours.png --zoom " + std::to_string(zoom);
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const double s = run_process(cmd);
    if (s < 0) {
      state.SkipWithError("render tool failed");
      return;
    }
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  g_seconds[label("ours", paths, zoom)] = total / std::max(runs, 1);
}

void BM_RsvgProcess(benchmark::State& state) {
  const int paths = static_cast<int>(state.range(0));
  const int zoom = static_cast<int>(state.range(1));
  const std::string in = doc_path(paths);
  const std::string cmd = "rsvg-convert -z " + std::to_string(zoom) + " '" + in +
                          "' -o /tmp/fenwa_render_bench_rsvg.png";
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const double s = run_process(cmd);
    if (s < 0) {
      state.SkipWithError("rsvg-convert failed");
      return;
    }
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  g_seconds[label("rsvg", paths, zoom)] = total / std::max(runs, 1);
}

void args(benchmark::internal::Benchmark* b) {
  for (int paths : {10000, 100000})
    for (int zoom : {1, 4}) b->Args({paths, zoom});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OursInProcess)->Apply(args)->Iterations(2);
BENCHMARK(BM_OursProcess)->Apply(args)->UseManualTime()->Iterations(2);
BENCHMARK(BM_RsvgProcess)->Apply(args)->UseManualTime()->Iterations(1);

void print_ratios() {
  std::printf("\nwhole process, rsvg-convert time / ours (goal: 5 or more), %d threads\n",
              threads());
  for (int paths : {10000, 100000}) {
    for (int zoom : {1, 4}) {
      const auto ours = g_seconds.find(label("ours", paths, zoom));
      const auto rsvg = g_seconds.find(label("rsvg", paths, zoom));
      if (ours == g_seconds.end() || rsvg == g_seconds.end() || ours->second <= 0) continue;
      std::printf("  %6d paths %dx: rsvg %.3f s, ours %.3f s, ratio %.2f\n", paths, zoom,
                  rsvg->second, ours->second, rsvg->second / ours->second);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--render") == 0) return render_tool(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) {
    double mean, bad;
    compare_png(argv[2], argv[3], mean, bad);
    std::printf("mean difference %.3f, pixels off %.4f%%\n", mean, bad * 100);
    return mean < 0 ? 1 : 0;
  }
  g_self = argv[0];
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratios();
  return 0;
}
