// The selection panel JSON, written after every commit and change of selection: the goal is
// well under 16 ms (one frame) for 10,000 selected elements, all painted alike (the paint folds
// never turn mixed, so every element is visited) and all painted differently, and for one
// element of a 100,000-element document. The scene is not registered for indexed lookups, as in
// the application; the single-element case is also timed with a registered scene.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/appearance/selection_panel.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace {

using namespace svgscene;

// Groups of ten paths, rectangles and texts under a layer, with strokes, opacities, dashes and
// transforms, as real artwork; `same_paint` gives them all one fill and stroke.
std::string make_document(int elements, bool same_paint) {
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\"><g id=\"L\">";
  char color[8];
  for (int i = 1; i < elements;) {
    s += "<g transform=\"translate(" + std::to_string(i % 97) + " 3)\">";
    ++i;
    for (int k = 0; k < 9 && i < elements; ++k, ++i) {
      if (same_paint) {
        std::snprintf(color, sizeof color, "#336699");
      } else {
        std::snprintf(color, sizeof color, "#%06X", (i * 2654435761u) & 0xFFFFFF);
      }
      const std::string x = std::to_string(i % 1000);
      s += k % 3 == 0 ? "<path d=\"M" + x + " 5L" + x + " 40L90 90Z\""
                      : "<rect x=\"" + x + "\" y=\"5\" width=\"10\" height=\"10\"";
      s += " id=\"e" + std::to_string(i) + "\" fill=\"" + color +
           "\" stroke=\"#000000\" stroke-width=\"2\" opacity=\"0.8\" stroke-dasharray=\"4 2\"/>";
    }
    s += "</g>";
  }
  s += "</g></svg>";
  return s;
}

std::vector<std::uint64_t> drawable_nids(const Scene& scene, std::size_t limit) {
  std::vector<std::uint64_t> out;
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty() && out.size() < limit) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->kind == ElementKind::rect || n->kind == ElementKind::path) out.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

void run(benchmark::State& state, int elements, bool same_paint, std::size_t selected,
         bool registered) {
  Scene scene(parse(make_document(elements, same_paint)));
  if (registered) register_indexed_scene(&scene);
  std::vector<std::uint64_t> nids = drawable_nids(scene, selected);
  if (selected == 1) {
    // An element deep in the document's second half.
    nids = {drawable_nids(scene, elements).at(static_cast<std::size_t>(elements) * 2 / 3)};
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = selected_panel_json(scene.root(), nids, false);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["selected"] = static_cast<double>(nids.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  if (registered) unregister_indexed_scene(&scene);
}

void BM_PanelTenThousandSamePaint(benchmark::State& state) {
  run(state, 11200, true, 10000, false);
}
void BM_PanelTenThousandDifferentPaint(benchmark::State& state) {
  run(state, 11200, false, 10000, false);
}
void BM_PanelOneOfHundredThousand(benchmark::State& state) { run(state, 100000, false, 1, false); }
void BM_PanelOneOfHundredThousandIndexed(benchmark::State& state) {
  run(state, 100000, false, 1, true);
}
void BM_PanelTenThousandSamePaintIndexed(benchmark::State& state) {
  run(state, 11200, true, 10000, true);
}

BENCHMARK(BM_PanelTenThousandSamePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelTenThousandDifferentPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelTenThousandSamePaintIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelOneOfHundredThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelOneOfHundredThousandIndexed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
