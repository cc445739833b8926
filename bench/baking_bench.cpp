// Transform baking at gesture speed over a 10,000-element document holding 500 userSpaceOnUse
// gradients, with 1,000 selected paths of 100 commands each: a nudge (bake_translate of each
// selected path, then follow_move_paint_servers; goal under 16 ms) and a scale step (bake_scale,
// scale_strokes_on_baked, transform_pattern_tiles_on_baked; goal under 50 ms). Each iteration's
// transaction is rolled back outside the timing, so every iteration meets the same document.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/baking/d_rewrite.h"
#include "geometry/baking/paint_follow.h"
#include "geometry/baking/transform_bake.h"
#include "geometry/path_edit/path_cmd.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/svg_content.h"

namespace {

using namespace svgscene;

constexpr int kElements = 10000;
constexpr int kSelected = 1000;
constexpr int kGradients = 500;

std::string path_d(std::mt19937& rng) {
  std::uniform_real_distribution<double> step(-20, 20);
  std::ostringstream out;
  out.precision(7);
  double x = 500, y = 500;
  out << "M" << x << "," << y;
  for (int i = 1; i < 100; ++i) {
    const double dx = step(rng), dy = step(rng);
    switch (i % 4) {
      case 0:
        out << "l" << dx << "," << dy;
        break;
      case 1:
        out << "C" << x + step(rng) << "," << y + step(rng) << " " << x + dx << "," << y + dy << " "
            << x + dx << "," << y + dy;
        break;
      case 2:
        out << "Q" << x + step(rng) << "," << y + step(rng) << " " << x + dx << "," << y + dy;
        break;
      default:
        out << "A15,10 30 0 1 " << x + dx << "," << y + dy;
        break;
    }
    x += dx;
    y += dy;
  }
  out << "z";
  // As the editor saves path data: compact relative commands.
  return save_d(out.str());
}

struct Fixture {
  Fixture() {
    std::mt19937 rng(7);
    std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs>";
    for (int i = 0; i < kGradients; ++i) {
      doc += "<linearGradient id=\"g" + std::to_string(i) +
             "\" gradientUnits=\"userSpaceOnUse\" x2=\"100\"><stop offset=\"0\"/>"
             "<stop offset=\"1\" stop-color=\"red\"/></linearGradient>";
    }
    doc += "</defs>";
    const int others = kElements - kGradients * 3 - kSelected;
    for (int layer = 0; layer < 10; ++layer) {
      doc += "<g id=\"layer" + std::to_string(layer) + "\">";
      for (int i = layer * (kSelected / 10); i < (layer + 1) * (kSelected / 10); ++i) {
        doc += "<path id=\"p" + std::to_string(i) + "\" d=\"" + path_d(rng) + "\" fill=\"url(#g" +
               std::to_string(i % kGradients) + ")\" stroke=\"black\" stroke-width=\"2\"/>";
      }
      for (int i = layer * (others / 10); i < (layer + 1) * (others / 10); ++i) {
        doc += "<rect x=\"" + std::to_string(i % 700) + "\" y=\"" + std::to_string(i / 700) +
               "\" width=\"5\" height=\"5\" fill=\"#" + std::to_string(100000 + i % 800000) +
               "\"/>";
      }
      doc += "</g>";
    }
    doc += "</svg>";
    scene = std::make_unique<Scene>(parse(doc));
    // As the model facade does with its master scene: lookups by nid go through the index.
    register_indexed_scene(scene.get());
    for (const Node& layer : svg_content(scene->root())->children) {
      for (const Node& n : layer.children) {
        if (n.kind == ElementKind::path) selected.push_back(n.nid);
      }
    }
  }
  std::unique_ptr<Scene> scene;
  std::vector<std::uint64_t> selected;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_NudgeSelection(benchmark::State& state) {
  Fixture& f = fixture();
  const Point offset{1, 0};
  for (auto _ : state) {
    Transaction tx = f.scene->begin("Nudge");
    std::vector<std::uint64_t> baked;
    for (std::uint64_t id : f.selected) {
      BakeResult r = bake_translate(f.scene->root(), tx, id, offset);
      baked.insert(baked.end(), r.baked.begin(), r.baked.end());
    }
    follow_move_paint_servers(f.scene->root(), tx, baked, offset);
    state.PauseTiming();
    f.scene->rollback(tx);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NudgeSelection)->Unit(benchmark::kMillisecond);

void BM_ScaleSelection(benchmark::State& state) {
  Fixture& f = fixture();
  const double sx = 1.5, sy = 0.75, ox = 400, oy = 300;
  const Mat3 m{sx, 0, 0, sy, ox - ox * sx, oy - oy * sy};
  for (auto _ : state) {
    Transaction tx = f.scene->begin("Scale");
    std::vector<std::uint64_t> baked;
    for (std::uint64_t id : f.selected) {
      BakeResult r = bake_scale(f.scene->root(), tx, id, sx, sy, ox, oy);
      baked.insert(baked.end(), r.baked.begin(), r.baked.end());
    }
    scale_strokes_on_baked(f.scene->root(), tx, baked, std::sqrt(std::fabs(sx * sy)));
    transform_pattern_tiles_on_baked(f.scene->root(), tx, baked, m);
    state.PauseTiming();
    f.scene->rollback(tx);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScaleSelection)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
