// Mesh gradient rasterisation: a 20 × 20 mesh over a 1,000 × 1,000 box, as the renderer draws a
// mesh-painted shape from the cached raster and as the mesh previews embed it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document/paint/mesh_authoring.h"
#include "document/paint/mesh_gradient.h"
#include "document/paint/mesh_raster.h"

namespace {

using namespace svgscene;

Node mesh_20x20() {
  MeshSpec spec;
  spec.rows = 20;
  spec.cols = 20;
  return *build_mesh_node(spec, Rect{0, 0, 1000, 1000});
}

void BM_RasterizeMeshBuffer20x20(benchmark::State& state) {
  const Node mesh = mesh_20x20();
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rasterizeMeshBuffer(mesh, Rect{0, 0, 1000, 1000}, px, w, h));
  }
  state.counters["pixels"] = static_cast<double>(w) * h;
}
BENCHMARK(BM_RasterizeMeshBuffer20x20)->Unit(benchmark::kMillisecond);

void BM_MeshPatches20x20(benchmark::State& state) {
  const Node mesh = mesh_20x20();
  std::vector<MeshPatch> patches;
  for (auto _ : state) {
    benchmark::DoNotOptimize(meshPatches(mesh, Rect{0, 0, 1000, 1000}, patches));
  }
}
BENCHMARK(BM_MeshPatches20x20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
