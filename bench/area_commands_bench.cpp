// Area text commands on large documents: threading 20 frames from a selection and removing the
// thread in a 10,000-element document (every link step walks the whole tree), and the imported
// point-text pass over a generated 10 MB document with 5,000 multi-line texts, printed beside
// the reader's time for the same file (budget: under 10% of it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"
#include "text/editing/point_lines.h"
#include "text/editing/text_editor.h"

namespace {

using namespace svgscene;

// A fixed-width measurer: the commands' cost lies in the tree walks, not in shaping.
double fixed_measure(const std::string& s, const AreaFont& f) {
  return static_cast<double>(s.size()) * f.size * 0.5;
}

// 20 free frames after ~10,000 rectangles.
std::string frames_document() {
  std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g>";
  for (int i = 0; i < 9980; ++i) {
    doc += "<rect x=\"" + std::to_string(i % 500) + "\" y=\"3\" width=\"4\" height=\"4\"/>";
  }
  doc += "</g>";
  for (int i = 0; i < 20; ++i) {
    doc += "<text id=\"f" + std::to_string(i) +
           "\" font-size=\"12\" data-fnwa-area=\"200,100\" data-fnwa-text=\"frame " +
           std::to_string(i) + " holds a few words of text\"/>";
  }
  return doc + "</svg>";
}

void BM_ThreadCreateSelection(benchmark::State& state) {
  const std::string markup = frames_document();
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene(parse(markup));
    std::vector<std::uint64_t> sel;
    for (int i = 0; i < 20; ++i) {
      sel.push_back(find_element_by_id(scene.root(), "f" + std::to_string(i))->nid);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(TextEditor::thread_create_selection(scene, sel, fixed_measure));
  }
}
BENCHMARK(BM_ThreadCreateSelection)->Unit(benchmark::kMillisecond);

void BM_ThreadRemove(benchmark::State& state) {
  const std::string markup = frames_document();
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene(parse(markup));
    std::vector<std::uint64_t> sel;
    for (int i = 0; i < 20; ++i) {
      sel.push_back(find_element_by_id(scene.root(), "f" + std::to_string(i))->nid);
    }
    TextEditor::thread_create_selection(scene, sel, fixed_measure);
    TextEditor editor(scene, sel[7]);
    editor.measure = fixed_measure;
    state.ResumeTiming();
    benchmark::DoNotOptimize(editor.thread_remove());
    state.PauseTiming();
    editor.end_session();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThreadRemove)->Unit(benchmark::kMillisecond);

// ~10 MB: 5,000 imported three-line texts (half uniform, half to split) among filler shapes.
std::string imported_document() {
  std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
  for (int i = 0; i < 5000; ++i) {
    const std::string x = std::to_string(i % 700);
    const std::string x2 = i % 2 ? std::to_string(i % 700 + 5) : x;
    doc += "  <text font-size=\"12\"><tspan x=\"" + x + "\" y=\"10\" fill=\"#123456\">line one " +
           "of an imported text</tspan><tspan x=\"" + x2 +
           "\" y=\"24.4\" fill=\"#123456\">line two of it</tspan><tspan x=\"" + x +
           "\" y=\"38.8\" fill=\"#123456\">and a third</tspan></text>\n";
    while (doc.size() < static_cast<std::size_t>(i + 1) * 2000) {
      doc +=
          "  <path d=\"M0,0 L10,10 L20,0 L30,10 L40,0 L50,10 Z\" fill=\"none\" "
          "stroke=\"#000\"/>\n";
    }
  }
  return doc + "</svg>\n";
}

void BM_NormalizeImportedPointLines(benchmark::State& state) {
  const std::string markup = imported_document();
  double read_s = 0;
  double pass_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto t0 = std::chrono::steady_clock::now();
    Document doc = parse(markup);
    const auto t1 = std::chrono::steady_clock::now();
    read_s += std::chrono::duration<double>(t1 - t0).count();
    state.ResumeTiming();
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(normalize_imported_point_lines(doc.root));
    pass_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t2).count();
    state.PauseTiming();
    { Document gone = std::move(doc); }
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(markup.size()) / 1e6;
  state.counters["reader_ms"] = read_s * 1000 / static_cast<double>(state.iterations());
  state.counters["pass_vs_reader_pct"] = read_s > 0 ? 100 * pass_s / read_s : 0;
}
BENCHMARK(BM_NormalizeImportedPointLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
