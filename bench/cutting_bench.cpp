// The cutting tools on a document of 10,000 elements: an eraser stroke of 200 points over 50
// curved shapes, a knife across 50 shapes and a shape-builder merge over 20 operands (goal: under
// 100 ms each), and a spray of 2,000 track points at density 20. Each step is undone between
// iterations outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "facade/model.h"

namespace {

constexpr int kElements = 10000;
constexpr int kShapes = 50;

// 50 curved shapes in a row along y = 100, the rest small rectangles far below them.
std::string document() {
  std::string out = "<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title>";
  out.reserve(static_cast<std::size_t>(kElements) * 80);
  for (int i = 0; i < kShapes; ++i) {
    const int x = 20 + i * 40;
    out += "<path data-fnwa-nid='" + std::to_string(i + 1) + "' fill='#369' d='M" +
           std::to_string(x) + " 80 C " + std::to_string(x + 30) + " 60 " + std::to_string(x + 40) +
           " 140 " + std::to_string(x + 10) + " 120 Z'/>";
  }
  for (int i = kShapes; i < kElements; ++i) {
    out += "<rect x='" + std::to_string((i % 200) * 12) + "' y='" +
           std::to_string(1000 + (i / 200) * 12) + "' width='8' height='8' fill='red'/>";
  }
  return out + "</g></svg>";
}

nlohmann::json track(int count, double x0, double x1, double y) {
  nlohmann::json out = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / (count - 1);
    out.push_back({x0 + (x1 - x0) * t, y + 8 * std::sin(t * 40)});
  }
  return out;
}

template <typename Run>
void run_undone(benchmark::State& state, Run run) {
  fenwa::FNWASkiaModel model;
  model.loadMasterSVG(document());
  for (auto _ : state) {
    const bool changed = run(model);
    state.PauseTiming();
    if (!changed) state.SkipWithError("nothing changed");
    model.undo();
    state.ResumeTiming();
  }
}

void BM_EraseStroke200Points(benchmark::State& state) {
  const nlohmann::json points = track(200, 0, 2040, 100);
  run_undone(state, [&](fenwa::FNWASkiaModel& m) { return m.masterEraseStroke(points, 6); });
}
BENCHMARK(BM_EraseStroke200Points)->Unit(benchmark::kMillisecond);

void BM_KnifeAcross50Shapes(benchmark::State& state) {
  const nlohmann::json points = track(20, 0, 2040, 100);
  run_undone(state, [&](fenwa::FNWASkiaModel& m) { return m.masterKnifeCut(points, {}); });
}
BENCHMARK(BM_KnifeAcross50Shapes)->Unit(benchmark::kMillisecond);

void BM_ShapeBuilderMerge20(benchmark::State& state) {
  std::vector<std::string> sources;
  for (int i = 1; i <= 20; ++i) sources.push_back(std::to_string(i));
  const std::string region = "M0 90 L820 90 L820 110 L0 110 Z";
  run_undone(state, [&](fenwa::FNWASkiaModel& m) {
    return !m.masterShapeBuilder(region, sources, false).empty();
  });
}
BENCHMARK(BM_ShapeBuilderMerge20)->Unit(benchmark::kMillisecond);

void BM_Spray2000Points(benchmark::State& state) {
  const nlohmann::json points = track(2000, 0, 2000, 500);
  const nlohmann::json params = {{"density", 20}, {"width", 30}, {"seed", 11}};
  run_undone(state, [&](fenwa::FNWASkiaModel& m) {
    return m.masterSprayStroke(points, std::nullopt, params).has_value();
  });
}
BENCHMARK(BM_Spray2000Points)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
