// Typing into area text: one keystroke (insert_text, then the caret box the canvas draws) in a
// 5,000-character styled text flowing through three frames, with the application's real
// measurer, and 1,000 keystrokes in a row. Reports the time and the measurer calls per key; a
// key must stay under a 16 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "facade/area_text_measure.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"
#include "text/editing/text_editor.h"

namespace {

using namespace svgscene;

constexpr double kBudgetMs = 16;

// ~5,000 characters of prose in paragraphs of ~600, in three threaded frames.
std::string document() {
  static const char* kWords[] = {"layout", "frames", "the",     "justified", "of",
                                 "text",   "flows",  "through", "threaded",  "columns"};
  std::string text;
  for (std::size_t i = 0; text.size() < 5000; ++i) {
    text += kWords[(i * 7 + i / 3) % 10];
    text += (i % 90 == 89) ? "&#10;" : " ";
  }
  const std::string frame =
      " font-family=\"DejaVu Sans\" font-size=\"14\" data-fnwa-align=\"jl\" "
      "data-fnwa-area=\"300,900\"";
  return "<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"a\" x=\"0\" y=\"0\"" + frame +
         " data-fnwa-thread-next=\"#b\" data-fnwa-text=\"" + text +
         "\"/><text id=\"b\" x=\"320\" y=\"0\"" + frame +
         " data-fnwa-thread-next=\"#c\"/><text id=\"c\" x=\"640\" y=\"0\"" + frame + "/></svg>";
}

struct Session {
  explicit Session(long& calls) : scene(parse(document())) {
    editor.emplace(scene, find_element_by_id(scene.root(), "a")->nid);
    editor->measure = [&calls](const std::string& s, const AreaFont& f) {
      ++calls;
      return canvas_area_text_measure(s, f);
    };
    // Every tenth word bold, every seventh a second colour.
    const std::size_t n = editor->grapheme_count();
    editor->char_styles.assign(n, CharStyle());
    for (std::size_t g = 0; g < n; ++g) {
      if ((g / 40) % 10 == 0) editor->char_styles[g]["fw"] = "700";
      if ((g / 50) % 7 == 0) editor->char_styles[g]["fill"] = "#336699";
    }
    editor->set_caret(n / 2);
  }
  Scene scene;
  std::optional<TextEditor> editor;
};

void report(benchmark::State& state, double seconds, long calls, long keys) {
  const double per_key_ms = seconds * 1000.0 / static_cast<double>(keys);
  state.counters["per_key_ms"] = per_key_ms;
  state.counters["measurer_calls_per_key"] = static_cast<double>(calls) / static_cast<double>(keys);
  state.counters["within_budget"] = per_key_ms < kBudgetMs ? 1 : 0;
}

void BM_OneKeystroke(benchmark::State& state) {
  long calls = 0;
  Session s(calls);
  long key_calls = 0;
  double seconds = 0;
  long keys = 0;
  for (auto _ : state) {
    const long before = calls;
    const auto start = std::chrono::steady_clock::now();
    s.editor->insert_text("x");
    benchmark::DoNotOptimize(s.editor->area_chain_caret_rect());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    key_calls += calls - before;
    ++keys;
    state.PauseTiming();
    s.editor->delete_backward();  // keep the text as it was
    s.editor->end_session();
    state.ResumeTiming();
  }
  report(state, seconds, key_calls, keys);
}

void BM_ThousandKeystrokes(benchmark::State& state) {
  constexpr int kKeys = 1000;
  double seconds = 0;
  long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    long setup_calls = 0;
    Session s(setup_calls);
    state.ResumeTiming();
    const long before = setup_calls;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kKeys; ++k) {
      s.editor->insert_text(k % 6 == 5 ? " " : "x");
      benchmark::DoNotOptimize(s.editor->area_chain_caret_rect());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    calls += setup_calls - before;
    state.PauseTiming();
    s.editor->end_session();
    state.ResumeTiming();
  }
  report(state, seconds, calls, state.iterations() * kKeys);
}

BENCHMARK(BM_OneKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
