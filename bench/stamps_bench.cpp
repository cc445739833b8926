// Stamped brushes and the spray under load: building a stroke of 100,001 stamps (time and the
// peak of heap bytes held while it runs), a 10,000-dot spray drag (every chunk, then the commit
// of the one group), and expanding 1,000 stamped strokes whose stamps show artwork through
// `use` elements (10,000 uses, each replaced by a copy of a symbol).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "geometry/freehand/brush_expand.h"
#include "geometry/freehand/brush_stroke.h"
#include "geometry/freehand/spray.h"
#include "geometry/polyline_sampler.h"
#include "scene/reader.h"
#include "scene/scene.h"

// Heap bytes held now and at most since the last reset, for the peak-memory counters.
namespace {
std::atomic<std::size_t> g_heap_now{0};
std::atomic<std::size_t> g_heap_peak{0};

void* counted_alloc(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  const std::size_t now = g_heap_now += malloc_usable_size(p);
  std::size_t peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void counted_free(void* p) {
  if (!p) return;
  g_heap_now -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

using namespace svgscene;

void BM_BrushStampBuild100k(benchmark::State& state) {
  const PolylineSampler spine({{0, 0}, {500000, 0}, {500000, 500000}});
  BrushDef def;
  def.markup = "<path d=\"M0 0C3 -4 7 -4 10 0S17 4 20 0\" fill=\"#000\" stroke=\"#000\"/>";
  def.spacing = 10;
  def.space_type = BrushSpace::fit;  // 10^6 / 10: the 100,000-gap cap, 100,001 stamps
  def.scale_jitter = 20;
  def.offset_jitter = 2;
  const BrushBBox box{0, -4, 20, 8};
  const BrushPaint paint{"#336699", ""};
  int stamps = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t base = g_heap_now.load();
    g_heap_peak.store(base);
    BrushBuild b = brush_stamp_build(
        spine, box, def, [] { return std::string("s1"); }, nullptr, nullptr, &paint);
    stamps = b.stamps;
    peak = std::max(peak, g_heap_peak.load() - base);
    benchmark::DoNotOptimize(b.group.children.data());
  }
  state.counters["stamps"] = stamps;
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BrushStampBuild100k)->Unit(benchmark::kMillisecond);

void BM_SprayDrag10k(benchmark::State& state) {
  SprayParams params;
  params.density = 12;
  params.dot_width = 1.5;
  params.dot_variance = 0.5;
  params.opacity_var = 0.4;
  params.edge_fade = 0.5;
  std::size_t dots_made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene(parse("<svg><g id=\"layer\"/></svg>"));
    const std::uint64_t layer = scene.root().children[0].children[0].nid;
    state.ResumeTiming();
    std::uint64_t rng = 12345;
    SprayRandom random = [&rng] {
      rng = rng * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<double>(rng >> 11) / 9007199254740992.0;
    };
    SprayKeys keys;
    std::vector<SprayDot> dots;
    for (int chunk = 0; dots.size() < 10000; ++chunk) {
      spray_add_chunk_ex(chunk * 3.0, 40 * std::sin(chunk * 0.01), 40, params, random, keys, dots);
    }
    const SprayResult r = spray_commit_ex(
        scene, layer, 0, dots, "#000", 0.8, SprayShape::circle,
        [] { return std::string("spray1"); }, SprayEmit::by_opacity);
    benchmark::DoNotOptimize(r.nid);
    dots_made = dots.size();
  }
  state.counters["dots"] = static_cast<double>(dots_made);
}
BENCHMARK(BM_SprayDrag10k)->Unit(benchmark::kMillisecond);

std::string expand_document() {
  std::string doc =
      "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs>"
      "<symbol id=\"leaf\" viewBox=\"0 0 10 10\"><path d=\"M0 5C3 0 7 0 10 5S3 10 0 5Z\"/>"
      "<circle cx=\"5\" cy=\"5\" r=\"1\"/></symbol></defs><g id=\"layer\">";
  for (int s = 0; s < 1000; ++s) {
    doc +=
        "<g class=\"fnwa-brush-stroke\" data-fnwa-brush-spine=\"M0 0L100 0\" "
        "data-fnwa-brush-id=\"leafy\">";
    for (int i = 0; i < 10; ++i) {
      doc += "<g transform=\"translate(" + std::to_string(i * 10) +
             ",0)\"><use xlink:href=\"#leaf\" width=\"8\" height=\"8\"/></g>";
    }
    doc += "</g>";
  }
  return doc + "</g></svg>";
}

void BM_BrushExpand1000(benchmark::State& state) {
  const std::string text = expand_document();
  int uses = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(parse(text));
    const std::uint64_t layer = scene->root().children[0].children[1].nid;
    state.ResumeTiming();
    const BrushExpandResult r = brush_expand(*scene, {layer}, "");
    uses = r.uses;
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["uses"] = uses;
}
BENCHMARK(BM_BrushExpand1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
