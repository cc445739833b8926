// The palettes' polls on a document of many objects: the layer rows (snapshot on the model's
// thread, JSON off it), an object's and a layer's thumbnail, the result SVG of one edit and an
// image-rows poll with nothing changed (the common case, which must stay cheap).
#include <benchmark/benchmark.h>

#include <string>

#include "facade/model.h"
#include "scene/tree_helpers.h"

namespace {

std::string document(int layers, int per_layer) {
  std::string out =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'>"
      "<defs><linearGradient id='lg'/></defs>";
  for (int l = 0; l < layers; ++l) {
    out += "<g><title>Layer " + std::to_string(l) + "</title>";
    for (int i = 0; i < per_layer; ++i) {
      const std::string id = std::to_string(l) + "_" + std::to_string(i);
      out += "<g id='g" + id + "'><rect id='r" + id + "' x='" + std::to_string(i % 900) +
             "' y='10' width='20' height='20' fill='url(#lg)'/><image id='i" + id +
             "' width='4' height='4' href='data:image/png;base64,AAAA'/></g>";
    }
    out += "</g>";
  }
  return out + "</svg>";
}

struct Fixture {
  explicit Fixture(int per_layer) { model.loadMasterSVG(document(4, per_layer)); }
  fenwa::FNWASkiaModel model;
};

void BM_LayerRowsSnapshot(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.model.masterLayerObjectsSnapshot());
  state.SetItemsProcessed(state.iterations() * state.range(0) * 4 * 3);
}
BENCHMARK(BM_LayerRowsSnapshot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LayerRowsMaterialize(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  const auto snapshot = f.model.masterLayerObjectsSnapshot();
  for (auto _ : state) benchmark::DoNotOptimize(snapshot->materialize());
}
BENCHMARK(BM_LayerRowsMaterialize)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ElementThumbnail(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        f.model.masterLayerThumbSVGForElementId("g2_500", nlohmann::json::object(), 0));
  }
}
BENCHMARK(BM_ElementThumbnail)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LayerThumbnail(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        f.model.masterLayerThumbSVGForLayer("Layer 1", nlohmann::json::object(), 1 << 20));
  }
}
BENCHMARK(BM_LayerThumbnail)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AIResultOfOneEdit(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  const std::uint64_t since = f.model.masterGeneration();
  svgscene::Scene& scene = *f.model.master();
  const std::uint64_t nid = svgscene::find_element_by_id(scene.root(), "r3_7")->nid;
  svgscene::Transaction tx = scene.begin("Edit");
  tx.set_attr(nid, "fill", "red");
  scene.commit(tx);
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.model.masterAIResultSVGSinceGeneration(since, {}));
  }
}
BENCHMARK(BM_AIResultOfOneEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ImageRowsUnchangedPoll(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  std::uint64_t rev = 0;
  f.model.masterImageRowsAfterRevision(rev, &rev);
  for (auto _ : state) benchmark::DoNotOptimize(f.model.masterImageRowsAfterRevision(rev, &rev));
}
BENCHMARK(BM_ImageRowsUnchangedPoll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
