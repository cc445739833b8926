// Diffusion-curve paint: the live mesh a shape's paint is drawn from (a 48-unit square, the
// common case, and a 12,000-point outline, the largest one accepted), and a page of 200
// diffusion-painted shapes drawn cold (meshes built) and from warm caches.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "document/paint/diffusion_mesh.h"
#include "render/render_cache.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"
#include "scene/shapes.h"

namespace {

using namespace svgscene;

void build(benchmark::State& state, const std::string& svg, const char* value) {
  const Document doc = parse(svg);
  const Node* el = nullptr;
  for (const Node& c : doc.root.children.back().children)
    if (c.is_element()) el = &c;
  const PathData g = node_geometry(*el);
  DiffusionMesh mesh;
  for (auto _ : state) benchmark::DoNotOptimize(build_diffusion_mesh(*el, g, value, {}, mesh));
  state.counters["vertices"] = static_cast<double>(mesh.vertices.size());
  state.counters["triangles"] = static_cast<double>(mesh.indices.size() / 3);
  state.counters["refused"] = mesh.refused_constraints;
}

void BM_DiffusionMeshSquare48(benchmark::State& state) {
  build(state, "<svg xmlns='http://www.w3.org/2000/svg'><rect width='48' height='48'/></svg>",
        "0:#ff0000,1:#ffd740,2:#40c4ff,3:#69f0ae");
}
BENCHMARK(BM_DiffusionMeshSquare48)->Unit(benchmark::kMillisecond);

std::string wavy_outline(int points) {
  std::string d = "M";
  for (int i = 0; i < points; ++i) {
    const double t = 2 * M_PI * i / points;
    const double r = 200 + 8 * std::sin(97 * t);
    d += " " + std::to_string(250 + r * std::cos(t)) + " " + std::to_string(250 + r * std::sin(t));
  }
  return "<svg xmlns='http://www.w3.org/2000/svg'><path d='" + d + " Z'/></svg>";
}

void BM_DiffusionMeshOutline12000(benchmark::State& state) {
  build(state, wavy_outline(11990), "0:#ff0000,3000:#00ff00,6000:#0000ff,9000:#ffffff");
}
BENCHMARK(BM_DiffusionMeshOutline12000)->Unit(benchmark::kMillisecond);

std::string page() {
  std::string s =
      "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='800'><defs>"
      "<meshgradient id='m'/></defs>";
  for (int i = 0; i < 200; ++i) {
    const int x = (i % 20) * 50, y = (i / 20) * 80;
    s += "<path d='M" + std::to_string(x) + " " + std::to_string(y) +
         " l40 0 l5 30 l-20 40 l-25 -10 z'"
         " fill='url(#m)' data-fnwa-diffuse='0:#ff5252,2:#40c4ff:0.5,3:#69f0ae'/>";
  }
  return s + "</svg>";
}

struct Page {
  Document doc = parse(page());
  SceneRenderer renderer{doc.root};
  CairoSurface surface = make_image_surface(1000, 800);
  CairoContext cr{cairo_create(surface.get())};
  RenderStats frame() {
    CairoCanvas canvas(cr.get());
    return renderer.render_full(&canvas, Rect{0, 0, 1000, 800});
  }
};

void BM_DiffusionPageCold(benchmark::State& state) {
  Page p;
  int used = 0;
  for (auto _ : state) {
    p.renderer.clear_caches();
    p.renderer.mesh_cache().clear();
    used = p.frame().diffusions_used;
  }
  state.counters["diffusions"] = used;
}
BENCHMARK(BM_DiffusionPageCold)->Unit(benchmark::kMillisecond);

void BM_DiffusionPageWarm(benchmark::State& state) {
  Page p;
  p.frame();
  int used = 0;
  for (auto _ : state) used = p.frame().diffusions_used;
  state.counters["diffusions"] = used;
}
BENCHMARK(BM_DiffusionPageWarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
