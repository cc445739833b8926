// Distortions, create outlines and hatch fills at dialog and document sizes:
// - distort_preview (twirl, free distort) on 1,000 paths of 40 segments, the dialog's live
//   preview (goal: under 50 ms), rolled back after each run;
// - create_outlines of 1,000 texts through the renderer's outlines, with inkscape's
//   object-to-path on the same document as the peer (skipped when inkscape is not installed);
// - a hatch of about 20,000 cells with a 5-element motif: time, and the heap it adds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "geometry/distort/distort.h"
#include "geometry/distort/hatch.h"
#include "geometry/distort/text_outlines.h"
#include "render/text_outline_pieces.h"
#include "scene/id_allocator.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// 1,000 closed paths of 40 segments (lines and cubics alternating) on a 40 x 25 grid.
std::string paths_doc() {
  std::string body;
  for (int k = 0; k < 1000; ++k) {
    const double ox = (k % 40) * 30.0, oy = (k / 40) * 30.0;
    std::string d = "M" + std::to_string(ox) + " " + std::to_string(oy);
    for (int s = 0; s < 40; ++s) {
      const double a = 2 * M_PI * (s + 1) / 40;
      const double x = ox + 12 + 10 * std::cos(a), y = oy + 12 + 10 * std::sin(a);
      if (s % 2 == 0) {
        d += " L" + std::to_string(x) + " " + std::to_string(y);
      } else {
        d += " C" + std::to_string(x - 1) + " " + std::to_string(y) + " " + std::to_string(x) +
             " " + std::to_string(y - 1) + " " + std::to_string(x) + " " + std::to_string(y);
      }
    }
    body += "<path d='" + d + " Z'/>";
  }
  return "<svg xmlns='http://www.w3.org/2000/svg'><g id='all'>" + body + "</g></svg>";
}

std::uint64_t first_group(const Scene& scene) {
  for (const Node& n : scene.root().children)
    if (n.is_element())
      for (const Node& c : n.children)
        if (c.is_element()) return c.nid;
  return 0;
}

void run_preview(benchmark::State& state, const DistortSpec& spec) {
  Scene scene(parse(paths_doc()));
  // As the model's master scene is: lookups by root (transforms) go through its index.
  register_indexed_scene(&scene);
  const std::vector<std::uint64_t> sel{first_group(scene)};
  for (auto _ : state) {
    Transaction tx = scene.begin("distort-preview", true);
    const DistortResult r = distort_preview(scene, tx, sel, spec, false);
    if (r.changed != 1000) state.SkipWithError("not every path changed");
    scene.rollback(tx);
  }
  unregister_indexed_scene(&scene);
  state.counters["paths"] = 1000;
}

void BM_PreviewTwirl(benchmark::State& state) {
  run_preview(state, DistortSpec{"twirl", {{"angle", 120}}});
}
BENCHMARK(BM_PreviewTwirl)->Unit(benchmark::kMillisecond);

void BM_PreviewFreeDistort(benchmark::State& state) {
  run_preview(state, DistortSpec{"freedistort", {{"o0", 0.1}, {"o1", 0.05}, {"o4", -0.1}}});
}
BENCHMARK(BM_PreviewFreeDistort)->Unit(benchmark::kMillisecond);

std::string texts_doc() {
  std::string body;
  for (int k = 0; k < 1000; ++k) {
    body += "<text x='" + std::to_string((k % 20) * 60) + "' y='" +
            std::to_string(20 + (k / 20) * 24) +
            "' font-family='DejaVu Sans' font-size='16'>Text " + std::to_string(k) + "</text>";
  }
  return "<svg xmlns='http://www.w3.org/2000/svg' width='1200' height='1250'><g id='all'>" + body +
         "</g></svg>";
}

double create_outlines_once(const std::string& doc, bool end_to_end) {
  Scene scene(parse(doc));
  const std::vector<std::uint64_t> sel{first_group(scene)};
  const Clock::time_point t0 = Clock::now();
  IdAllocator alloc(scene.root());
  const TextOutlineResult r = create_outlines(
      scene, sel, [&alloc] { return alloc.next(); }, text_outline_pieces);
  if (end_to_end) benchmark::DoNotOptimize(serialize(scene.root()).size());
  const double ms = ms_since(t0);
  return r.converted == 1000 ? ms : -1;
}

void BM_CreateOutlines1000(benchmark::State& state) {
  const std::string doc = texts_doc();
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(parse(doc));
    const std::vector<std::uint64_t> sel{first_group(*scene)};
    IdAllocator alloc(scene->root());
    state.ResumeTiming();
    const TextOutlineResult r = create_outlines(
        *scene, sel, [&alloc] { return alloc.next(); }, text_outline_pieces);
    state.PauseTiming();
    if (r.converted != 1000) state.SkipWithError("not every text converted");
    scene.reset();  // destroyed outside the timing
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateOutlines1000)->Unit(benchmark::kMillisecond);

void BM_Hatch20000Cells(benchmark::State& state) {
  const std::string json =
      R"({"markup":"<rect x='1' y='1' width='3' height='3'/><circle cx='7' cy='7' r='2'/><line x1='0' y1='10' x2='10' y2='0' stroke='black'/><path d='M0 5 H10'/><ellipse cx='5' cy='5' rx='1' ry='2'/>","spacing":10})";
  const std::string doc =
      "<svg xmlns='http://www.w3.org/2000/svg'><rect id='r' x='0' y='0' width='1380' "
      "height='1380'/></svg>";
  double heap_mib = 0;
  std::uint32_t cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(parse(doc));
    std::uint64_t target = 0;
    for (const Node& n : scene->root().children)
      if (n.is_element()) target = n.children.at(0).nid;
    const std::size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    const std::vector<std::uint64_t> groups = apply_hatch_json(*scene, {target}, json);
    state.PauseTiming();
    if (groups.size() != 1) state.SkipWithError("no hatch");
    heap_mib =
        (static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before)) / 1048576.0;
    cells = static_cast<std::uint32_t>(scene->find(groups.at(0))->children.size() - 1);
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = cells;
  state.counters["heap_MiB"] = heap_mib;
}
BENCHMARK(BM_Hatch20000Cells)->Unit(benchmark::kMillisecond);

void report_inkscape_peer() {
  if (std::system("command -v inkscape >/dev/null 2>&1") != 0) {
    std::printf("\ninkscape is not installed: the create-outlines peer comparison is skipped\n");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fenwa_distort";
  std::filesystem::create_directories(dir);
  const std::filesystem::path in = dir / "texts.svg";
  const std::filesystem::path out = dir / "out.svg";
  const std::string doc = texts_doc();
  std::ofstream(in) << doc;
  double peer = 1e30, base = 1e30;
  for (int i = 0; i < 2; ++i) {
    Clock::time_point t0 = Clock::now();
    const std::string cmd =
        "inkscape --actions='select-all;object-to-path' --export-plain-svg "
        "--export-filename='" +
        out.string() + "' '" + in.string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      std::printf("\ninkscape failed: create-outlines peer comparison skipped\n");
      return;
    }
    peer = std::min(peer, ms_since(t0));
    t0 = Clock::now();
    const std::string plain = "inkscape --export-plain-svg --export-filename='" + out.string() +
                              "' '" + in.string() + "' >/dev/null 2>&1";
    if (std::system(plain.c_str()) != 0) return;
    base = std::min(base, ms_since(t0));
  }
  double ours = 1e30, ours_all = 1e30;
  for (int i = 0; i < 3; ++i) {
    ours = std::min(ours, create_outlines_once(doc, false));
    const Clock::time_point t0 = Clock::now();
    const double conv = create_outlines_once(doc, true);
    if (conv < 0 || ours < 0) {
      std::printf("\ncreate outlines did not convert every text: comparison skipped\n");
      return;
    }
    ours_all = std::min(ours_all, ms_since(t0));
  }
  std::printf(
      "\ncreate outlines of 1,000 texts: ours %.1f ms (%.1f ms with parse and write), inkscape "
      "object-to-path %.1f ms (%.1f ms beyond a plain open-and-save); ratio end to end %.1f, "
      "of the conversion alone %.1f\n",
      ours, ours_all, peer, std::max(0.0, peer - base), peer / ours_all,
      std::max(1e-3, peer - base) / ours);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (std::getenv("FENWA_BENCH_NO_PEER") == nullptr) report_inkscape_peer();
  return 0;
}
