// The object commands on large documents: select-all of a layer of 100,000 unmarked children
// (stamping included), advanced selection by "fill" and "inverse" over 100,000 candidates, show
// all and unlock all over 100,000 elements (goal: under 100 ms each), and the import of a 10 MB
// SVG file beside the reader's parse of the same text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "facade/model.h"
#include "scene/reader.h"

namespace {

constexpr int kCount = 100000;

std::string layer_document(const std::string& extra) {
  std::string out = "<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title>";
  out.reserve(static_cast<std::size_t>(kCount) * 64);
  for (int i = 0; i < kCount; ++i) {
    out += "<rect x='" + std::to_string(i % 1000) + "' width='2' height='2' fill='" +
           (i % 2 ? "red" : "blue") + "'" + extra + "/>";
  }
  return out + "</g></svg>";
}

void BM_SelectAllUnmarked100k(benchmark::State& state) {
  const std::string text = layer_document("");
  std::unique_ptr<fenwa::FNWASkiaModel> model;
  for (auto _ : state) {
    state.PauseTiming();
    model = std::make_unique<fenwa::FNWASkiaModel>();
    model->loadMasterSVG(text);
    state.ResumeTiming();
    benchmark::DoNotOptimize(model->masterSelectAllNids("L"));
  }
}
BENCHMARK(BM_SelectAllUnmarked100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectAdvanced100k(benchmark::State& state, const char* criterion) {
  fenwa::FNWASkiaModel model;
  model.loadMasterSVG(layer_document(""));
  const std::vector<std::string> marks = model.masterSelectAllNids("L");
  const std::vector<std::string> current{marks.at(1)};
  for (auto _ : state) benchmark::DoNotOptimize(model.masterSelectAdvanced(criterion, current));
}
BENCHMARK_CAPTURE(BM_SelectAdvanced100k, fill, "fill")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SelectAdvanced100k, inverse, "inverse")->Unit(benchmark::kMillisecond);

void BM_ShowAll100k(benchmark::State& state) {
  fenwa::FNWASkiaModel model;
  model.loadMasterSVG(layer_document(" visibility='hidden' style='opacity:1;display:none'"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.masterShowAll());
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowAll100k)->Unit(benchmark::kMillisecond);

void BM_UnlockAll100k(benchmark::State& state) {
  fenwa::FNWASkiaModel model;
  model.loadMasterSVG(layer_document(" locked='1' pointer-events='none' data-locked='true'"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.masterUnlockAll());
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UnlockAll100k)->Unit(benchmark::kMillisecond);

// About 10 MB of artwork in one file.
std::string ten_megabyte_file() {
  std::string out = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'>";
  int i = 0;
  while (out.size() < 10 * 1000 * 1000) {
    out += "<path id='p" + std::to_string(i++) +
           "' d='M10 10 C 20 20 40 20 50 10 S 80 0 90 10 L 90 90 L 10 90 Z' fill='#336699' "
           "stroke='#000' stroke-width='2'/>";
  }
  return out + "</svg>";
}

void BM_ImportTenMegabytes(benchmark::State& state) {
  const std::string file = ten_megabyte_file();
  std::unique_ptr<fenwa::FNWASkiaModel> model;
  for (auto _ : state) {
    state.PauseTiming();
    model = std::make_unique<fenwa::FNWASkiaModel>();
    model->loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title></g></svg>");
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        model->masterImportSVGFile(file, "big.svg", std::make_pair(500.0, 500.0)));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_ImportTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReaderParseTenMegabytes(benchmark::State& state) {
  const std::string file = ten_megabyte_file();
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::parse(file));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_ReaderParseTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
