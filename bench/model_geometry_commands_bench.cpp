// The model's geometry commands on large documents, beside the engine call alone in the same run:
// the model's share (resolving marks, the id source, marking results) should stay small.
// Convert to Path and Outline Stroke of 1,000 shapes in a 100,000-element document; twirl
// previews on 1,000 paths, each rolling back the last (goal: under 50 ms each); joining two
// 10,000-segment paths with pressure (goal: under 16 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "facade/model.h"
#include "facade/scene_passes.h"
#include "geometry/path_ops/convert.h"
#include "geometry/path_ops/outline_stroke.h"
#include "scene/id_allocator.h"

namespace {

// 1,000 stroked rectangles among 99,000 small paths in groups of 99.
std::string big_document() {
  std::string s = "<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title>";
  for (int i = 0; i < 1000; ++i) {
    const std::string x = std::to_string(i % 100 * 10), y = std::to_string(i / 100 * 10);
    s += "<rect class='t' x='" + x + "' y='" + y +
         "' width='8' height='6' stroke='black' stroke-width='1'/><g>";
    for (int j = 0; j < 98; ++j) s += "<path d='M0 0 L1 1'/>";
    s += "</g>";
  }
  return s + "</g></svg>";
}

struct Fixture {
  fenwa::FNWASkiaModel model;
  std::vector<std::string> marks;
  std::vector<std::uint64_t> nids;
  explicit Fixture(const std::string& svg) {
    model.loadMasterSVG(svg);
    model.masterSeedUnmarkedNids();
    const svgscene::Node& root = model.master()->root();
    std::vector<const svgscene::Node*> stack{&root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->is_element() && n->attr("class") == "t") {
        marks.push_back(n->attr("data-fnwa-nid"));
        nids.push_back(n->nid);
      }
      for (const svgscene::Node& c : n->children) stack.push_back(&c);
    }
  }
};

Fixture& big() {
  static Fixture f(big_document());
  return f;
}

template <typename Run>
void undo_loop(benchmark::State& state, Fixture& f, Run run) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(run());
    state.PauseTiming();
    f.model.undo();
    state.ResumeTiming();
  }
}

void BM_ModelConvertToPath(benchmark::State& state) {
  Fixture& f = big();
  undo_loop(state, f, [&] { return f.model.masterConvertToPath(f.marks).size(); });
}

void BM_EngineConvertToPath(benchmark::State& state) {
  Fixture& f = big();
  undo_loop(state, f, [&] {
    svgscene::IdAllocator ids(f.model.master()->root());
    return svgscene::convert_to_path(*f.model.master(), f.nids, [&ids] { return ids.next(); })
        .created.size();
  });
}

void BM_ModelOutlineStroke(benchmark::State& state) {
  Fixture& f = big();
  undo_loop(state, f, [&] { return f.model.masterOutlineStroke(f.marks).size(); });
}

void BM_EngineOutlineStroke(benchmark::State& state) {
  Fixture& f = big();
  undo_loop(state, f, [&] {
    svgscene::IdAllocator ids(f.model.master()->root());
    return svgscene::outline_stroke(*f.model.master(), f.nids, [&ids] { return ids.next(); })
        .ids.size();
  });
}

// 60 previews in a row, each rolling back the one before: one iteration is 60 previews.
void BM_ModelTwirlPreviews(benchmark::State& state) {
  std::string s = "<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title>";
  for (int i = 0; i < 1000; ++i) {
    const std::string x = std::to_string(i % 40 * 12), y = std::to_string(i / 40 * 12);
    s += "<path class='t' d='M" + x + " " + y + " L" + x + " " + y + " l10 0 l0 10 l-10 0 Z'/>";
  }
  static Fixture f(s + "</g></svg>");
  int angle = 0;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) {
      angle = angle % 360 + 1;
      benchmark::DoNotOptimize(
          f.model.masterDistortPreview(f.marks, {{"kind", "twirl"}, {"angle", angle}}, false));
    }
  }
  f.model.closePreview();
}

void BM_ModelJoinPathsWithPressure(benchmark::State& state) {
  std::string a = "M0 0", b = "M10000 0", pa, pb;
  for (int i = 1; i <= 10000; ++i) {
    a += " L" + std::to_string(i) + " " + std::to_string(i % 7);
    b += " L" + std::to_string(10000 + i) + " " + std::to_string(i % 5);
  }
  for (int i = 0; i <= 10000; ++i) {
    pa += i ? " 0.5" : "0.5";
    pb += i ? " 0.7" : "0.7";
  }
  static Fixture f(
      "<svg xmlns='http://www.w3.org/2000/svg'><g><title>L</title>"
      "<path class='t' d='" +
      a + "' data-fnwa-pressure='" + pa +
      "'/>"
      "<path class='t' d='" +
      b + "' data-fnwa-pressure='" + pb + "'/></g></svg>");
  undo_loop(state, f, [&] { return f.model.masterJoinPaths(f.marks).size(); });
}

BENCHMARK(BM_ModelConvertToPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineConvertToPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelOutlineStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOutlineStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelTwirlPreviews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelJoinPathsWithPressure)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
