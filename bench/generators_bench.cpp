// Pattern generators: filling a group of 4,000 shapes (the clip path takes them all), and each
// generator at its defaults on the palette's 600 × 400 preview (goal:
// under 30 ms), and at its most demanding legal parameters on 5000 × 5000 and on a 1 × 100000
// sliver (goal: under 1 s, markup bounded by the sink's limits). Counters: elements written and
// markup bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "generators/generator.h"
#include "generators/object_fill.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"

namespace {

using svgscene::gen::GeneratorDef;
using svgscene::gen::ParamKind;
using svgscene::gen::ParamList;

// The parameters that make a generator work hardest: the most cells, lines and samples, and the
// sparsest output (largest drop-out, smallest fill chance), so its loops run longest.
ParamList worst_params(const std::string& id) {
  if (id == "dot-lattice") return {{"cols", 80}, {"rows", 80}};
  if (id == "square-mosaic") return {{"cols", 60}, {"dropout", 0.9}};
  if (id == "warp-lines") return {{"cells", 30}, {"lines", 12}};
  if (id == "tri-mosaic") return {{"cols", 40}, {"fill", 0.01}};
  if (id == "honeycomb") return {{"radius", 4}, {"dropout", 0.9}};
  if (id == "halftone-field") return {{"cols", 120}, {"threshold", 0.9}};
  if (id == "iso-lattice") return {{"spacing", 6}, {"dropout", 0}};
  if (id == "iso-blocks") return {{"cols", 30}, {"rows", 30}, {"height", 6}, {"dropout", 0}};
  if (id == "spiral-wobble") return {{"turns", 40}, {"arms", 6}};
  if (id == "streamfield") return {{"sep", 3}, {"length", 3000}, {"stop", 0.1}};
  if (id == "vortex-field") return {{"sep", 3}, {"length", 3000}, {"vortices", 12}};
  if (id == "dash-field") return {{"dist", 4}, {"length", 0.2}};
  if (id == "contour-map") return {{"resolution", 2}, {"levels", 40}, {"detail", 5}, {"smooth", 3}};
  if (id == "scatter-blobs") return {{"dist", 6}, {"irregularity", 1}};
  if (id == "packed-circles") return {{"count", 3000}, {"min", 0.5}, {"max", 2}};
  if (id == "symmetry-tile") return {{"tile", 16}, {"strokes", 12}};
  if (id == "ring-stack") return {{"rings", 80}, {"segments", 24}, {"gap", 0}};
  // Otherwise: every count at its largest.
  ParamList out;
  const auto* entry = svgscene::gen::find_generator(id);
  if (entry == nullptr) return out;
  for (const auto& p : entry->params) {
    if (p.kind == ParamKind::Int) out.emplace_back(p.key, p.max);
  }
  return out;
}

void run(benchmark::State& state, const std::string& id, double w, double h, bool worst) {
  GeneratorDef def;
  def.generator = id;
  def.w = w;
  def.h = h;
  def.seed = 42;
  def.fill = "#336699";
  def.stroke = "#aa3300";
  if (worst) def.params = worst_params(id);
  svgscene::gen::GeneratorResult r;
  for (auto _ : state) {
    r = svgscene::gen::run_generator(def);
    benchmark::DoNotOptimize(r.svg.data());
  }
  state.counters["elements"] = r.elements;
  state.counters["bytes"] = static_cast<double>(r.svg.size());
}

// A group of 4,000 rects filled with a dot lattice: classification, collection, the clip path
// (every rect moved into it) and the commit. The scene is rebuilt outside the timing.
void BM_FillGroupOf4000(benchmark::State& state) {
  std::string doc = "<svg><defs/><g id='target'>";
  for (int i = 0; i < 4000; ++i) {
    doc += "<rect x='" + std::to_string(i % 80 * 10) + "' y='" + std::to_string(i / 80 * 10) +
           "' width='8' height='8'/>";
  }
  doc += "</g></svg>";
  GeneratorDef def;
  def.generator = "dot-lattice";
  def.w = 800;
  def.h = 500;
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Scene scene(svgscene::parse(doc));
    const std::uint64_t nid = svgscene::find_element_by_id(scene.root(), "target")->nid;
    int n = 0;
    svgscene::gen::IdSource ids = [&n] { return "g" + std::to_string(++n); };
    state.ResumeTiming();
    const auto r = svgscene::gen::generator_fill_object(scene, nid, def, "", ids, {});
    count = r.count;
    benchmark::DoNotOptimize(r.group);
  }
  state.counters["shapes"] = count;
}
BENCHMARK(BM_FillGroupOf4000)->Unit(benchmark::kMillisecond);

void register_all() {
  for (const auto& g : svgscene::gen::generator_catalogue()) {
    const std::string id = g.id;
    benchmark::RegisterBenchmark(("Preview600x400/" + id).c_str(),
                                 [id](benchmark::State& s) { run(s, id, 600, 400, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Worst5000x5000/" + id).c_str(),
                                 [id](benchmark::State& s) { run(s, id, 5000, 5000, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Worst1x100000/" + id).c_str(),
                                 [id](benchmark::State& s) { run(s, id, 1, 100000, true); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
