// Area text layout of 5,000 characters with the application's real measurer (the text engine)
// and the installed hyphenator: in a plain rectangle (budget: one 16 ms frame), in a
// circle-shaped frame with three wrap exclusions, and through a chain of three frames. Each
// reports the measurer calls per layout; the rectangle also reports whether it kept the budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "facade/area_text_measure.h"
#include "text/editing/area_hyphenator.h"
#include "text/editing/area_layout.h"

namespace {

using namespace svgscene;

constexpr double kBudgetMs = 16;

// About 5,000 characters of prose in paragraphs of ~600 characters.
std::string sample_text() {
  static const char* kWords[] = {"layout",      "frames",  "the",      "justified", "of",
                                 "paragraph",   "text",    "flows",    "around",    "a",
                                 "circle",      "through", "threaded", "columns",   "and",
                                 "hyphenation", "every",   "line",     "measures",  "words"};
  std::string text;
  std::size_t i = 0;
  while (text.size() < 5000) {
    text += kWords[(i * 7 + i / 3) % 20];
    ++i;
    text += (i % 100 == 0) ? "\n" : " ";
  }
  text.resize(5000);
  return text;
}

AreaAttrs base_attrs() {
  AreaAttrs a;
  a.font.family = "DejaVu Sans";
  a.font.size = 14;
  a.leading = 16.8;
  a.auto_leading = true;
  a.align = "jl";
  a.hyphenate = true;
  return a;
}

struct Counted {
  long calls = 0;
  AreaMeasure measure() {
    return [this](const std::string& s, const AreaFont& f) {
      ++calls;
      return canvas_area_text_measure(s, f);
    };
  }
};

void report(benchmark::State& state, const Counted& counted, std::size_t lines) {
  state.counters["measurer_calls"] =
      benchmark::Counter(static_cast<double>(counted.calls), benchmark::Counter::kAvgIterations);
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_AreaRectangle(benchmark::State& state) {
  const std::string text = sample_text();
  const AreaAttrs attrs = base_attrs();
  const AreaFrame frame{0, 0, 320, 20000};
  Counted counted;
  const AreaMeasure measure = counted.measure();
  // The first layout loads the fonts; the budget is for a document already open.
  reflow_area_text(text, frame, attrs, measure, nullptr);
  counted.calls = 0;
  std::size_t lines = 0;
  double total_ms = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    AreaReflow r = reflow_area_text(text, frame, attrs, measure, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    total_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    lines = r.tspans.size();
    benchmark::DoNotOptimize(r);
  }
  report(state, counted, lines);
  const double mean_ms =
      total_ms / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["within_16ms_budget"] = mean_ms < kBudgetMs ? 1 : 0;
}
BENCHMARK(BM_AreaRectangle)->Unit(benchmark::kMillisecond);

void BM_AreaCircleWithExclusions(benchmark::State& state) {
  const std::string text = sample_text();
  AreaAttrs attrs = base_attrs();
  const double r = 600;
  std::vector<Point> circle;
  for (int i = 0; i < 128; ++i) {
    const double a = 2 * M_PI * i / 128;
    circle.push_back({r + r * std::cos(a), r + r * std::sin(a)});
  }
  attrs.outline = {circle};
  attrs.exclusions = {{200, 250, 160, 100}, {700, 500, 180, 180}, {450, 900, 260, 80}};
  const AreaFrame frame{0, 0, 2 * r, 2 * r};
  Counted counted;
  const AreaMeasure measure = counted.measure();
  std::size_t lines = 0;
  reflow_area_text(text, frame, attrs, measure, nullptr);
  counted.calls = 0;
  bool overflow = false;
  for (auto _ : state) {
    AreaReflow out = reflow_area_text(text, frame, attrs, measure, nullptr);
    overflow = out.overflow;
    lines = out.tspans.size();
    benchmark::DoNotOptimize(out);
  }
  report(state, counted, lines);
  state.counters["overflow"] = overflow ? 1 : 0;
}
BENCHMARK(BM_AreaCircleWithExclusions)->Unit(benchmark::kMillisecond);

void BM_AreaThreeFrameChain(benchmark::State& state) {
  const std::string text = sample_text();
  const std::vector<AreaFrame> frames{{0, 0, 280, 1000}, {300, 0, 280, 1000}, {600, 0, 280, 1000}};
  const std::vector<AreaAttrs> attrs(3, base_attrs());
  Counted counted;
  const AreaMeasure measure = counted.measure();
  reflow_thread_chain(text, frames, attrs, measure, nullptr);
  counted.calls = 0;
  std::size_t lines = 0;
  bool overflow = false;
  for (auto _ : state) {
    AreaChainReflow out = reflow_thread_chain(text, frames, attrs, measure, nullptr);
    overflow = out.overflow;
    lines = 0;
    for (const AreaChainFrame& f : out.frames) lines += f.reflow.tspans.size();
    benchmark::DoNotOptimize(out);
  }
  report(state, counted, lines);
  state.counters["overflow"] = overflow ? 1 : 0;
}
BENCHMARK(BM_AreaThreeFrameChain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  install_area_hyphenator();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
