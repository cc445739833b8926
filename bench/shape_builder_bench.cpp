// The shape builder's arrangement (built once per selection change), its per-pointer-move
// queries, the planar faces under cut lines, and the shaper's recognition of a long stroke. No
// peer: no packaged program offers the same fracture of overlapping shapes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/shape_builder/arrangement.h"
#include "geometry/shape_builder/planar_faces.h"
#include "geometry/shaper.h"
#include "scene/path_data.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

PathData circle(double cx, double cy, double r) {
  auto n = [](double v) { return js_number_to_string(v); };
  const std::string a = " A" + n(r) + "," + n(r) + " 0 1,0 ";
  return parse_path_d("M" + n(cx - r) + "," + n(cy) + a + n(cx + r) + "," + n(cy) + a + n(cx - r) +
                      "," + n(cy) + "Z");
}

// Circles on a grid, each overlapping its neighbours.
std::vector<PathData> circles(int count) {
  std::vector<PathData> out;
  const int cols = static_cast<int>(std::ceil(std::sqrt(count)));
  for (int i = 0; i < count; ++i) out.push_back(circle((i % cols) * 30.0, (i / cols) * 30.0, 20));
  return out;
}

void BM_Arrangement(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int cuts = static_cast<int>(state.range(1));
  std::vector<PathData> paths = circles(n);
  std::vector<bool> open(paths.size(), false);
  for (int i = 0; i < cuts; ++i) {
    const double y = -25 + i * 17.0;
    paths.push_back(
        parse_path_d("M-30," + js_number_to_string(y) + " L130," + js_number_to_string(y + 9)));
    open.push_back(true);
  }
  std::size_t regions = 0;
  bool overflow = false;
  for (auto _ : state) {
    const ShapeBuilderArrangement a = shape_builder_arrangement(paths, {}, open, 0.02);
    regions = a.regions.size();
    overflow = a.overflow;
    benchmark::DoNotOptimize(regions);
  }
  state.counters["regions"] = static_cast<double>(regions);
  state.counters["overflow"] = overflow ? 1 : 0;
}
BENCHMARK(BM_Arrangement)
    ->Name("shape_builder_arrangement")
    ->Args({2, 0})
    ->Args({8, 0})
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({16, 8})
    ->Unit(benchmark::kMillisecond);

const ShapeBuilderArrangement& arrangement64() {
  static const ShapeBuilderArrangement a = overlay_arrangement(circles(64), {}, 0.02);
  return a;
}

void BM_RegionAt(benchmark::State& state) {
  const ShapeBuilderArrangement& a = arrangement64();
  int k = 0;
  for (auto _ : state) {
    const Point p{std::fmod(k * 7.31, 240.0) - 20, std::fmod(k * 3.77, 240.0) - 20};
    benchmark::DoNotOptimize(shape_builder_region_at(a, p));
    ++k;
  }
  state.counters["regions"] = static_cast<double>(a.regions.size());
}
BENCHMARK(BM_RegionAt)->Name("shape_builder_region_at")->Unit(benchmark::kMicrosecond);

void BM_RegionsInRect(benchmark::State& state) {
  const ShapeBuilderArrangement& a = arrangement64();
  int k = 0;
  for (auto _ : state) {
    const double x = std::fmod(k * 7.31, 200.0) - 20;
    const double y = std::fmod(k * 3.77, 200.0) - 20;
    benchmark::DoNotOptimize(shape_builder_regions_in_rect(a, Rect{x, y, x + 45, y + 35}, 0.02));
    ++k;
  }
}
BENCHMARK(BM_RegionsInRect)->Name("shape_builder_regions_in_rect")->Unit(benchmark::kMicrosecond);

// Rings of 32 segments on a grid, each crossing its four neighbours: one connected drawing whose
// crossings grow linearly with the segment count.
std::vector<PMEdgeIn> chain_mail(int segments) {
  std::vector<PMEdgeIn> out;
  const int rings = segments / 32;
  const int cols = static_cast<int>(std::ceil(std::sqrt(rings)));
  for (int r = 0; r < rings; ++r) {
    const double cx = (r % cols) * 3.0, cy = (r / cols) * 3.0;
    for (int k = 0; k < 32; ++k) {
      const double a0 = 2 * std::numbers::pi * k / 32, a1 = 2 * std::numbers::pi * (k + 1) / 32;
      out.push_back(PMEdgeIn{{cx + 2 * std::cos(a0), cy + 2 * std::sin(a0)},
                             {cx + 2 * std::cos(a1), cy + 2 * std::sin(a1)},
                             k % 2 == 0});
    }
  }
  return out;
}

void BM_PlanarFaces(benchmark::State& state) {
  const std::vector<PMEdgeIn> segs = chain_mail(static_cast<int>(state.range(0)));
  std::vector<PMFace> faces;
  for (auto _ : state) {
    benchmark::DoNotOptimize(planar_faces(segs, 1e-7, UINT64_MAX, faces));
  }
  state.counters["faces"] = static_cast<double>(faces.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlanarFaces)
    ->Name("planar_faces")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

void BM_ShaperRecognize(benchmark::State& state) {
  std::vector<Point> stroke;
  for (int i = 0; i < 2000; ++i) {
    const double t = 2 * std::numbers::pi * i / 1999;
    stroke.push_back({300 + 120 * std::cos(t) + std::sin(i * 0.7), 200 + 70 * std::sin(t)});
  }
  for (auto _ : state) benchmark::DoNotOptimize(shaper_recognize(stroke, 1).kind);
}
BENCHMARK(BM_ShaperRecognize)->Name("shaper_recognize")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
