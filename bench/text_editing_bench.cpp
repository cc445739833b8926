// The text editing session: 1,000 keystrokes typed in one burst into a long styled one-line text
// and into a 200-line text (time per key must stay far below a 16 ms frame; the change set of
// the burst grows with every rewrite, reported per key), and reading and writing the stored
// character style runs of 10,000 graphemes in 1,000 runs (both linear in the text).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "text/editing/text_editor.h"

namespace {

using svgscene::CharStyle;
using svgscene::TextEditor;

constexpr int kKeys = 1000;

std::uint64_t text_nid(const svgscene::Scene& scene) {
  std::vector<const svgscene::Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->kind == svgscene::ElementKind::text) return n->nid;
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
  return 0;
}

// 10,000 characters on one line; every fifth stretch of 20 characters is bold.
std::string styled_line_document() {
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"0\" y=\"20\">";
  for (int run = 0; run < 500; ++run) {
    const std::string piece(20, static_cast<char>('a' + run % 26));
    if (run % 5 == 0) {
      s += "<tspan font-weight=\"700\">" + piece + "</tspan>";
    } else {
      s += piece;
    }
  }
  return s + "</text></svg>";
}

// 200 positioned lines of 50 characters.
std::string multi_line_document() {
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"0\" y=\"20\">";
  for (int line = 0; line < 200; ++line) {
    s += "<tspan x=\"0\" y=\"" + std::to_string(20 + line * 19.2) + "\">" +
         std::string(50, static_cast<char>('a' + line % 26)) + "</tspan>";
  }
  return s + "</text></svg>";
}

void type_burst(benchmark::State& state, const std::string& document) {
  double changes_per_key = 0;
  double typing_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Scene scene(svgscene::parse(document));
    TextEditor editor(scene, text_nid(scene));
    editor.anchor = editor.caret = editor.grapheme_count() / 2;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kKeys; ++k) editor.insert_text("x");
    typing_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    changes_per_key = static_cast<double>(editor.tx->set.changes.size()) / kKeys;
    editor.end_session();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  state.counters["per_key_ms"] =
      typing_seconds * 1000.0 / static_cast<double>(state.iterations() * kKeys);
  state.counters["changes_per_key"] = changes_per_key;
}

void BM_TypeIntoStyledLine(benchmark::State& state) { type_burst(state, styled_line_document()); }
void BM_TypeIntoMultiLine(benchmark::State& state) { type_burst(state, multi_line_document()); }
BENCHMARK(BM_TypeIntoStyledLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypeIntoMultiLine)->Unit(benchmark::kMillisecond)->Iterations(3);

// An area text of 10,000 graphemes (one in ten outside the Basic Multilingual Plane, so UTF-16
// offsets differ from grapheme indices) with 1,000 styled runs.
struct StoredRuns {
  StoredRuns()
      : scene(svgscene::parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><text "
                              "data-fnwa-area=\"500,500\"/></svg>")) {
    editor.emplace(scene, text_nid(scene));
    std::string text;
    for (int i = 0; i < 10000; ++i) text += i % 10 == 9 ? "\xF0\x9F\x98\x80" : "a";
    editor->text = text;
    editor->recomputeGraphemes();
    editor->char_styles.assign(10000, CharStyle());
    for (int run = 0; run < 1000; ++run) {
      for (int g = run * 10; g < run * 10 + 5; ++g) {
        editor->char_styles[g] = {{"fw", "700"}, {"fill", "#" + std::to_string(100 + run % 800)}};
      }
    }
    encoded = editor->encodeCharStyles();
    svgscene::Transaction tx = scene.begin("setup");
    tx.set_attr(editor->nid, "data-fnwa-charstyles", encoded);
    scene.commit(tx);
  }
  svgscene::Scene scene;
  std::optional<TextEditor> editor;
  std::string encoded;
};

void BM_EncodeCharStyles(benchmark::State& state) {
  StoredRuns fixture;
  for (auto _ : state) benchmark::DoNotOptimize(fixture.editor->encodeCharStyles());
  state.counters["bytes"] = static_cast<double>(fixture.encoded.size());
}

void BM_LoadCharStyles(benchmark::State& state) {
  StoredRuns fixture;
  for (auto _ : state) {
    fixture.editor->loadCharStyles();
    benchmark::DoNotOptimize(fixture.editor->char_styles.data());
  }
  state.counters["styled"] = static_cast<double>(fixture.editor->has_char_styles());
}

BENCHMARK(BM_EncodeCharStyles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCharStyles)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
