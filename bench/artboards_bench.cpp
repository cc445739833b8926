// Artboards through the model: one artboard's deliverable of the 100,000-element document, with
// the whole-document deliverable that `fenwa export --decimals 2 --minify` writes timed in the
// same run; an artboard move that carries 10,000 objects; align of 1,000 objects. Goal for the
// move and the align: under 100 ms each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "facade/model.h"
#include "svg/deliverable.h"

namespace {

std::string with_artboards(std::string doc) {
  const std::string boards =
      "<metadata><fnwa:artboards current=\"0\" xmlns:fnwa=\"http://fenwa.com/ns/editor\">"
      "<fnwa:artboard id=\"ab1\" name=\"A\" x=\"0\" y=\"0\" width=\"500\" height=\"1000\"/>"
      "<fnwa:artboard id=\"ab2\" name=\"B\" x=\"500\" y=\"0\" width=\"500\" height=\"1000\"/>"
      "</fnwa:artboards></metadata>";
  const std::size_t at = doc.find('>', doc.find("<svg")) + 1;
  doc.insert(at, boards);
  return doc;
}

fenwa::FNWASkiaModel& big_model() {
  static fenwa::FNWASkiaModel* model = [] {
    auto* m = new fenwa::FNWASkiaModel;
    m->loadMasterSVG(with_artboards(fenwa::bench::generated_document()));
    return m;
  }();
  return *model;
}

void BM_ArtboardDeliverable(benchmark::State& state) {
  fenwa::FNWASkiaModel& m = big_model();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::optional<std::string> out = m.masterArtboardDeliverableSVG(0, false, 2, true, 0);
    bytes = out ? out->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ArtboardDeliverable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What `fenwa export --decimals 2 --minify` does to a document: the save form, then the writer.
void BM_WholeDocumentDeliverable(benchmark::State& state) {
  fenwa::FNWASkiaModel& m = big_model();
  svgnorm::DeliverableOptions o;
  o.decimals = 2;
  o.minify = true;
  o.strip_editor_data = true;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::optional<std::string> saved = m.serializeMasterForSave();
    std::string out = svgnorm::deliverable_svg_text(*saved, o);
    bytes = out.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeDocumentDeliverable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::string many_rects(int count) {
  std::string body =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:fnwa=\"http://fenwa.com/ns/editor\" "
      "width=\"2000\" height=\"1000\"><metadata><fnwa:artboards current=\"0\">"
      "<fnwa:artboard id=\"ab1\" name=\"A\" x=\"0\" y=\"0\" width=\"1000\" height=\"1000\"/>"
      "</fnwa:artboards></metadata><g id=\"L\"><title>L</title>";
  for (int i = 0; i < count; ++i) {
    body += "<rect data-fnwa-nid=\"" + std::to_string(i + 1) + "\" x=\"" +
            std::to_string((i * 7) % 990) + "\" y=\"" + std::to_string((i * 13) % 990) +
            "\" width=\"" + std::to_string(1 + i % 9) + "\" height=\"5\" fill=\"#c00\"/>";
  }
  return body + "</g></svg>";
}

void BM_ArtboardMoveCarrying10k(benchmark::State& state) {
  fenwa::FNWASkiaModel m;
  m.loadMasterSVG(many_rects(10000));
  for (auto _ : state) {
    const bool moved = m.masterMoveArtboards({0}, 1000, 0);
    state.PauseTiming();
    if (!moved) state.SkipWithError("the artboard did not move");
    m.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArtboardMoveCarrying10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Align1000(benchmark::State& state) {
  fenwa::FNWASkiaModel m;
  m.loadMasterSVG(many_rects(1000));
  std::vector<std::string> marks;
  for (int i = 1; i <= 1000; ++i) marks.push_back(std::to_string(i));
  for (auto _ : state) {
    const bool moved = m.masterAlign(marks, "l", "selected");
    state.PauseTiming();
    if (!moved) state.SkipWithError("nothing moved");
    m.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Align1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
