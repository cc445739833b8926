// The renderer's caches under an editor's load: an edit followed by a redraw of only the dirty
// area on a 100,000-element document, pan frames drawn from warm raster units, and decoding of
// 20-megapixel JPEG and PNG pictures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "image/image_decode.h"
#include "image/tests/image_test_util.h"
#include "render/diffusion_paint.h"
#include "render/render_cache.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace {

using namespace svgscene;

// One layer of `groups` groups of `per` rectangles laid out on a grid (100,000 elements in all).
std::string big_document(int groups, int per) {
  std::string s;
  s.reserve(static_cast<std::size_t>(groups) * per * 90);
  s += "<svg xmlns='http://www.w3.org/2000/svg' width='4000' height='4000'><g id='layer'>";
  const int cols = static_cast<int>(std::ceil(std::sqrt(groups)));
  for (int g = 0; g < groups; ++g) {
    const int gx = (g % cols) * 120, gy = (g / cols) * 120;
    s += "<g transform='translate(" + std::to_string(gx) + "," + std::to_string(gy) + ")'>";
    for (int i = 0; i < per; ++i) {
      s += "<rect x='" + std::to_string((i % 10) * 11) + "' y='" + std::to_string((i / 10) * 11) +
           "' width='9' height='9' fill='#" + std::to_string(100000 + (g * 37 + i * 11) % 899999) +
           "' stroke='black' stroke-width='0.5'/>";
    }
    s += "</g>";
  }
  s += "</g></svg>";
  return s;
}

struct Editor {
  Scene scene;
  SceneRenderer renderer;
  CairoSurface surface;
  CairoContext cr;
  std::uint64_t target = 0;
  explicit Editor(const std::string& text, int w = 1600, int h = 1200)
      : scene(parse(text)), renderer(scene.root()) {
    renderer.scene = &scene;
    scene.observers.push_back(&renderer);
    surface = make_image_surface(w, h);
    cr.reset(cairo_create(surface.get()));
    // A rectangle in the middle of the document.
    const Node* svg = SceneRenderer::findSvgRoot(scene.root());
    const Node& layer = svg->children.front();
    const Node& group = layer.children[layer.children.size() / 2];
    target = group.children[group.children.size() / 2].nid;
  }
  ~Editor() {
    auto& o = scene.observers;
    o.erase(std::remove(o.begin(), o.end(), static_cast<UndoObserver*>(&renderer)), o.end());
  }
  RenderStats frame(const Rect& clip, const ViewRenderParams* view = nullptr) {
    CairoCanvas canvas(cr.get());
    return view != nullptr ? renderer.render_view(&canvas, clip, *view)
                           : renderer.render_full(&canvas, clip);
  }
};

void BM_EditThenDirtyRedraw(benchmark::State& state) {
  Editor ed(big_document(1000, 99));
  ed.frame(Rect{});  // first full frame fills the world boxes and paths
  ed.renderer.take_dirty_rect();
  double area = 0, full_area = 1600.0 * 1200.0;
  int flip = 0;
  std::int64_t visited = 0;
  // Where the frame goes: the edit with its commit (hooks and cache invalidation), the redraw.
  double commit_ms = 0, redraw_ms = 0;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Transaction tx = ed.scene.begin("recolour");
    tx.set_attr(ed.target, "fill", std::string(flip++ % 2 ? "red" : "blue"));
    ed.scene.commit(tx);
    const bool everything = ed.renderer.dirty_everything();
    Rect dirty = ed.renderer.take_dirty_rect();
    const auto t1 = Clock::now();
    // Grow by a pixel for anti-aliasing and repaint only that area.
    dirty = Rect{dirty.x0 - 1, dirty.y0 - 1, dirty.x1 + 1, dirty.y1 + 1};
    const RenderStats st = ed.frame(everything ? Rect{} : dirty);
    redraw_ms += ms(Clock::now() - t1);
    commit_ms += ms(t1 - t0);
    visited += st.nodes_visited;
    area = everything ? full_area : (dirty.x1 - dirty.x0) * (dirty.y1 - dirty.y0);
  }
  state.counters["dirty_px2"] = area;
  state.counters["dirty_share_%"] = 100 * area / full_area;
  state.counters["commit_ms"] = benchmark::Counter(commit_ms, benchmark::Counter::kAvgIterations);
  state.counters["redraw_ms"] = benchmark::Counter(redraw_ms, benchmark::Counter::kAvgIterations);
  state.counters["nodes_visited"] =
      benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditThenDirtyRedraw)->Unit(benchmark::kMillisecond);

void BM_EditThenFullRedraw(benchmark::State& state) {
  Editor ed(big_document(1000, 99));
  ed.frame(Rect{});
  int flip = 0;
  for (auto _ : state) {
    Transaction tx = ed.scene.begin("recolour");
    tx.set_attr(ed.target, "fill", std::string(flip++ % 2 ? "red" : "blue"));
    ed.scene.commit(tx);
    ed.renderer.take_dirty_rect();
    ed.frame(Rect{});
  }
}
BENCHMARK(BM_EditThenFullRedraw)->Unit(benchmark::kMillisecond);

// Pan across the document at 1:1, every group a raster unit, caches warmed first.
void BM_PanFramesWarm(benchmark::State& state) {
  const bool units = state.range(0) != 0;
  Editor ed(big_document(1000, 99), 1600, 1200);
  ViewRenderParams view;
  view.units_enabled = units;
  view.large_document = true;
  view.raster_budget = 16;
  view.scale = 1;
  auto pan_frame = [&](double dx) {
    CairoContext cr(cairo_create(ed.surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_translate(cr.get(), -dx, 0);
    CairoCanvas canvas(cr.get());
    view.visible = Rect{dx, 0, dx + 1600, 1200};
    return ed.renderer.render_view(&canvas, view.visible, view);
  };
  // Warm: pan over the whole range until nothing is left to build.
  for (int pass = 0; pass < 200; ++pass) {
    int pending = 0;
    for (double dx = 0; dx <= 2000; dx += 200) pending += pan_frame(dx).raster_pending;
    if (pending == 0) break;
  }
  double dx = 0;
  std::int64_t hits = 0, built = 0;
  for (auto _ : state) {
    const RenderStats st = pan_frame(dx);
    hits += st.raster_hits;
    built += st.raster_built;
    dx += 37;
    if (dx > 2000) dx = 0;
  }
  state.counters["unit_hits/frame"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
  state.counters["built/frame"] =
      benchmark::Counter(static_cast<double>(built), benchmark::Counter::kAvgIterations);
  state.SetLabel(units ? "raster units" : "live");
}
BENCHMARK(BM_PanFramesWarm)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A 20-megapixel photograph-like picture (5472 × 3648).
testing_util::Bytes& encoded(bool jpeg) {
  static testing_util::Bytes png, jpg;
  testing_util::Bytes& b = jpeg ? jpg : png;
  if (b.empty()) {
    CairoSurface s = make_image_surface(5472, 3648);
    unsigned char* d = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    std::uint32_t seed = 1;
    for (int y = 0; y < 3648; ++y)
      for (int x = 0; x < 5472; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t noise = (seed >> 28) & 0x0F;
        auto* p = reinterpret_cast<std::uint32_t*>(d + y * stride) + x;
        *p = 0xFF000000u | (((x / 20 + noise) & 0xFF) << 16) | (((y / 15 + noise) & 0xFF) << 8) |
             ((x + y) / 40 & 0xFF);
      }
    cairo_surface_mark_dirty(s.get());
    b = jpeg ? testing_util::encode_jpeg(s.get(), 88) : testing_util::encode_png(s.get());
  }
  return b;
}

void BM_Decode20MP(benchmark::State& state) {
  const bool jpeg = state.range(0) != 0;
  const testing_util::Bytes& b = encoded(jpeg);
  for (auto _ : state) {
    SharedImage img = decode_image(b.data(), b.size());
    if (!img) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(img.get());
  }
  state.SetLabel(jpeg ? "jpeg" : "png");
  state.counters["encoded_MB"] = static_cast<double>(b.size()) / 1048576.0;
  state.counters["Mpx/s"] =
      benchmark::Counter(5472.0 * 3648.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Decode20MP)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Drawing the 20-megapixel picture at a tenth of its size: the Mitchell copy is made once.
void BM_Mitchell20MPToTenth(benchmark::State& state) {
  const testing_util::Bytes& b = encoded(true);
  SharedImage img = decode_image(b.data(), b.size());
  for (auto _ : state) benchmark::DoNotOptimize(resample_mitchell(img.get(), 547, 365));
}
BENCHMARK(BM_Mitchell20MPToTenth)->Unit(benchmark::kMillisecond);

// A vertex-coloured grid of 2·n² triangles over 512 × 512 pixels: cairo mesh patches (one per
// triangle) against our rasteriser, which decides where diffusion meshes switch over.
void BM_DiffusionTriangles(benchmark::State& state) {
  const bool ours = state.range(0) != 0;
  const int n = static_cast<int>(state.range(1));
  std::vector<Point> pos;
  std::vector<std::uint32_t> col;
  std::vector<std::uint16_t> idx;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) {
      pos.push_back({512.0 * x / n, 512.0 * y / n});
      col.push_back(0xFF000000u | ((x * 255 / n) << 16) | (y * 255 / n));
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int i = y * (n + 1) + x;
      for (int k : {i, i + 1, i + n + 1, i + 1, i + n + 2, i + n + 1})
        idx.push_back(static_cast<std::uint16_t>(k));
    }
  CairoSurface target = make_image_surface(512, 512);
  for (auto _ : state) {
    if (ours) {
      SharedImage img = rasterize_triangles(pos, col, idx, 512, 512);
      CairoContext cr(cairo_create(target.get()));
      cairo_set_source_surface(cr.get(), img.get(), 0, 0);
      cairo_paint(cr.get());
    } else {
      CairoPattern mesh(cairo_pattern_create_mesh());
      for (std::size_t t = 0; t < idx.size(); t += 3) {
        cairo_mesh_pattern_begin_patch(mesh.get());
        for (int k = 0; k < 3; ++k) {
          const Point& p = pos[idx[t + k]];
          if (k == 0)
            cairo_mesh_pattern_move_to(mesh.get(), p.x, p.y);
          else
            cairo_mesh_pattern_line_to(mesh.get(), p.x, p.y);
          const std::uint32_t c = col[idx[t + k]];
          cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), k, ((c >> 16) & 0xFF) / 255.0,
                                                  ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
        }
        cairo_mesh_pattern_end_patch(mesh.get());
      }
      CairoContext cr(cairo_create(target.get()));
      cairo_set_source(cr.get(), mesh.get());
      cairo_paint(cr.get());
    }
  }
  state.SetLabel(std::string(ours ? "ours " : "cairo ") + std::to_string(2 * n * n) + " triangles");
}
BENCHMARK(BM_DiffusionTriangles)
    ->ArgsProduct({{0, 1}, {4, 11, 32, 100}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
