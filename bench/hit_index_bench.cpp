// The hit index on a document of 100,000 elements: the build, point queries against a linear scan
// of the same primitives (same answers, and how much faster), and a drag (set_attr, commit,
// hit_test per step) that must keep refreshing primitives in place without one full rebuild.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "scene/hit_index.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace {

constexpr int kElements = 100000;

// Layers of groups of mixed shapes over a 10,000 × 10,000 canvas: rects, circles, stroked paths
// with curves, polygons and images, some of them rotated.
std::string make_document(int elements) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> pos(0, 10000);
  std::uniform_real_distribution<double> size(2, 40);
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10000 10000\">\n";
  int made = 1;
  while (made < elements) {
    s += "<g>";  // a layer
    ++made;
    for (int g = 0; g < 100 && made < elements; ++g) {
      s += "<g>";
      ++made;
      for (int k = 0; k < 9 && made < elements; ++k, ++made) {
        const std::string x = std::to_string(pos(rng));
        const std::string y = std::to_string(pos(rng));
        const std::string w = std::to_string(size(rng));
        switch (made % 5) {
          case 0:
            s += "<rect x=\"" + x + "\" y=\"" + y + "\" width=\"" + w + "\" height=\"" + w +
                 "\" fill=\"#c33\"/>";
            break;
          case 1:
            s += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + w +
                 "\" fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>";
            break;
          case 2:
            s += "<path d=\"M" + x + " " + y + "c10 -20 30 -20 40 0s30 20 40 0\" fill=\"none\" " +
                 "stroke=\"#00f\"/>";
            break;
          case 3: {
            const double px = pos(rng);
            const double py = pos(rng);
            const auto pt = [](double a, double b) {
              return std::to_string(a) + "," + std::to_string(b) + " ";
            };
            s += "<polygon points=\"" + pt(px, py) + pt(px + size(rng), py) +
                 pt(px, py + size(rng)) + "\" transform=\"rotate(" + std::to_string(made % 90) +
                 " " + std::to_string(px) + " " + std::to_string(py) + ")\" opacity=\"0.5\"/>";
            break;
          }
          default:
            s += "<image x=\"" + x + "\" y=\"" + y + "\" width=\"" + w + "\" height=\"" + w +
                 "\" href=\"a.png\"/>";
            break;
        }
      }
      s += "</g>";
    }
    s += "</g>\n";
  }
  s += "</svg>\n";
  return s;
}

const std::string& document_text() {
  static const std::string text = make_document(kElements);
  return text;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

using Clock = std::chrono::steady_clock;

double micros_since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_HitIndexBuild(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse(document_text()));
  std::size_t prims = 0;
  for (auto _ : state) {
    svgscene::HitIndex index(scene.root());
    index.ensure_built();
    prims = index.prims.size();
    benchmark::DoNotOptimize(index.root_node);
  }
  state.counters["elements"] = static_cast<double>(scene.doc.stats.elements);
  state.counters["primitives"] = static_cast<double>(prims);
}
BENCHMARK(BM_HitIndexBuild)->Unit(benchmark::kMillisecond);

// Random points: per-query latency of the tree, checked against the linear scan.
void BM_HitTestRandomPoints(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse(document_text()));
  svgscene::HitIndex index(scene.root());
  index.ensure_built();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0, 10000);
  std::vector<svgscene::Point> points(20000);
  for (auto& p : points) p = {pos(rng), pos(rng)};
  svgscene::HitOptions o;
  o.hit_area = true;

  std::vector<double> fast_us;
  std::size_t at = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const svgscene::HitResult r = index.hit_test(points[at], o);
    fast_us.push_back(micros_since(t0));
    benchmark::DoNotOptimize(r);
    if (++at == points.size()) at = 0;
  }

  // The same answers as the scan, on a sample of the points; and the scan's own time.
  std::size_t mismatches = 0;
  std::size_t hits = 0;
  double fast_total = 0;
  double slow_total = 0;
  const std::size_t sample = 500;
  for (std::size_t i = 0; i < sample; ++i) {
    auto t0 = Clock::now();
    const svgscene::HitResult a = index.hit_test(points[i], o);
    fast_total += micros_since(t0);
    t0 = Clock::now();
    const svgscene::HitResult b = index.hit_test_bruteforce(points[i], o);
    slow_total += micros_since(t0);
    if (a.node != b.node || a.leaf != b.leaf || a.kind != b.kind) ++mismatches;
    if (a.kind != svgscene::HitKind::none) ++hits;
  }
  if (mismatches > 0) state.SkipWithError("tree and linear scan disagree");
  const double speedup = fast_total > 0 ? slow_total / fast_total : 0;
  state.counters["p50_us"] = percentile(fast_us, 0.50);
  state.counters["p99_us"] = percentile(fast_us, 0.99);
  state.counters["scan_us"] = slow_total / sample;
  state.counters["speedup"] = speedup;
  state.counters["mismatches"] = static_cast<double>(mismatches);
  state.counters["hit_share"] = static_cast<double>(hits) / sample;
  std::printf(
      "hit_test p50 %.2f us, p99 %.2f us; linear scan %.1f us; speed-up %.0fx; "
      "%zu mismatches in %zu points\n",
      percentile(fast_us, 0.50), percentile(fast_us, 0.99), slow_total / sample, speedup,
      mismatches, sample);
}
BENCHMARK(BM_HitTestRandomPoints);

// A drag of one shape: 1,000 steps of set_attr + commit + hit_test under the pointer.
void BM_DragThousandSteps(benchmark::State& state) {
  std::uint64_t rebuilds = 0;
  std::uint64_t refreshed = 0;
  std::uint64_t missed = 0;
  double hit_us = 0;  // the index's share of each step: refresh, refit and the query
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Scene scene(svgscene::parse(document_text()));
    svgscene::HitIndex index(scene.root());
    scene.observers.push_back(&index);
    index.ensure_built();
    // The dragged object: the front-most rect, so nothing can cover it under the pointer.
    const svgscene::HitIndex::Prim* target = nullptr;
    for (std::size_t i = index.prims.size(); i-- > 0;) {
      if (index.prims[i].kind == static_cast<std::uint32_t>(svgscene::ElementKind::rect)) {
        target = &index.prims[i];
        break;
      }
    }
    const std::uint64_t leaf = target->leaf;
    const svgscene::Rect start = target->bounds;
    const std::uint64_t builds_before = index.full_builds;
    const std::uint64_t refreshed_before = index.refreshed_prims;
    state.ResumeTiming();

    for (int step = 1; step <= 1000; ++step) {
      svgscene::Transaction tx = scene.begin("Move");
      const double dx = step * 0.5;
      tx.set_attr(leaf, "transform", "translate(" + std::to_string(dx) + " 0)");
      scene.commit(tx);
      const svgscene::Point q{(start.x0 + start.x1) / 2 + dx, (start.y0 + start.y1) / 2};
      const auto t0 = Clock::now();
      const svgscene::HitResult r = index.hit_test(q, svgscene::HitOptions{});
      hit_us += micros_since(t0);
      if (r.leaf != leaf) ++missed;
      benchmark::DoNotOptimize(r);
    }

    state.PauseTiming();
    rebuilds += index.full_builds - builds_before;
    refreshed += index.refreshed_prims - refreshed_before;
    std::erase(scene.observers, &index);
    state.ResumeTiming();
  }
  if (rebuilds > 0) state.SkipWithError("a full rebuild happened during the drag");
  if (missed > 0) state.SkipWithError("the dragged shape was not under the pointer");
  const double steps = 1000.0 * static_cast<double>(state.iterations());
  state.counters["hit_test_us_per_step"] = hit_us / steps;
  std::printf(
      "drag: %llu full rebuilds, %llu primitives refreshed in place over %lld drags; "
      "hit_test with refresh %.2f us per step\n",
      static_cast<unsigned long long>(rebuilds), static_cast<unsigned long long>(refreshed),
      static_cast<long long>(state.iterations()), hit_us / steps);
  state.counters["full_rebuilds"] = static_cast<double>(rebuilds);
  state.counters["refreshed_per_drag"] =
      static_cast<double>(refreshed) / static_cast<double>(state.iterations());
  state.counters["time_per_step"] = benchmark::Counter(
      1000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragThousandSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
