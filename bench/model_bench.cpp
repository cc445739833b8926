// The model's load and save of scene_roundtrip_bench's 100,000-element document, beside a bare
// parse and serialize of the same bytes in the same run; the passes should cost less than the
// parse. Then one undo and redo on the loaded document.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench_documents.h"
#include "facade/load_passes.h"
#include "facade/model.h"
#include "facade/save_passes.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace {

const std::string& document() {
  static const std::string text = fenwa::bench::generated_document();
  return text;
}

fenwa::FNWASkiaModel& loaded_model() {
  static fenwa::FNWASkiaModel* model = [] {
    auto* m = new fenwa::FNWASkiaModel;
    m->loadMasterSVG(document());
    return m;
  }();
  return *model;
}

void BM_Parse(benchmark::State& state) {
  for (auto _ : state) {
    svgscene::Document doc = svgscene::parse(document());
    benchmark::DoNotOptimize(doc.root.children.data());
  }
  state.SetLabel(std::to_string(document().size()) + " bytes");
}

void BM_Serialize(benchmark::State& state) {
  const svgscene::Document doc = svgscene::parse(document());
  for (auto _ : state) {
    std::string out = svgscene::serialize(doc);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_LoadMasterSVG(benchmark::State& state) {
  for (auto _ : state) {
    fenwa::FNWASkiaModel model;
    if (!model.loadMasterSVG(document())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(model.master());
  }
}

void BM_SerializeMasterForSave(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded_model();
  for (auto _ : state) {
    std::optional<std::string> out = model.serializeMasterForSave();
    if (!out) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(out->data());
  }
}

// The import passes alone (layer wrapping included), on a freshly parsed tree.
void BM_ImportPasses(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Document doc = svgscene::parse(document());
    state.ResumeTiming();
    fenwa::fnwa_import_passes(doc);
    state.PauseTiming();
    doc = svgscene::Document{};
    state.ResumeTiming();
  }
}

// The save passes alone, on a copy of the loaded master; 0: without path data in save form.
void BM_SavePasses(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded_model();
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Document copy = model.master()->doc;
    state.ResumeTiming();
    if (state.range(0)) {
      fenwa::fnwa_save_passes(copy.root);
    } else {
      // Every pass but the path data in save form.
      svgscene::Node& root = copy.root;
      fenwa::fnwa_strip_nid_attrs(root);
      fenwa::fnwa_text_on_path_save_pass(root);
      fenwa::fnwa_declare_namespaces(root);
      fenwa::fnwa_hide_guides_layer(root);
      fenwa::fnwa_bake_stroke_align_pass(root);
      fenwa::fnwa_gc_unused_defs_pass(root);
      fenwa::fnwa_bake_unstroked_markers(root);
    }
    state.PauseTiming();
    copy = svgscene::Document{};
    state.ResumeTiming();
  }
}

void BM_UndoRedo(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = loaded_model();
  svgscene::Scene& scene = *model.master();
  const svgscene::Node* g = svgscene::find_element_by_id(scene.root(), "g1000");
  svgscene::Transaction tx = scene.begin("Opacity");
  tx.set_attr(g->nid, "opacity", std::string("0.5"));
  scene.commit(tx);
  for (auto _ : state) {
    model.undo();
    model.redo();
  }
  if (!model.canUndo() || model.undoLabel() != "Opacity") state.SkipWithError("lost the step");
}

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMasterSVG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeMasterForSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double parse = times_["BM_Parse"];
    const double serialize = times_["BM_Serialize"];
    if (parse <= 0 || serialize <= 0) return;
    std::printf("load / parse = %.2fx; import passes / parse = %.2fx (goal < 1)\n",
                times_["BM_LoadMasterSVG"] / parse, times_["BM_ImportPasses"] / parse);
    std::printf("save / serialize = %.2fx; save passes / parse = %.2fx (goal < 1)\n",
                times_["BM_SerializeMasterForSave"] / serialize, times_["BM_SavePasses/1"] / parse);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  document();  // generated once, outside the timings
  loaded_model();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
