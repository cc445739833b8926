// Image Trace speed and memory on generated photo-like bitmaps of 1 and 12 megapixels: the own
// engine with presets 1, 5 and 7 on one thread and on all cores (identical output checked),
// its black-and-white mode beside Debian's potrace on the same thresholded bitmap, and the
// second engine with the engine's defaults. trace_large_bench runs the 48-megapixel case.
#include <benchmark/benchmark.h>

#include <cstring>

#include "trace_bench_common.h"

namespace {

using namespace tracebench;

std::map<std::string, std::string> g_svg;  // "preset/mp/workers" -> SVG text
std::map<std::string, double> g_seconds;

std::string key(int preset, int mp, int workers) {
  return std::to_string(preset) + "/" + std::to_string(mp) + "/" + std::to_string(workers);
}

void BM_TraceImageChecked(benchmark::State& state) {
  const int preset_index = static_cast<int>(state.range(0));
  const int mp = static_cast<int>(state.range(1));
  const int workers = static_cast<int>(state.range(2));  // 0: all cores through the C entry
  const Bitmap& b = photo(mp);
  const TraceOptions o = preset(preset_index);
  Traced last;
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    total += seconds_of([&] {
      if (workers == 0) {
        char* error = nullptr;
        char* svg = trace_image_checked(b.rgba.data(), b.width, b.height, &o, &error);
        last.ok = svg != nullptr;
        last.svg = svg ? svg : "";
        trace_string_free(svg);
        trace_string_free(error);
      } else {
        last = trace_with_workers(b, o, static_cast<std::uint32_t>(workers));
      }
    });
    ++runs;
  }
  if (!last.ok) state.SkipWithError("trace failed");
  if (workers == 1) state.counters["anchors"] = double(last.anchors);
  state.counters["svg_MB"] = double(last.svg.size()) / 1e6;
  state.counters["peak_MiB"] = peak_mib([&] {
    if (workers == 0) {
      char* svg = trace_image_checked(b.rgba.data(), b.width, b.height, &o, nullptr);
      trace_string_free(svg);
    } else {
      trace_with_workers(b, o, static_cast<std::uint32_t>(workers));
    }
  });
  g_svg[key(preset_index, mp, workers)] = std::move(last.svg);
  g_seconds[key(preset_index, mp, workers)] = total / std::max(runs, 1);
}

void BM_BlackWhiteBesidePotrace(benchmark::State& state) {
  const int mp = static_cast<int>(state.range(0));
  const Bitmap& b = photo(mp);
  TraceOptions o;
  trace_options_init(&o);  // black and white at threshold 128
  double ours = 0, peer = 0;
  long ours_bytes = 0;
  const bool peer_present = have_potrace();
  const std::string pbm = write_pbm(b, "/tmp/fenwa_trace_bench_" + std::to_string(mp) + ".pbm");
  const std::string out = "/tmp/fenwa_trace_bench_potrace.svg";
  const std::string cmd = "potrace -s -o '" + out + "' '" + pbm + "'";
  int runs = 0;
  for (auto _ : state) {
    ours += seconds_of([&] {
      char* svg = trace_image_checked(b.rgba.data(), b.width, b.height, &o, nullptr);
      ours_bytes = svg ? long(std::strlen(svg)) : -1;
      trace_string_free(svg);
    });
    if (peer_present)
      peer += seconds_of([&] {
        if (std::system(cmd.c_str()) != 0) peer = -1e9;
      });
    ++runs;
  }
  state.counters["ours_s"] = ours / runs;
  state.counters["ours_KB"] = double(ours_bytes) / 1e3;
  if (peer_present && peer > 0) {
    state.counters["potrace_s"] = peer / runs;
    state.counters["potrace_KB"] = double(file_size(out)) / 1e3;
    state.counters["potrace_over_ours"] = peer / ours;
  } else {
    state.SetLabel("potrace not installed: peer skipped");
  }
}

void BM_ClusterTraceDefaults(benchmark::State& state) {
  const int mp = static_cast<int>(state.range(0));
  const Bitmap& b = photo(mp);
  const ClusterTraceOptions o{0, 0, 0, 4, 6, 16, 60, 4.0, 10, 45, 8};
  std::size_t bytes = 0;
  for (auto _ : state) {
    char* svg = trace_to_svg_text(b.rgba.data(), b.width, b.height, &o);
    bytes = svg ? std::strlen(svg) : 0;
    trace_string_free(svg);
  }
  state.counters["svg_MB"] = double(bytes) / 1e6;
  state.counters["peak_MiB"] = peak_mib([&] {
    char* svg = trace_to_svg_text(b.rgba.data(), b.width, b.height, &o);
    trace_string_free(svg);
  });
}

void trace_args(benchmark::internal::Benchmark* bm) {
  for (int mp : {1, 12})
    for (int preset : {1, 5, 7})
      for (int workers : {1, 0}) bm->Args({preset, mp, workers});
}

BENCHMARK(BM_TraceImageChecked)
    ->Apply(trace_args)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlackWhiteBesidePotrace)
    ->Arg(1)
    ->Arg(12)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ClusterTraceDefaults)
    ->Arg(12)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void print_summary() {
  std::printf("\none thread against all cores (%u processors online)\n",
              svgtrace::processors_online());
  for (int mp : {1, 12}) {
    for (int p : {1, 5, 7}) {
      auto one = g_svg.find(key(p, mp, 1)), all = g_svg.find(key(p, mp, 0));
      if (one == g_svg.end() || all == g_svg.end()) continue;
      std::printf(
          "  preset %d, %2d MP: 1 thread %.3f s, all cores %.3f s, speed-up %.2f, identical %s\n",
          p, mp, g_seconds[key(p, mp, 1)], g_seconds[key(p, mp, 0)],
          g_seconds[key(p, mp, 1)] / g_seconds[key(p, mp, 0)],
          one->second == all->second ? "yes" : "NO");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
