// The paint palettes' live previews through the model: a gradient preview on 1,000 selected shapes
// of a 10,000-element document and the preview of one swatch linked 1,000 times, each call rolling
// the last one back (goal: under 16 ms a call); and the swatch usage counts after one edit at
// 100,000 elements beside a full rebuild of the index.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "document/appearance/swatch_edits.h"
#include "facade/model.h"
#include "scene/tree_helpers.h"

namespace {

std::string document(int elements, int linked) {
  std::string body;
  body.reserve(static_cast<std::size_t>(elements) * 96);
  for (int i = 0; i < elements; ++i) {
    body += "<rect id='r" + std::to_string(i) + "' x='" + std::to_string(i % 100) + "' y='" +
            std::to_string(i / 100) + "' width='1' height='1' fill='#336699'";
    if (i < linked) body += " se:fill-swatch='s1'";
    body += "/>";
  }
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:se='http://svg-edit.googlecode.com'>"
         "<g><title>L</title>" +
         body + "</g></svg>";
}

std::unique_ptr<fenwa::FNWASkiaModel> model_of(int elements, int linked,
                                               std::vector<std::string>* marks, int wanted) {
  auto model = std::make_unique<fenwa::FNWASkiaModel>();
  model->loadMasterSVG(document(elements, linked));
  model->masterSeedUnmarkedNids();
  if (marks != nullptr) {
    const svgscene::Node& layer = model->master()->root().children[0].children[0];
    for (const svgscene::Node& c : layer.children) {
      if (static_cast<int>(marks->size()) >= wanted) break;
      if (c.tag == "rect") marks->push_back(c.attr("data-fnwa-nid"));
    }
  }
  return model;
}

void BM_GradientPreview(benchmark::State& state) {
  std::vector<std::string> marks;
  auto model = model_of(10000, 0, &marks, 1000);
  const nlohmann::json stops =
      nlohmann::json::array({{{"offset", 0}, {"color", "#ff0000"}}, {{"offset", 1}}});
  int i = 0;
  for (auto _ : state) {
    const bool ok = model->masterSetGradientPreview(marks, "fill", "linear", (i++ % 60) * 6.0,
                                                    std::nullopt, stops, {});
    benchmark::DoNotOptimize(ok);
  }
  model->masterClearGradientPreview();
}
BENCHMARK(BM_GradientPreview)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_SwatchPreview(benchmark::State& state) {
  auto model = model_of(10000, 1000, nullptr, 0);
  int i = 0;
  for (auto _ : state) {
    const std::int64_t n =
        model->masterSwatchUpdate("s1", (i++ % 2) != 0 ? "#ff0000" : "#00ff00", false);
    benchmark::DoNotOptimize(n);
  }
  model->closePreview();
}
BENCHMARK(BM_SwatchPreview)->Unit(benchmark::kMillisecond)->Iterations(60);

struct UsageDoc {
  std::unique_ptr<fenwa::FNWASkiaModel> model;
  std::uint64_t nid = 0;
};

UsageDoc& usage_doc() {
  static UsageDoc doc = [] {
    UsageDoc d;
    std::vector<std::string> marks;
    d.model = model_of(100000, 1000, &marks, 1);
    d.nid = svgscene::find_element_by_id(d.model->master()->root(), "r0")->nid;
    d.model->masterSwatchUsage();
    return d;
  }();
  return doc;
}

void BM_SwatchUsageAfterEdit(benchmark::State& state) {
  UsageDoc& d = usage_doc();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Transaction tx = d.model->master()->begin("Edit");
    tx.set_attr(d.nid, "se:fill-swatch", (i++ % 2) != 0 ? "s1" : "s2");
    d.model->master()->commit(tx);
    state.ResumeTiming();
    benchmark::DoNotOptimize(d.model->masterSwatchUsage());
  }
}
BENCHMARK(BM_SwatchUsageAfterEdit)->Unit(benchmark::kMillisecond);

void BM_SwatchUsageFullRebuild(benchmark::State& state) {
  UsageDoc& d = usage_doc();
  for (auto _ : state) {
    svgscene::SwatchUsageIndex index;
    index.rebuild(*d.model->master());
    benchmark::DoNotOptimize(index.counts().size());
  }
}
BENCHMARK(BM_SwatchUsageFullRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
