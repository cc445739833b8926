// Appearance commands on large documents.
// - swatch_usage after one attribute edit of a 100,000-element document: the incremental
//   refresh (goal under 1 ms) against a full rebuild of the same index.
// - adjust_colors on 10,000 selected paths sharing 100 gradients (goal under 100 ms), undone
//   after each run so every iteration recolours the same document.
// - image_filter removal on 1,000 elements of a 10,000-element document: every gathered filter
//   id walks the document, so this grows with elements times filters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/appearance/filters.h"
#include "document/appearance/recolor.h"
#include "document/appearance/swatch_edits.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace {

using namespace svgscene;

std::vector<std::uint64_t> nids_of_kind(const Scene& scene, ElementKind kind) {
  std::vector<std::uint64_t> out;
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->kind == kind) out.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

std::string linked_document(int elements) {
  std::string s = "<svg>";
  for (int i = 0; i < elements; ++i)
    s += "<rect width=\"1\" height=\"1\" fill=\"#112233\" se:fill-swatch=\"S" +
         std::to_string(i % 50) + "\"/>";
  return s + "</svg>";
}

void edit_one(Scene& scene, std::uint64_t nid, int i) {
  Transaction tx = scene.begin("edit");
  tx.set_attr(nid, "se:fill-swatch", "S" + std::to_string(i % 70));
  scene.commit(tx);
}

void BM_SwatchUsageIncremental(benchmark::State& state) {
  Scene scene(parse(linked_document(100000)));
  const auto rects = nids_of_kind(scene, ElementKind::rect);
  SwatchUsageIndex index;
  swatch_usage(index, scene);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    edit_one(scene, rects[static_cast<std::size_t>(i) * 7919 % rects.size()], i);
    ++i;
    state.ResumeTiming();
    swatch_usage(index, scene);
  }
  state.counters["mode"] = index.last_mode();
}
BENCHMARK(BM_SwatchUsageIncremental)->Unit(benchmark::kMicrosecond);

void BM_SwatchUsageRebuild(benchmark::State& state) {
  Scene scene(parse(linked_document(100000)));
  for (auto _ : state) {
    SwatchUsageIndex index;
    swatch_usage(index, scene);
    benchmark::DoNotOptimize(index.counts().size());
  }
}
BENCHMARK(BM_SwatchUsageRebuild)->Unit(benchmark::kMillisecond);

void BM_AdjustColorsSharedGradients(benchmark::State& state) {
  std::string s = "<svg><defs>";
  for (int g = 0; g < 100; ++g)
    s += "<linearGradient id=\"g" + std::to_string(g) +
         "\"><stop stop-color=\"#102030\"/><stop stop-color=\"#C0A080\"/></linearGradient>";
  s += "</defs>";
  for (int i = 0; i < 10000; ++i)
    s +=
        "<path d=\"M0 0L1 1\" fill=\"url(#g" + std::to_string(i % 100) + ")\" stroke=\"#336699\"/>";
  s += "</svg>";
  Scene scene(parse(s));
  const auto paths = nids_of_kind(scene, ElementKind::path);
  for (auto _ : state) {
    const ColorEditResult r = adjust_colors(scene, paths, {30, 10, 5}, "");
    benchmark::DoNotOptimize(r.colors);
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AdjustColorsSharedGradients)->Unit(benchmark::kMillisecond);

void BM_ImageFilterRemoval(benchmark::State& state) {
  std::string s = "<svg><defs>";
  for (int i = 0; i < 1000; ++i)
    s += "<filter id=\"fx" + std::to_string(i) + "\" data-fnwa-imgfx=\"{}\"/>";
  s += "</defs>";
  for (int i = 0; i < 10000; ++i) {
    s += "<rect width=\"1\" height=\"1\"";
    if (i < 1000) s += " filter=\"url(#fx" + std::to_string(i) + ")\"";
    s += "/>";
  }
  s += "</svg>";
  Scene scene(parse(s));
  const auto rects = nids_of_kind(scene, ElementKind::rect);
  const std::vector<std::uint64_t> sel(rects.begin(), rects.begin() + 1000);
  std::vector<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back("fx" + std::to_string(i));
  ImageFilterSpec remove;
  remove.remove = true;
  for (auto _ : state) {
    const FilterResult r = image_filter(scene, sel, remove, ids);
    benchmark::DoNotOptimize(r.ok);
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  state.counters["filter_ids"] = 1000;
  state.counters["walks_per_id"] = 1;
}
BENCHMARK(BM_ImageFilterRemoval)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
