// Scene geometry on the hot paths of rendering and hit testing: flattening, tight boxes and
// containment of paths of 10 and 10,000 segments, and the absolute transform of a node 40
// levels deep (by walking the tree and through a registered scene's index). Times are ns per
// call.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "scene/path_data.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transforms.h"

namespace {

using svgscene::PathData;

// A closed path wandering over a 1000 × 1000 area: lines, cubics, quadratics and arcs in turn.
PathData make_path(int segments) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(0, 1000);
  std::string d = "M500 500";
  for (int i = 1; i < segments - 1; ++i) {
    auto c = [&] { return std::to_string(coord(rng)); };
    switch (i % 4) {
      case 0:
        d += " L" + c() + " " + c();
        break;
      case 1:
        d += " C" + c() + " " + c() + " " + c() + " " + c() + " " + c() + " " + c();
        break;
      case 2:
        d += " Q" + c() + " " + c() + " " + c() + " " + c();
        break;
      default:
        d += " A40 25 30 0 1 " + c() + " " + c();
        break;
    }
  }
  d += " Z";
  return svgscene::parse_path_d(d);
}

const PathData& path(int segments) {
  static const PathData small = make_path(10);
  static const PathData large = make_path(10000);
  return segments == 10 ? small : large;
}

void BM_Flatten(benchmark::State& state) {
  const PathData& p = path(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p.flatten(0.25));
}
BENCHMARK(BM_Flatten)->Arg(10)->Arg(10000);

void BM_BBox(benchmark::State& state) {
  const PathData& p = path(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p.bbox());
}
BENCHMARK(BM_BBox)->Arg(10)->Arg(10000);

void BM_Contains(benchmark::State& state) {
  const PathData& p = path(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p.contains(svgscene::Point{500, 480}, false));
}
BENCHMARK(BM_Contains)->Arg(10)->Arg(10000);

// 40 nested groups, each with a transform, around a rect; returns the rect's nid.
svgscene::Document deep_document(std::uint64_t& leaf) {
  std::string svg = "<svg>";
  for (int i = 0; i < 39; ++i) svg += "<g transform='translate(1 2) rotate(3)'>";
  svg += "<rect id='leaf' transform='scale(1.01)' width='1' height='1'/>";
  for (int i = 0; i < 39; ++i) svg += "</g>";
  svg += "</svg>";
  svgscene::Document doc = svgscene::parse(svg);
  const svgscene::Node* n = &doc.root;
  while (!n->children.empty()) n = &n->children.front();
  leaf = n->nid;
  return doc;
}

void BM_AbsoluteTransformWalk(benchmark::State& state) {
  std::uint64_t leaf = 0;
  const svgscene::Document doc = deep_document(leaf);
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::absolute_transform(doc.root, leaf));
}
BENCHMARK(BM_AbsoluteTransformWalk);

void BM_AbsoluteTransformIndexed(benchmark::State& state) {
  std::uint64_t leaf = 0;
  svgscene::Scene scene(deep_document(leaf));
  svgscene::register_indexed_scene(&scene);
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::absolute_transform(scene.root(), leaf));
  svgscene::unregister_indexed_scene(&scene);
}
BENCHMARK(BM_AbsoluteTransformIndexed);

}  // namespace

BENCHMARK_MAIN();
