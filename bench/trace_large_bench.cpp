// Image Trace on a generated 48-megapixel photo-like bitmap, presets 1, 5 and 7 on one thread
// and on all cores. Slow (minutes) and memory-hungry: run it once by hand, apart from
// trace_bench.
#include <benchmark/benchmark.h>

#include "trace_bench_common.h"

namespace {

using namespace tracebench;

std::map<std::string, std::string> g_svg;
std::map<std::string, double> g_seconds;

void BM_TraceImageChecked48MP(benchmark::State& state) {
  const int preset_index = static_cast<int>(state.range(0));
  const int workers = static_cast<int>(state.range(1));  // 0: all cores through the C entry
  const Bitmap& b = photo(48);
  const TraceOptions o = preset(preset_index);
  Traced last;
  double total = 0;
  for (auto _ : state) {
    total += seconds_of([&] {
      if (workers == 0) {
        char* svg = trace_image_checked(b.rgba.data(), b.width, b.height, &o, nullptr);
        last.ok = svg != nullptr;
        last.svg = svg ? svg : "";
        trace_string_free(svg);
      } else {
        last = trace_with_workers(b, o, 1);
      }
    });
  }
  if (!last.ok) state.SkipWithError("trace failed");
  if (workers == 1) state.counters["anchors"] = double(last.anchors);
  state.counters["svg_MB"] = double(last.svg.size()) / 1e6;
  state.counters["peak_MiB"] = peak_mib([&] {
    if (workers == 0)
      trace_string_free(trace_image_checked(b.rgba.data(), b.width, b.height, &o, nullptr));
    else
      trace_with_workers(b, o, 1);
  });
  const std::string k = std::to_string(preset_index) + "/" + std::to_string(workers);
  g_svg[k] = std::move(last.svg);
  g_seconds[k] = total;
}

BENCHMARK(BM_TraceImageChecked48MP)
    ->ArgsProduct({{1, 5, 7}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n48 MP, one thread against all cores (%u processors online)\n",
              svgtrace::processors_online());
  for (int p : {1, 5, 7}) {
    const std::string one = std::to_string(p) + "/1", all = std::to_string(p) + "/0";
    if (!g_svg.count(one) || !g_svg.count(all)) continue;
    std::printf("  preset %d: 1 thread %.3f s, all cores %.3f s, speed-up %.2f, identical %s\n", p,
                g_seconds[one], g_seconds[all], g_seconds[one] / g_seconds[all],
                g_svg[one] == g_svg[all] ? "yes" : "NO");
  }
  return 0;
}
