// Gradient edits at gesture speed on 1,000 selected shapes of a 10,000-element document holding
// 1,000 gradients: the gradient panel's live preview (set_gradient_in_tx inside an open
// transaction, rolled back as the next preview frame does; goal under 16 ms) and a stop drag's
// end (set_gradient_stop_offset over the 1,000 gradients the shapes use; goal under 16 ms). The
// undo or roll-back after each iteration is outside the timing, so every iteration meets the
// same document.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "document/paint/gradient_authoring.h"
#include "document/paint/gradient_stops.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/svg_content.h"

namespace {

using namespace svgscene;

constexpr int kElements = 10000;
constexpr int kSelected = 1000;
constexpr int kGradients = 1000;

struct Fixture {
  Fixture() {
    std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs>";
    for (int i = 0; i < kGradients; ++i) {
      doc += "<linearGradient id=\"g" + std::to_string(i) +
             "\" x2=\"1\"><stop offset=\"0\" stop-color=\"#102030\"/>"
             "<stop offset=\"1\" stop-color=\"red\"/></linearGradient>";
    }
    doc += "</defs>";
    const int others = kElements - kGradients * 3 - kSelected - 12;
    for (int layer = 0; layer < 10; ++layer) {
      doc += "<g id=\"layer" + std::to_string(layer) + "\">";
      for (int i = layer * (kSelected / 10); i < (layer + 1) * (kSelected / 10); ++i) {
        doc += "<rect x=\"" + std::to_string(i % 40 * 20) + "\" y=\"" +
               std::to_string(i / 40 * 20) + "\" width=\"15\" height=\"15\" fill=\"url(#g" +
               std::to_string(i % kGradients) + ")\" style=\"opacity: 0.9\"/>";
      }
      for (int i = layer * (others / 10); i < (layer + 1) * (others / 10); ++i) {
        doc += "<circle cx=\"" + std::to_string(i % 700) + "\" cy=\"" + std::to_string(i / 700) +
               "\" r=\"3\" fill=\"#336699\"/>";
      }
      doc += "</g>";
    }
    doc += "</svg>";
    scene = std::make_unique<Scene>(parse(doc));
    // As the model facade does with its master scene: lookups by nid go through the index.
    register_indexed_scene(scene.get());
    for (const Node& layer : svg_content(scene->root())->children) {
      for (const Node& n : layer.children) {
        if (n.kind == ElementKind::rect) selected.push_back(n.nid);
      }
    }
    spec.kind = kGradientLinear;
    spec.angle = 30;
    spec.stops = {{0, "#ff0000", 1}, {0.4, "#00ff00", 0.5}, {1, "#0000ff", 1}};
  }
  std::unique_ptr<Scene> scene;
  std::vector<std::uint64_t> selected;
  GradientDefSpec spec;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_GradientPreview(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    Transaction tx = f.scene->begin("Fill Color", true);
    const SetGradientResult r =
        set_gradient_in_tx(*f.scene, tx, f.selected, PaintTarget::fill, f.spec, "svg_preview");
    if (!r.ok) state.SkipWithError("the preview painted nothing");
    state.PauseTiming();
    f.scene->rollback(tx);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GradientPreview)->Unit(benchmark::kMillisecond);

void BM_StopOffset(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    const bool changed = set_gradient_stop_offset(*f.scene, f.selected, PaintTarget::fill, 0, 0.25);
    if (!changed) state.SkipWithError("no offset changed");
    state.PauseTiming();
    if (changed) f.scene->undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StopOffset)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
