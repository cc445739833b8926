// Live corners and brush strokes on the drawing path. effective_geometry runs for every node that
// is drawn, hit-tested or measured: over 100,000 paths without a corner model it must stay within
// 10% of node_geometry, measured in the same run; with models it parses, applies and compares.
// Calligraphic and bristle stroke geometry of a 10,000-anchor path run against the kernel's
// stroke_outline of the same path (goal: calligraphic under 16 ms). Ratios print at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geometry/brushes/brush.h"
#include "geometry/brushes/stroke_geometry.h"
#include "geometry/path_boolean.h"
#include "scene/effective_geometry.h"
#include "scene/live_corners.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"

namespace {

using namespace svgscene;

// Closed polygons of 6 vertices, with or without a round corner model on every vertex.
const std::vector<Node>& nodes(bool with_model) {
  static const auto build = [](bool model) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(0, 1000);
    std::vector<Node> out;
    out.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
      PathData sharp;
      for (int k = 0; k < 6; ++k) {
        PathSeg s;
        s.kind = k == 0 ? SegKind::MoveTo : SegKind::LineTo;
        s.pts[0] = Point{coord(rng), coord(rng)};
        sharp.segs.push_back(s);
      }
      PathSeg close;
      close.kind = SegKind::Close;
      sharp.segs.push_back(close);
      std::vector<std::pair<std::string, std::string>> attrs{{"fill", "#336699"},
                                                             {"stroke", "none"}};
      if (model) {
        const std::vector<CornerSpec> specs{
            {0, 3, CornerType::round}, {2, 2, CornerType::inverted}, {4, 4, CornerType::chamfer}};
        const std::string src = sharp.toDString();
        const PathData written = parse_path_d(src);
        attrs.emplace_back("d", apply_corners(written, specs).toDString());
        attrs.emplace_back(kCornersAttr, corners_serialize(specs));
        attrs.emplace_back(kCornerSrcAttr, src);
      } else {
        attrs.emplace_back("d", sharp.toDString());
      }
      out.push_back(make_element("path", attrs));
    }
    return out;
  };
  static const std::vector<Node> plain = build(false);
  static const std::vector<Node> modelled = build(true);
  return with_model ? modelled : plain;
}

void BM_NodeGeometry(benchmark::State& state) {
  const std::vector<Node>& n = nodes(false);
  for (auto _ : state)
    for (const Node& node : n) benchmark::DoNotOptimize(node_geometry(node));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n.size()));
}
BENCHMARK(BM_NodeGeometry)->Unit(benchmark::kMillisecond);

void BM_EffectiveGeometryPlain(benchmark::State& state) {
  const std::vector<Node>& n = nodes(false);
  for (auto _ : state)
    for (const Node& node : n) benchmark::DoNotOptimize(effective_geometry(node));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n.size()));
}
BENCHMARK(BM_EffectiveGeometryPlain)->Unit(benchmark::kMillisecond);

// Both walks in every iteration, alternating which goes first, so that drift of the machine and
// of the heap falls on both alike; the ratio is the goal's figure.
double g_side_by_side_ratio = 0;
void BM_PlainSideBySide(benchmark::State& state) {
  const std::vector<Node>& n = nodes(false);
  double base = 0;
  double ours = 0;
  bool flip = false;
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      const bool effective = (pass == 0) == flip;
      const auto t0 = std::chrono::steady_clock::now();
      for (const Node& node : n)
        benchmark::DoNotOptimize(effective ? effective_geometry(node) : node_geometry(node));
      const double dt =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      (effective ? ours : base) += dt;
    }
    flip = !flip;
  }
  g_side_by_side_ratio = ours / base;
  state.counters["ratio"] = g_side_by_side_ratio;
}
BENCHMARK(BM_PlainSideBySide)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_EffectiveGeometryModel(benchmark::State& state) {
  const std::vector<Node>& n = nodes(true);
  std::size_t coherent = 0;
  for (auto _ : state)
    for (const Node& node : n) coherent += effective_geometry(node).segs.size() > 7;
  state.counters["coherent"] =
      static_cast<double>(coherent) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n.size()));
}
BENCHMARK(BM_EffectiveGeometryModel)->Unit(benchmark::kMillisecond);

// An open stroke of 10,000 anchors along a gentle wave, as a hand draws it: lines and cubics in
// turn, each cubic's handles on the wave.
const PathData& long_path() {
  static const PathData p = [] {
    auto y = [](double x) { return 500 + 120 * std::sin(x / 40) + 30 * std::sin(x / 7); };
    auto num = [](double v) { return std::to_string(v); };
    std::string d = "M0 " + num(y(0));
    double x = 0;
    for (int i = 1; i < 10000; ++i) {
      const double x0 = x;
      x += 3;
      if (i % 2 == 0) {
        d += " L" + num(x) + " " + num(y(x));
      } else {
        d += " C" + num(x0 + 1) + " " + num(y(x0 + 1)) + " " + num(x - 1) + " " + num(y(x - 1)) +
             " " + num(x) + " " + num(y(x));
      }
    }
    return parse_path_d(d);
  }();
  return p;
}

void BM_StrokeOutline(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(stroke_outline(long_path(), 4, "round", "round", 4));
}
BENCHMARK(BM_StrokeOutline)->Unit(benchmark::kMillisecond);

void BM_Calligraphic(benchmark::State& state) {
  const brushlib::Brush& b = brushlib::defaults()[0];  // "Ink Pen"
  for (auto _ : state)
    benchmark::DoNotOptimize(brushlib::stroke_geometry(b, long_path(), 1, nullptr));
}
BENCHMARK(BM_Calligraphic)->Unit(benchmark::kMillisecond);

void BM_Bristle(benchmark::State& state) {
  const brushlib::Brush& b = brushlib::defaults()[9];  // "Fan"
  for (auto _ : state)
    benchmark::DoNotOptimize(brushlib::stroke_geometry(b, long_path(), 1, nullptr));
}
BENCHMARK(BM_Bristle)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's mean time per iteration for the closing ratios.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration)
        ms[r.benchmark_name()] = r.GetAdjustedRealTime();  // in the benchmark's unit (ms)
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder rec;
  benchmark::RunSpecifiedBenchmarks(&rec);
  auto get = [&](const char* name) {
    const auto it = rec.ms.find(name);
    return it == rec.ms.end() ? 0.0 : it->second;
  };
  const double base = get("BM_NodeGeometry");
  const double plain = get("BM_EffectiveGeometryPlain");
  const double model = get("BM_EffectiveGeometryModel");
  const double outline = get("BM_StrokeOutline");
  const double calli = get("BM_Calligraphic");
  const double bristle = get("BM_Bristle");
  std::printf(
      "\neffective_geometry over 100,000 paths (ratio to node_geometry; goal without a model "
      "<= 1.10)\n");
  if (base > 0) {
    std::printf("  without a model %8.2f ms, ratio %5.3f (side by side %5.3f)\n", plain,
                plain / base, g_side_by_side_ratio);
    std::printf("  with a model    %8.2f ms, ratio %5.3f\n", model, model / base);
  }
  std::printf(
      "stroke geometry of a 10,000-anchor path (ratio to stroke_outline; goal: calligraphic "
      "< 16 ms)\n");
  if (outline > 0) {
    std::printf("  calligraphic    %8.2f ms, ratio %5.3f\n", calli, calli / outline);
    std::printf("  bristle         %8.2f ms, ratio %5.3f\n", bristle, bristle / outline);
  }
  benchmark::Shutdown();
  return 0;
}
