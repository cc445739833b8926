// The palettes' polls on a document of many objects: the layer rows (snapshot on the model's
// thread, JSON off it), an object's and a layer's thumbnail, the result SVG of one edit and an
// image-rows poll with nothing changed (the common case, which must stay cheap); image rows of
// large embedded images, symbol rows after one edit, and the layer rows of 100,000 elements.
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

// Image rows of 1,000 images with large data URIs: a poll with nothing changed must compute no
// fingerprint, a moved image fingerprints that image only, a changed href that one href. The URIs
// hold 128 KiB each (128 MiB in all), not 1 MiB: a gigabyte document would crowd the shared build
// machine; the costs per poll do not depend on the total.
struct Images {
  Images() {
    const std::string data = "data:image/png;base64," + std::string(128 * 1024, 'A');
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title>";
    for (int i = 0; i < 1000; ++i) {
      text += "<image id='i" + std::to_string(i) + "' width='4' height='4' href='" + data + "'/>";
    }
    model.loadMasterSVG(text + "</g></svg>");
    model.masterImageRowsAfterRevision(rev, &rev);
    nid = svgscene::find_element_by_id(model.master()->root(), "i500")->nid;
  }
  void commit(const std::string& name, const std::string& value) {
    svgscene::Scene& scene = *model.master();
    svgscene::Transaction tx = scene.begin("Edit");
    tx.set_attr(nid, name, value);
    scene.commit(tx);
  }
  fenwa::FNWASkiaModel model;
  std::uint64_t rev = 0;
  std::uint64_t nid = 0;
};

void BM_ImageRows1MBUnchangedPoll(benchmark::State& state) {
  Images f;
  for (auto _ : state)
    benchmark::DoNotOptimize(f.model.masterImageRowsAfterRevision(f.rev, &f.rev));
}
BENCHMARK(BM_ImageRows1MBUnchangedPoll)->Unit(benchmark::kMicrosecond);

void BM_ImageRows1MBMovedImage(benchmark::State& state) {
  Images f;
  int x = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.commit("x", std::to_string(++x));
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.model.masterImageRowsAfterRevision(f.rev, &f.rev));
  }
}
BENCHMARK(BM_ImageRows1MBMovedImage)->Unit(benchmark::kMicrosecond);

void BM_ImageRows1MBChangedHref(benchmark::State& state) {
  Images f;
  const std::string base = "data:image/png;base64," + std::string(128 * 1024 - 8, 'B');
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.commit("href", base + std::to_string(10000000 + ++n));
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.model.masterImageRowsAfterRevision(f.rev, &f.rev));
  }
}
BENCHMARK(BM_ImageRows1MBChangedHref)->Unit(benchmark::kMicrosecond);

// Symbol rows after an edit inside one of 1,000 symbols.
void BM_SymbolRowsAfterOneEdit(benchmark::State& state) {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><defs>";
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    text += "<symbol id='s" + n + "' viewBox='0 0 10 10'><title>Symbol " + n +
            "</title><rect id='r" + n + "' width='5' height='5'/></symbol>";
  }
  text += "</defs><g><title>L</title>";
  for (int i = 0; i < 1000; ++i) text += "<use href='#s" + std::to_string(i) + "'/>";
  fenwa::FNWASkiaModel model;
  model.loadMasterSVG(text + "</g></svg>");
  std::uint64_t rev = 0;
  model.masterSymbolRowsAfterRevision(rev, &rev);
  svgscene::Scene& scene = *model.master();
  const std::uint64_t nid = svgscene::find_element_by_id(scene.root(), "r500")->nid;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Transaction tx = scene.begin("Edit");
    tx.set_attr(nid, "width", std::to_string(++n));
    scene.commit(tx);
    state.ResumeTiming();
    benchmark::DoNotOptimize(model.masterSymbolRowsAfterRevision(rev, &rev));
  }
}
BENCHMARK(BM_SymbolRowsAfterOneEdit)->Unit(benchmark::kMicrosecond);

// The layer rows of 100,000 elements (4 layers of 25,000 groups of a rect and an image would be
// 150,000; here 4 layers of 12,500 groups with two members: 100,000 elements).
void BM_LayerRowsSnapshot100k(benchmark::State& state) {
  Fixture f(12500);
  for (auto _ : state) benchmark::DoNotOptimize(f.model.masterLayerObjectsSnapshot());
}
BENCHMARK(BM_LayerRowsSnapshot100k)->Unit(benchmark::kMillisecond);

void BM_LayerRowsMaterialize100k(benchmark::State& state) {
  Fixture f(12500);
  const auto snapshot = f.model.masterLayerObjectsSnapshot();
  for (auto _ : state) benchmark::DoNotOptimize(snapshot->materialize());
}
BENCHMARK(BM_LayerRowsMaterialize100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
