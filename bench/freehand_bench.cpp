// Freehand fitting under load. The live fitter's cost per pointer sample over 5,000-point strokes
// (one curvy, one straight: a straight tail never freezes, so its refits grow with the stroke),
// with the distribution of single pushes printed after the runs (budget: p99 under 1 ms); the
// one-pass fit against lib2geom's bezier_fit_cubic_r on the same points (time, segments, largest
// distance from the points to the fit); the corner-aware outline fit and the path clean-up on
// 10^5 points. The clean-up's peer, Inkscape's path simplification, runs on the same path when
// inkscape is installed and is skipped otherwise.
#include <2geom/bezier-utils.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/freehand/curve_fit.h"
#include "geometry/freehand/outline_fit.h"
#include "geometry/freehand/path_cleanup.h"

namespace {

using namespace svgscene;
using Clock = std::chrono::steady_clock;

constexpr int kStroke = 5000;
constexpr double kTol = 2.5;  // the pencil's squared tolerance at zoom 1

// A hand-drawn-looking stroke: loops and waves with a little jitter, about one unit per sample.
std::vector<FitPoint> curvy_stroke(int n) {
  std::mt19937 rng(7);
  std::normal_distribution<double> jitter(0, 0.15);
  std::vector<FitPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double t = i * 0.01;
    pts.push_back({i * 0.5 + 30 * std::sin(t * 1.3) + jitter(rng),
                   40 * std::sin(t * 0.7) + 25 * std::cos(t * 2.9) + jitter(rng)});
  }
  return pts;
}

std::vector<FitPoint> straight_stroke(int n) {
  std::vector<FitPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({i * 0.8, i * 0.3});
  return pts;
}

const std::vector<FitPoint>& stroke_for(int kind) {
  static const std::vector<FitPoint> curvy = curvy_stroke(kStroke);
  static const std::vector<FitPoint> straight = straight_stroke(kStroke);
  return kind == 0 ? curvy : straight;
}

// Whole strokes pushed point by point; the rate counter counts pushes. Arg 1 also reads cubics()
// after every push, as a live stroke that redraws on every sample does.
void BM_IncrementalPush(benchmark::State& state) {
  const std::vector<FitPoint>& pts = stroke_for(static_cast<int>(state.range(0)));
  const bool read = state.range(1) != 0;
  for (auto _ : state) {
    IncrementalFit fit(kTol);
    for (const FitPoint& p : pts) {
      fit.push(p);
      if (read) benchmark::DoNotOptimize(fit.cubics().size());
    }
    benchmark::DoNotOptimize(fit.frozen.size());
  }
  state.SetLabel(std::string(state.range(0) == 0 ? "curvy" : "straight") +
                 (read ? " push+cubics" : " push"));
  // items_per_second: pushes per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size()));
}
BENCHMARK(BM_IncrementalPush)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// lib2geom's recursive fitter on the same points and squared tolerance.
std::vector<CubicSeg> fit_lib2geom(const std::vector<FitPoint>& pts, double tol) {
  std::vector<Geom::Point> data;
  data.reserve(pts.size());
  for (const FitPoint& p : pts) data.emplace_back(p.x, p.y);
  const unsigned max_beziers = static_cast<unsigned>(pts.size());
  std::vector<Geom::Point> out(4 * static_cast<std::size_t>(max_beziers));
  const int n = Geom::bezier_fit_cubic_r(out.data(), data.data(), static_cast<int>(data.size()),
                                         tol, max_beziers);
  std::vector<CubicSeg> segs;
  for (int i = 0; i < n; ++i) {
    const Geom::Point* b = &out[4 * static_cast<std::size_t>(i)];
    segs.push_back(
        {{b[0][0], b[0][1]}, {b[1][0], b[1][1]}, {b[2][0], b[2][1]}, {b[3][0], b[3][1]}});
  }
  return segs;
}

// Arg 0: fit_curve; arg 1: lib2geom's bezier_fit_cubic_r on the same points.
void BM_FitCurve(benchmark::State& state) {
  const std::vector<FitPoint>& pts = stroke_for(0);
  const bool peer = state.range(0) != 0;
  std::size_t segs = 0;
  for (auto _ : state) {
    const std::vector<CubicSeg> fit = peer ? fit_lib2geom(pts, kTol) : fit_curve(pts, kTol);
    segs = fit.size();
    benchmark::DoNotOptimize(fit.data());
  }
  state.SetLabel(peer ? "bezier_fit_cubic_r" : "fit_curve");
  state.counters["segments"] = static_cast<double>(segs);
}
BENCHMARK(BM_FitCurve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A closed outline of 10^5 points: a wobbly blob with a dozen sharp notches, with a little
// noise as a traced or hand-drawn outline has, or smooth as a path operation's result is.
std::vector<FitPoint> big_outline(bool noisy) {
  std::mt19937 rng(11);
  std::normal_distribution<double> jitter(0, noisy ? 0.05 : 0.0);
  std::vector<FitPoint> pts;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    double r = 2000 + 150 * std::sin(7 * a) + 60 * std::cos(23 * a);
    const double notch = std::fmod(a * 12 / (2 * std::numbers::pi), 1.0);
    if (notch < 0.02) r -= 80 * (1 - std::fabs(notch - 0.01) / 0.01);  // a sharp V
    pts.push_back({r * std::cos(a) + jitter(rng), r * std::sin(a) + jitter(rng)});
  }
  return pts;
}

void BM_SimplifyPath100k(benchmark::State& state) {
  static const std::vector<FitPoint> pts = big_outline(true);
  std::size_t segs = 0;
  for (auto _ : state) {
    const FitPathResult r = simplify_path(resample_for_fit(pts, 0, 0.05), 0.5, true, 30);
    segs = r.segs.size();
    benchmark::DoNotOptimize(r.segs.data());
  }
  state.counters["segments"] = static_cast<double>(segs);
}
BENCHMARK(BM_SimplifyPath100k)->Unit(benchmark::kMillisecond);

// The outline as the path operations hand it over: absolute commands as tokens, lines along
// the notches and short cubics elsewhere, 10^5 segments.
const std::string& big_path_d() {
  static const std::string d = [] {
    const std::vector<FitPoint> pts = big_outline(false);
    std::string s = "M " + r3str(pts[0].x) + " " + r3str(pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const FitPoint a = pts[i - 1], b = pts[i];
      if (i % 2) {
        s += " L " + r3str(b.x) + " " + r3str(b.y);
      } else {
        s += " C " + r3str(a.x + (b.x - a.x) / 3) + " " + r3str(a.y + (b.y - a.y) / 3) + " " +
             r3str(a.x + 2 * (b.x - a.x) / 3) + " " + r3str(a.y + 2 * (b.y - a.y) / 3) + " " +
             r3str(b.x) + " " + r3str(b.y);
      }
    }
    return s + " Z";
  }();
  return d;
}

void BM_CleanPathD100k(benchmark::State& state) {
  const std::string& d = big_path_d();
  std::string cleaned;
  for (auto _ : state) {
    cleaned = clean_path_d(d, 0.1);
    benchmark::DoNotOptimize(cleaned.data());
  }
  const auto segments = [](const std::string& s) {
    return static_cast<double>(std::count(s.begin(), s.end(), 'C') +
                               std::count(s.begin(), s.end(), 'L'));
  };
  state.counters["segs_in"] = segments(d);
  state.counters["segs_out"] = segments(cleaned);
}
BENCHMARK(BM_CleanPathD100k)->Unit(benchmark::kMillisecond);

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Single pushes timed one by one: the percentiles, and how the cost grows along the stroke.
void report_push_distribution() {
  std::printf("\nIncrementalFit::push over %d-point strokes, tolerance %g (budget p99 < 1 ms)\n",
              kStroke, kTol);
  std::printf("%-9s %9s %9s %9s %9s   mean us per push by 1000-point stretch\n", "stroke", "p50 us",
              "p99 us", "max us", "frozen");
  for (int kind : {0, 1}) {
    const std::vector<FitPoint>& pts = stroke_for(kind);
    std::vector<double> us;
    us.reserve(pts.size());
    IncrementalFit fit(kTol);
    for (const FitPoint& p : pts) {
      const Clock::time_point t0 = Clock::now();
      fit.push(p);
      us.push_back(ms_since(t0) * 1000);
    }
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    const auto pct = [&](double q) {
      return sorted[static_cast<std::size_t>(q * (sorted.size() - 1))];
    };
    std::printf("%-9s %9.2f %9.2f %9.2f %9zu  ", kind == 0 ? "curvy" : "straight", pct(0.5),
                pct(0.99), sorted.back(), fit.frozen.size());
    for (std::size_t from = 0; from < us.size(); from += 1000) {
      double sum = 0;
      const std::size_t to = std::min(us.size(), from + 1000);
      for (std::size_t i = from; i < to; ++i) sum += us[i];
      std::printf(" %7.2f", sum / static_cast<double>(to - from));
    }
    std::printf("\n");
  }
}

void report_fit_comparison() {
  const std::vector<FitPoint>& pts = stroke_for(0);
  std::printf("\nfit_curve against lib2geom bezier_fit_cubic_r, %zu points, squared tolerance %g\n",
              pts.size(), kTol);
  std::printf("%-22s %9s %9s %12s\n", "fitter", "ms", "segments", "deviation");
  double ours_ms = 1e30, peer_ms = 1e30;
  std::vector<CubicSeg> ours, peer;
  for (int i = 0; i < 5; ++i) {
    Clock::time_point t0 = Clock::now();
    ours = fit_curve(pts, kTol);
    ours_ms = std::min(ours_ms, ms_since(t0));
    t0 = Clock::now();
    peer = fit_lib2geom(pts, kTol);
    peer_ms = std::min(peer_ms, ms_since(t0));
  }
  std::printf("%-22s %9.3f %9zu %12.4f\n", "fit_curve", ours_ms, ours.size(),
              fit_deviation(pts, ours));
  std::printf("%-22s %9.3f %9zu %12.4f\n", "bezier_fit_cubic_r", peer_ms, peer.size(),
              fit_deviation(pts, peer));
  std::printf("time ratio lib2geom / ours: %.2f (above 1: ours faster)\n", peer_ms / ours_ms);
}

void report_inkscape_peer() {
  if (std::system("command -v inkscape >/dev/null 2>&1") != 0) {
    std::printf("\ninkscape is not installed: the path-simplify peer comparison is skipped\n");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fenwa_freehand";
  std::filesystem::create_directories(dir);
  const std::filesystem::path in = dir / "outline.svg";
  const std::filesystem::path out = dir / "out.svg";
  std::ofstream(in) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-2500 -2500 5000 "
                       "5000\"><path d=\""
                    << big_path_d() << "\"/></svg>";
  double peer = 1e30, base = 1e30;
  for (int i = 0; i < 3; ++i) {
    Clock::time_point t0 = Clock::now();
    const std::string cmd = "inkscape '" + in.string() +
                            "' --actions='select-all;path-simplify' --export-filename='" +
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
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(clean_path_d(big_path_d(), 0.1).size());
    ours = std::min(ours, ms_since(t0));
  }
  const double simplify = std::max(1e-3, peer - base);
  std::printf(
      "\npath clean-up on 10^5 segments: ours %.1f ms, inkscape path-simplify %.1f ms "
      "(its run minus a plain open-and-save), ratio %.2f\n",
      ours, simplify, simplify / ours);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  report_push_distribution();
  report_fit_comparison();
  report_inkscape_peer();
  return 0;
}
