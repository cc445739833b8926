// The facade's pathfinder and edits: unite of 200 overlapping glyph-like outlines (beside
// Inkscape's path union on the same file when it is installed, timed as its run minus a plain
// open-and-save), divide of 16 overlapping circles, and shape creation and a colour change on
// one element of the 100,000-element document (goal: under 16 ms each, node-id strings
// included), also with a stale node-id string in the array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_documents.h"
#include "facade/model.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string num(double v) {
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}

// A rounded "O" with a counter wound the other way and a stem, all cubics and lines.
std::string glyph_d(double x, double y, double s) {
  std::string d;
  const double k = 0.5523;
  auto ellipse = [&](double cx, double cy, double rx, double ry, bool reverse) {
    const double sy = reverse ? -1 : 1;
    d += "M" + num(cx + rx) + " " + num(cy);
    d += "C" + num(cx + rx) + " " + num(cy + sy * k * ry) + " " + num(cx + k * rx) + " " +
         num(cy + sy * ry) + " " + num(cx) + " " + num(cy + sy * ry);
    d += "C" + num(cx - k * rx) + " " + num(cy + sy * ry) + " " + num(cx - rx) + " " +
         num(cy + sy * k * ry) + " " + num(cx - rx) + " " + num(cy);
    d += "C" + num(cx - rx) + " " + num(cy - sy * k * ry) + " " + num(cx - k * rx) + " " +
         num(cy - sy * ry) + " " + num(cx) + " " + num(cy - sy * ry);
    d += "C" + num(cx + k * rx) + " " + num(cy - sy * ry) + " " + num(cx + rx) + " " +
         num(cy - sy * k * ry) + " " + num(cx + rx) + " " + num(cy) + "Z";
  };
  ellipse(x + 0.5 * s, y + 0.5 * s, 0.45 * s, 0.5 * s, false);
  ellipse(x + 0.5 * s, y + 0.5 * s, 0.25 * s, 0.32 * s, true);
  d += "M" + num(x + 0.85 * s) + " " + num(y) + "L" + num(x + s) + " " + num(y) + "L" + num(x + s) +
       " " + num(y + 1.1 * s) + "L" + num(x + 0.85 * s) + " " + num(y + 1.1 * s) + "Z";
  return d;
}

std::string glyphs_body(json& ids) {
  std::string body;
  for (int i = 0; i < 200; ++i) {
    body += "<path data-fnwa-nid=\"" + std::to_string(i + 1) + "\" d=\"" +
            glyph_d((i % 20) * 14.37 + (i / 20) * 3.1, (i / 20) * 16.3, 20) + "\"/>";
    ids.push_back(std::to_string(i + 1));
  }
  return body;
}

std::string circles_body(json& ids) {
  std::string body;
  for (int i = 0; i < 16; ++i) {
    body += "<circle data-fnwa-nid=\"" + std::to_string(i + 1) + "\" cx=\"" +
            num(50 + 25 * (i % 4) + 3 * (i / 4)) + "\" cy=\"" + num(50 + 25 * (i / 4)) +
            "\" r=\"30\"/>";
    ids.push_back(std::to_string(i + 1));
  }
  return body;
}

std::string wrap(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 320 180\"><g><title>L</title>" +
         body + "</g></svg>";
}

void run_pathfinder(benchmark::State& state, const std::string& doc, const json& ids,
                    const char* op, bool ex) {
  fenwa::FNWASkiaModel model;
  for (auto _ : state) {
    state.PauseTiming();
    model.loadMasterSVG(doc);
    state.ResumeTiming();
    const json out = ex ? model.masterPathfinderEx(ids, op) : model.masterPathfinder(ids, op);
    if (out.empty()) state.SkipWithError("no result");
    benchmark::DoNotOptimize(out.size());
  }
}

void BM_PathfinderUniteGlyphs(benchmark::State& state) {
  json ids = json::array();
  const std::string doc = wrap(glyphs_body(ids));
  run_pathfinder(state, doc, ids, "unite", false);
}

void BM_PathfinderDivideCircles(benchmark::State& state) {
  json ids = json::array();
  const std::string doc = wrap(circles_body(ids));
  run_pathfinder(state, doc, ids, "divide", true);
}

fenwa::FNWASkiaModel& large_model() {
  static fenwa::FNWASkiaModel* model = [] {
    auto* m = new fenwa::FNWASkiaModel;
    m->loadMasterSVG(fenwa::bench::generated_document());
    m->masterSeedUnmarkedNids();
    return m;
  }();
  return *model;
}

void BM_CreateShapeLarge(benchmark::State& state) {
  fenwa::FNWASkiaModel& model = large_model();
  for (auto _ : state) {
    const std::optional<std::string> mark = model.masterCreateShape("rect", "", 1, 2, 30, 40);
    if (!mark) state.SkipWithError("no shape");
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
}

void set_color_large(benchmark::State& state, const json& ids) {
  fenwa::FNWASkiaModel& model = large_model();
  static int i = 0;
  // The first colour change links every colour of the document to a swatch once; time the
  // changes after it.
  model.masterSetColor(ids, "fill", (++i % 2) ? "#123456" : "#654321");
  for (auto _ : state) {
    const bool ok = model.masterSetColor(ids, "fill", (++i % 2) ? "#123456" : "#654321");
    if (!ok) state.SkipWithError("no change");
  }
}

void BM_SetColorLarge(benchmark::State& state) { set_color_large(state, json{"5000"}); }

void BM_SetColorLargeStaleId(benchmark::State& state) {
  set_color_large(state, json{"no-such-node", "5000", "99999999"});
}

BENCHMARK(BM_PathfinderUniteGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathfinderDivideCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateShapeLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetColorLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetColorLargeStaleId)->Unit(benchmark::kMillisecond);

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void report_inkscape_peer() {
  if (std::system("command -v inkscape >/dev/null 2>&1") != 0) {
    std::printf("\ninkscape is not installed: the path-union peer comparison is skipped\n");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fenwa_pathfinder";
  std::filesystem::create_directories(dir);
  const std::filesystem::path in = dir / "glyphs.svg";
  const std::filesystem::path out = dir / "out.svg";
  json ids = json::array();
  const std::string doc = wrap(glyphs_body(ids));
  std::ofstream(in) << doc;
  double peer = 1e30, base = 1e30;
  for (int i = 0; i < 3; ++i) {
    Clock::time_point t0 = Clock::now();
    const std::string cmd = "inkscape '" + in.string() +
                            "' --actions='select-all;path-union' --export-filename='" +
                            out.string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      std::printf("\ninkscape failed: peer comparison skipped\n");
      return;
    }
    peer = std::min(peer, ms_since(t0));
    t0 = Clock::now();
    const std::string plain =
        "inkscape '" + in.string() + "' --export-filename='" + out.string() + "' >/dev/null 2>&1";
    if (std::system(plain.c_str()) != 0) return;
    base = std::min(base, ms_since(t0));
  }
  double ours = 1e30;
  for (int i = 0; i < 3; ++i) {
    fenwa::FNWASkiaModel model;
    model.loadMasterSVG(doc);
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(model.masterPathfinder(ids, "unite").size());
    ours = std::min(ours, ms_since(t0));
  }
  const double unite = std::max(1e-3, peer - base);
  std::printf(
      "\nunite of 200 glyphs: ours %.1f ms, inkscape path-union %.1f ms (its run minus a "
      "plain open-and-save), ratio %.2f\n",
      ours, unite, unite / ours);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  report_inkscape_peer();
  return 0;
}
