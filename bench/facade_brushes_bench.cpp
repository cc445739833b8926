// The facade's drawing tools at document scale: a 2,000-point pencil stroke with pressures into
// the 100,000-element document, plain and with an active stamped brush (goal: under 16 ms each);
// the generator object mask asked again without an edit (a cache hit: microseconds) and after an
// edit of an object holding text in a 10,000-element document (a scratch outline each time); a
// hatch applied to 100 shapes. Each edit is undone outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>

#include "bench_documents.h"
#include "facade/model.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"

namespace {

std::vector<std::pair<double, double>> stroke_points() {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < 2000; ++i)
    pts.emplace_back(100 + i * 0.4, 500 + 80 * std::sin(i * 0.01) + 3 * std::sin(i * 0.7));
  return pts;
}

void run_pencil(benchmark::State& state, bool stamped) {
  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(fenwa::bench::generated_document())) {
    state.SkipWithError("load failed");
    return;
  }
  if (stamped)
    model.setActiveBrushJSON(
        "{\"markup\":\"<path d='M0 0 L6 2 L0 4 Z' fill='#000'/>\",\"id\":\"arrow\"}");
  const auto pts = stroke_points();
  std::vector<double> times, pressures;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    times.push_back(static_cast<double>(i) * 4);
    pressures.push_back(0.3 + 0.5 * std::fabs(std::sin(static_cast<double>(i) * 0.02)));
  }
  for (auto _ : state) {
    model.master()->selection.clear();
    const auto made = model.masterPencilStroke(pts, times, pressures, 0.7, std::nullopt, 1);
    if (!made) state.SkipWithError("no stroke");
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}

void BM_PencilStroke2000Points(benchmark::State& state) { run_pencil(state, false); }
void BM_PencilStrokeStampedBrush(benchmark::State& state) { run_pencil(state, true); }

std::string text_document() {
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"><g id=\"l\">"
      << "<g id=\"target\"><rect x=\"0\" y=\"0\" width=\"200\" height=\"80\"/>"
      << "<text x=\"10\" y=\"60\" font-size=\"40\">Pattern</text></g>";
  for (int i = 0; i < 9998; ++i)
    out << "<rect x=\"" << (i % 100) * 10 << "\" y=\"" << (i / 100) * 10
        << "\" width=\"8\" height=\"8\"/>";
  out << "</g></svg>";
  return out.str();
}

fenwa::FNWASkiaModel& text_model(std::string& nid) {
  static fenwa::FNWASkiaModel* model = [] {
    auto* m = new fenwa::FNWASkiaModel;
    m->loadMasterSVG(text_document());
    return m;
  }();
  const svgscene::Node* target = svgscene::find_element_by_id(model->master()->root(), "target");
  nid = target != nullptr ? std::to_string(target->nid) : std::string();
  return *model;
}

void BM_GeneratorMaskCacheHit(benchmark::State& state) {
  std::string nid;
  fenwa::FNWASkiaModel& model = text_model(nid);
  model.masterGeneratorObjectMask(nid);
  for (auto _ : state) benchmark::DoNotOptimize(model.masterGeneratorObjectMask(nid).size());
}

void BM_GeneratorMaskAfterEditWithText(benchmark::State& state) {
  std::string nid;
  fenwa::FNWASkiaModel& model = text_model(nid);
  const std::uint64_t rect =
      svgscene::find_element_by_id(model.master()->root(), "target")->children.front().nid;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Transaction tx = model.master()->begin("Edit");
    tx.set_attr(rect, "width", std::to_string(200 + (++n % 7)));
    model.master()->commit(tx);
    state.ResumeTiming();
    benchmark::DoNotOptimize(model.masterGeneratorObjectMask(nid).size());
  }
}

void BM_ApplyHatchTo100Shapes(benchmark::State& state) {
  std::ostringstream doc;
  doc << "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"l\">";
  for (int i = 0; i < 100; ++i)
    doc << "<rect id=\"r" << i << "\" x=\"" << (i % 10) * 60 << "\" y=\"" << (i / 10) * 60
        << "\" width=\"50\" height=\"50\"/>";
  doc << "</g></svg>";
  fenwa::FNWASkiaModel model;
  model.loadMasterSVG(doc.str());
  model.masterSeedUnmarkedNids();
  std::vector<std::string> marks;
  for (int i = 0; i < 100; ++i)
    marks.push_back(svgscene::find_element_by_id(model.master()->root(), "r" + std::to_string(i))
                        ->attr("data-fnwa-nid"));
  const std::string hatch =
      "{\"markup\":\"<path d='M0 0 L10 10' stroke='#000'/>\",\"spacing\":2,\"angle\":30}";
  for (auto _ : state) {
    const auto made = model.masterApplyHatchToSelection(marks, hatch);
    if (made.size() != 100) state.SkipWithError("hatch failed");
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_PencilStroke2000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PencilStrokeStampedBrush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratorMaskCacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratorMaskAfterEditWithText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyHatchTo100Shapes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
