// Appearance edits on large documents.
// - set_color on one element, the swatch harvest over the whole document included: the goal is
//   under 16 ms at 10,000 elements (one frame); 100,000 is printed to show how it grows.
// - The length pass that runs on every load, on a 100,000-element document drawn in mm, beside
//   the reader's parse time of the same text (the pass should cost a fraction of the parse).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/appearance/length_normalize.h"
#include "document/appearance/paint_colors.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace {

// Groups of ten rectangles, filled and stroked with a few dozen colours, as real artwork.
std::string make_painted_document(int elements) {
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n";
  char color[8];
  for (int i = 1; i < elements;) {
    s += "<g>";
    ++i;
    for (int k = 0; k < 9 && i < elements; ++k, ++i) {
      // 48 colours: a palette of realistic size, each colour on many elements.
      std::snprintf(color, sizeof color, "#%02X%02X%02X", (i % 6) * 51, (i / 6 % 8) * 32, 128);
      s += "<rect x=\"" + std::to_string(i % 1000) +
           "\" y=\"5\" width=\"10\" height=\"10\" fill=\"" + color + "\" stroke=\"#000000\"/>";
    }
    s += "</g>\n";
  }
  s += "</svg>\n";
  return s;
}

std::string make_mm_document(int elements) {
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
      "viewBox=\"0 0 210 297\">\n";
  for (int i = 1; i < elements;) {
    s += "<g>";
    ++i;
    for (int k = 0; k < 9 && i < elements; ++k, ++i) {
      s +=
          "<rect x=\"" + std::to_string(i % 200) + "mm\" y=\"5mm\" width=\"1.5mm\" height=\"2%\"/>";
    }
    s += "</g>\n";
  }
  s += "</svg>\n";
  return s;
}

std::vector<std::uint64_t> rect_nids(const svgscene::Scene& scene) {
  std::vector<std::uint64_t> out;
  std::vector<const svgscene::Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->kind == svgscene::ElementKind::rect) out.push_back(n->nid);
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
  return out;
}

void BM_SetColorWithHarvest(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse(make_painted_document(static_cast<int>(state.range(0)))));
  const std::vector<std::uint64_t> rects = rect_nids(scene);
  // The first harvest links everything; the measured edits then find a populated library.
  svgscene::swatch_autocreate(scene, {}, false);
  const char* colors[] = {"#FF0000", "#00FF00"};
  std::size_t at = 0, n = 0;
  for (auto _ : state) {
    svgscene::PaintResult r = svgscene::set_color(scene, {rects[at]}, svgscene::PaintTarget::fill,
                                                  colors[n & 1], {}, {}, "1");
    benchmark::DoNotOptimize(r);
    if (++at == rects.size()) at = 0;
    if ((++n & 255) == 0) scene.reset();  // keep the history from growing
  }
  state.counters["elements"] = static_cast<double>(scene.doc.stats.elements);
  state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_SetColorWithHarvest)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseMmDocument(benchmark::State& state) {
  const std::string text = make_mm_document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    svgscene::Document doc = svgscene::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseMmDocument)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LengthPass(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse(make_mm_document(static_cast<int>(state.range(0)))));
  int edits = 0;
  for (auto _ : state) {
    svgscene::Transaction tx = scene.begin("length-normalize");
    edits = svgscene::tx_normalize_lengths(tx, scene);
    state.PauseTiming();
    scene.rollback(tx);
    state.ResumeTiming();
  }
  state.counters["edits"] = edits;
}
BENCHMARK(BM_LengthPass)->Arg(100000)->Unit(benchmark::kMillisecond);

// The walk alone, without the transaction's recording of each edit.
void BM_CollectLengthEdits(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse(make_mm_document(static_cast<int>(state.range(0)))));
  std::vector<svgscene::LengthEdit> edits;
  for (auto _ : state) {
    edits.clear();
    svgscene::collect_length_edits(scene.root(), {}, edits);
    benchmark::DoNotOptimize(edits.data());
  }
  state.counters["edits"] = static_cast<double>(edits.size());
}
BENCHMARK(BM_CollectLengthEdits)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
