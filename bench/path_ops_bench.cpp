// Path operations: one erase event (the swept area of a 200-point track, then the filled and open
// erase of 50 curved objects under it; goal under 16 ms), the knife across 50 shapes, and convert
// to path over 10,000 mixed shapes, with Inkscape's object-to-path on the same file in the same
// run when it is installed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/path_ops/convert.h"
#include "geometry/path_ops/eraser.h"
#include "geometry/path_ops/knife.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

std::vector<Point> wavy_track(int n) {
  std::vector<Point> track;
  for (int i = 0; i < n; ++i) {
    const double x = i * 2.5;
    track.push_back({x, 100 + 30 * std::sin(x / 40)});
  }
  return track;
}

// 50 curved blobs along the track, each crossed by it.
std::vector<PathData> curved_objects() {
  std::vector<PathData> out;
  for (int i = 0; i < 50; ++i) {
    const double cx = 10 + i * 10, cy = 100 + 30 * std::sin(cx / 40);
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z", cx - 12, cy,
                  cx - 12, cy - 20, cx + 12, cy - 25, cx + 12, cy, cx + 14, cy + 20, cx + 2,
                  cy + 22, cx - 5, cy + 15, cx - 9, cy + 10, cx - 12, cy + 6, cx - 12, cy);
    out.push_back(parse_path_d(buf));
  }
  return out;
}

void BM_EraseEvent(benchmark::State& state) {
  const std::vector<Point> track = wavy_track(200);
  const std::vector<PathData> objects = curved_objects();
  const bool open = state.range(0) != 0;
  for (auto _ : state) {
    const PathData area = eraser_shape(track, eraser_width(0, 1.5) / 2);
    std::size_t pieces = 0;
    for (const PathData& o : objects) {
      if (open) {
        pieces += erase_open(o, area, 0, 0).pieces.size();
      } else {
        pieces += separate_shapes(erase_filled(o, area, false, 0).path).size();
      }
    }
    benchmark::DoNotOptimize(pieces);
  }
}
BENCHMARK(BM_EraseEvent)->Arg(0)->Arg(1)->ArgNames({"open"})->Unit(benchmark::kMillisecond);

void BM_KnifeFilled(benchmark::State& state) {
  const std::vector<Point> stroke = wavy_track(200);
  const std::vector<PathData> objects = curved_objects();
  for (auto _ : state) {
    const PathData region = knife_region(stroke, 4 * 600, 0.02 * 600);
    std::size_t pieces = 0;
    for (const PathData& o : objects) pieces += knife_cut_filled(o, region, false, 0).pieces.size();
    benchmark::DoNotOptimize(pieces);
  }
}
BENCHMARK(BM_KnifeFilled)->Unit(benchmark::kMillisecond);

std::string mixed_shapes(int n) {
  std::string body = "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>";
  char buf[200];
  for (int i = 0; i < n; ++i) {
    const int x = i % 100 * 10, y = i / 100 * 10;
    switch (i % 4) {
      case 0:
        std::snprintf(buf, sizeof buf, "<rect x='%d' y='%d' width='8' height='6' rx='2'/>", x, y);
        break;
      case 1:
        std::snprintf(buf, sizeof buf, "<circle cx='%d' cy='%d' r='4'/>", x + 4, y + 4);
        break;
      case 2:
        std::snprintf(buf, sizeof buf, "<ellipse cx='%d' cy='%d' rx='4' ry='2'/>", x + 4, y + 4);
        break;
      default:
        std::snprintf(buf, sizeof buf, "<polygon points='%d,%d %d,%d %d,%d'/>", x, y, x + 8, y,
                      x + 4, y + 8);
    }
    body += buf;
  }
  return body + "</svg>";
}

std::vector<std::uint64_t> top_children(const Scene& scene) {
  std::vector<std::uint64_t> ids;
  for (const Node& c : scene.root().children.front().children) ids.push_back(c.nid);
  return ids;
}

void BM_ConvertToPath(benchmark::State& state) {
  const std::string text = mixed_shapes(10000);
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene(parse(text));
    const std::vector<std::uint64_t> ids = top_children(scene);
    state.ResumeTiming();
    int n = 0;
    const ConvertToPathResult r =
        convert_to_path(scene, ids, [&n] { return "p" + std::to_string(++n); });
    benchmark::DoNotOptimize(r.converted);
  }
}
BENCHMARK(BM_ConvertToPath)->Unit(benchmark::kMillisecond);

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void compare_with_inkscape() {
  if (std::system("command -v inkscape >/dev/null 2>&1") != 0) {
    std::printf("inkscape not found: peer comparison skipped\n");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fenwa_path_ops_bench";
  std::filesystem::create_directories(dir);
  const std::string text = mixed_shapes(10000);
  std::ofstream(dir / "in.svg") << text;
  const std::string cmd = "inkscape --actions='select-all;object-to-path' --export-filename='" +
                          (dir / "out.svg").string() + "' '" + (dir / "in.svg").string() +
                          "' >/dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double peer = seconds_since(t0);
  double ours = 1e30;
  for (int i = 0; i < 3; ++i) {
    Scene scene(parse(text));
    const auto t1 = std::chrono::steady_clock::now();
    const std::vector<std::uint64_t> ids = top_children(scene);
    int n = 0;
    convert_to_path(scene, ids, [&n] { return "p" + std::to_string(++n); });
    ours = std::min(ours, seconds_since(t1));
  }
  if (rc != 0) {
    std::printf("inkscape failed: peer comparison skipped\n");
    return;
  }
  std::printf("convert 10000 shapes: ours %.1f ms, inkscape (whole process) %.1f ms, ratio %.1fx\n",
              ours * 1e3, peer * 1e3, peer / ours);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  compare_with_inkscape();
  return 0;
}
