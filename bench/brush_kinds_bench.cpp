// Live brush strokes and the ink, art, pattern and scatter kinds. LiveStroke::update after 1,000,
// 10,000 and 50,000 pushed points for pressure-width and ink strokes must stay flat and under the
// canvas's 4 ms pacing threshold; an art-brush stroke, recomputed whole, is measured alongside.
// stroke_geometry of each kind runs on a 10,000-anchor path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/brushes/brush.h"
#include "geometry/brushes/stroke_geometry.h"
#include "geometry/freehand/live_stroke.h"

namespace {

using namespace svgscene;
using namespace svgscene::brushlib;

Point pen_point(int i) {
  const double x = i * 0.8;
  return Point{x, 30 * std::sin(x * 0.02) + 4 * std::sin(x * 0.3)};
}
double pen_pressure(int i) { return 0.35 + 0.3 * (1 + std::sin(i * 0.01)); }

ArtNode box_art() { return art_path(parse_path_d("M0 0 L10 0 L10 3 L5 4 L0 3 Z"), true, RGB{}); }

LiveStrokeSpec spec_for(int which) {
  LiveStrokeSpec s;
  s.width = 2;
  if (which == 0) {
    s.mode = LiveStrokeMode::pressure_width;
    return s;
  }
  s.mode = LiveStrokeMode::brush;
  s.brush = make_brush("Bench", which == 1 ? Kind::ink : Kind::art);
  s.brush.art.art = box_art();
  return s;
}

// Latency of one update after `n` points, each update following a few new points as the canvas
// sees them.
void BM_LiveUpdate(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  LiveStroke live(spec_for(which), 1);
  for (int i = 0; i < n; ++i) {
    live.push(pen_point(i), pen_pressure(i));
    if (i % 4 == 0) live.update();
  }
  live.update();
  int next = n;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < 4; ++k, ++next) live.push(pen_point(next), pen_pressure(next));
    state.ResumeTiming();
    benchmark::DoNotOptimize(live.update());
  }
  state.SetLabel(which == 0 ? "pressure width" : which == 1 ? "ink" : "art");
}
BENCHMARK(BM_LiveUpdate)
    ->ArgsProduct({{0, 1}, {1000, 10000, 50000}})
    ->Args({2, 1000})
    ->Args({2, 10000})
    ->Unit(benchmark::kMillisecond);

PathData anchors_path(int n) {
  std::string d = "M0 0";
  for (int i = 1; i < n; ++i) {
    const Point p = pen_point(i * 4);
    d += " L" + std::to_string(p.x) + " " + std::to_string(p.y);
  }
  return parse_path_d(d);
}

void BM_StrokeGeometry(benchmark::State& state) {
  const Kind kinds[] = {Kind::ink, Kind::art, Kind::pattern, Kind::scatter};
  const Kind kind = kinds[state.range(0)];
  Brush b = make_brush("Bench", kind);
  b.art.art = b.scatter.art = b.pattern.side = box_art();
  b.ink.ribbons = 1;
  static const PathData path = anchors_path(10000);
  for (auto _ : state) benchmark::DoNotOptimize(stroke_geometry(b, path, 1, nullptr));
  const char* names[] = {"ink", "art", "pattern", "scatter"};
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_StrokeGeometry)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
