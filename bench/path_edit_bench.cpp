// Path-data editing at pointer and command speed: the scissors' nearest-point searches on a path
// of 10,000 segments (called on pointer events: goal under 16 ms a call), inserting an anchor
// into every segment and subdividing the whole path (goal under 50 ms), and the saving notation
// over a path-heavy document of about 10 MB beside serialising that document in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/path_edit/anchor_edit.h"
#include "geometry/path_edit/path_cmd.h"
#include "geometry/path_edit/scissors.h"
#include "geometry/path_edit/subdivide.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace {

// 10,000 segments: lines, cubics, quadratics and arcs along a wandering course, closed.
const std::string& long_path() {
  static const std::string d = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> step(-20, 20);
    std::ostringstream out;
    out.precision(9);
    double x = 500, y = 500;
    out << "M" << x << "," << y;
    for (int i = 1; i < 10000; ++i) {
      const double nx = x + step(rng), ny = y + step(rng);
      switch (i % 4) {
        case 0:
          out << "L" << nx << "," << ny;
          break;
        case 1:
          out << "C" << x + step(rng) << "," << y + step(rng) << " " << nx + step(rng) << ","
              << ny + step(rng) << " " << nx << "," << ny;
          break;
        case 2:
          out << "Q" << x + step(rng) << "," << y + step(rng) << " " << nx << "," << ny;
          break;
        default:
          out << "A15,10 30 0 1 " << nx << "," << ny;
          break;
      }
      x = nx;
      y = ny;
    }
    out << "z";
    return out.str();
  }();
  return d;
}

void BM_ScissorsNearest(benchmark::State& state) {
  const std::string& d = long_path();
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::scissors_nearest(d, 503.5, 498.25));
}
BENCHMARK(BM_ScissorsNearest)->Unit(benchmark::kMillisecond);

void BM_ScissorsNearestRefined(benchmark::State& state) {
  const std::string& d = long_path();
  for (auto _ : state) {
    benchmark::DoNotOptimize(svgscene::scissors_nearest_refined(d, 503.5, 498.25));
  }
}
BENCHMARK(BM_ScissorsNearestRefined)->Unit(benchmark::kMillisecond);

void BM_CloneNodesEverySegment(benchmark::State& state) {
  const std::string d = svgscene::node_edit_d(long_path());
  std::vector<std::int32_t> all;
  for (std::int32_t i = 1; i <= 10000; ++i) all.push_back(i);
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::path_clone_nodes(d, all, 0.5));
}
BENCHMARK(BM_CloneNodesEverySegment)->Unit(benchmark::kMillisecond);

void BM_SubdividePath(benchmark::State& state) {
  const std::string& d = long_path();
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::subdivide_path_d(d));
}
BENCHMARK(BM_SubdividePath)->Unit(benchmark::kMillisecond);

// About 10 MB of markup, nearly all of it path data as drawing programs write it.
const svgscene::Document& path_document() {
  static const svgscene::Document doc = [] {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(0, 1000);
    std::ostringstream out;
    out.precision(8);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
    std::size_t bytes = 0;
    while (bytes < 10'000'000) {
      std::ostringstream d;
      d.precision(8);
      d << "M" << coord(rng) << " " << coord(rng);
      for (int i = 0; i < 40; ++i) {
        d << " C" << coord(rng) << " " << coord(rng) << " " << coord(rng) << " " << coord(rng)
          << " " << coord(rng) << " " << coord(rng) << " l" << coord(rng) / 10 << " "
          << coord(rng) / 10 << " H" << coord(rng);
      }
      d << " Z";
      const std::string text = d.str();
      bytes += text.size() + 40;
      out << "<path fill=\"#336699\" d=\"" << text << "\"/>\n";
    }
    out << "</svg>\n";
    return svgscene::parse(out.str());
  }();
  return doc;
}

void collect_d(const svgscene::Node& node, std::vector<const std::string*>& out) {
  std::vector<const svgscene::Node*> stack{&node};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (const svgscene::Attr* a = n->find("d")) out.push_back(&a->value);
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
}

void BM_SaveDocumentPathData(benchmark::State& state) {
  std::vector<const std::string*> ds;
  collect_d(path_document().root, ds);
  std::size_t bytes = 0;
  for (const std::string* d : ds) bytes += d->size();
  for (auto _ : state) {
    for (const std::string* d : ds) benchmark::DoNotOptimize(svgscene::save_d(*d));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["paths"] = static_cast<double>(ds.size());
}
BENCHMARK(BM_SaveDocumentPathData)->Unit(benchmark::kMillisecond);

void BM_SerializeDocument(benchmark::State& state) {
  const svgscene::Document& doc = path_document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = svgscene::serialize(doc);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_SerializeDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
