// The selection edits on a 100,000-element document with 1,000 selected: nudge, committed move
// and scale, and one move-preview step (goal: under 16 ms each); in-place duplicate of 1,000;
// copy of 10,000 elements, then paste of that fragment beside the reader's parse of the same
// text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "facade/model.h"
#include "scene/reader.h"

namespace {

constexpr int kCount = 100000;

std::string document() {
  std::string out = "<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title>";
  out.reserve(static_cast<std::size_t>(kCount) * 80);
  for (int i = 0; i < kCount; ++i) {
    out += "<rect data-fnwa-nid='" + std::to_string(i + 1) + "' x='" + std::to_string(i % 1000) +
           "' y='" + std::to_string(i / 1000) + "' width='2' height='2' fill='red'/>";
  }
  return out + "</g></svg>";
}

std::vector<std::string> marks(int count, int step) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(std::to_string(i * step + 1));
  return out;
}

fenwa::FNWASkiaModel& loaded() {
  static fenwa::FNWASkiaModel* model = [] {
    auto* m = new fenwa::FNWASkiaModel;
    m->loadMasterSVG(document());
    return m;
  }();
  return *model;
}

void BM_Nudge1000Of100k(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded();
  const std::vector<std::string> selected = marks(1000, 100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.masterNudgeSelection(selected, 1, 0));
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Nudge1000Of100k)->Unit(benchmark::kMillisecond);

void BM_Move1000Of100k(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded();
  const std::vector<std::string> selected = marks(1000, 100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.masterMoveSelection(selected, 3, 4, false, std::nullopt));
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Move1000Of100k)->Unit(benchmark::kMillisecond);

void BM_Scale1000Of100k(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded();
  const std::vector<std::string> selected = marks(1000, 100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        model.masterTransformCommit(selected, "scale", 150, 150, 0, "", 4, false, std::nullopt));
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Scale1000Of100k)->Unit(benchmark::kMillisecond);

void BM_MovePreviewStep1000Of100k(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded();
  const std::vector<std::string> selected = marks(1000, 100);
  double dx = 1;
  for (auto _ : state) benchmark::DoNotOptimize(model.masterMovePreview(selected, dx++, 2));
  model.masterTransformClearPreview();
}
BENCHMARK(BM_MovePreviewStep1000Of100k)->Unit(benchmark::kMillisecond);

void BM_DuplicateInPlace1000Of100k(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded();
  const std::vector<std::string> selected = marks(1000, 100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.masterDuplicateInPlace(selected));
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DuplicateInPlace1000Of100k)->Unit(benchmark::kMillisecond);

void BM_Copy10000(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded();
  const std::vector<std::string> selected = marks(10000, 10);
  for (auto _ : state) benchmark::DoNotOptimize(model.masterCopySelectionSVG(selected));
}
BENCHMARK(BM_Copy10000)->Unit(benchmark::kMillisecond);

void BM_Paste10000(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded();
  const std::string fragment = model.masterCopySelectionSVG(marks(10000, 10)).value_or("");
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.masterPasteSVG(fragment, std::nullopt, std::nullopt,
                                                  std::nullopt, std::nullopt, std::nullopt));
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Paste10000)->Unit(benchmark::kMillisecond);

// The peer of the paste: the reader alone on the same fragment.
void BM_ParseFragment10000(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded();
  const std::string fragment = model.masterCopySelectionSVG(marks(10000, 10)).value_or("");
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::parse(fragment));
}
BENCHMARK(BM_ParseFragment10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
