// The geometry kernel under load: the union of two 1,000-cubic paths, the union of 200
// overlapping glyph-like outlines, and the stroke outline and dashing of a 10,000-segment path.
// With FENWA_BENCH_WRITE_SVG=<dir> set, the union inputs are also written there as SVG files
// (two-cubic-paths.svg, glyphs.svg), so that bench/path_union_peer.sh can time a peer on exactly
// the same geometry.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/float_path.h"
#include "geometry/path_effect_kernel.h"
#include "geometry/path_ops.h"
#include "geometry/stroker.h"

namespace {

using namespace svgscene;

FPoint fp(double x, double y) { return FPoint{float(x), float(y)}; }

// A closed wavy blob of n cubic pieces: rising angles, radii that wander, smooth joins.
FloatPath blob(std::mt19937& rng, double cx, double cy, double r, int n) {
  std::uniform_real_distribution<double> wobble(0.8, 1.0);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double rr = r * wobble(rng);
    pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  FloatPath p;
  p.move_to(fp(pts[0].x, pts[0].y));
  for (int i = 0; i < n; ++i) {
    const Point a = pts[i], b = pts[(i + 1) % n];
    const Point pa = pts[(i + n - 1) % n], nb = pts[(i + 2) % n];
    p.cubic_to(fp(a.x + (b.x - pa.x) / 6, a.y + (b.y - pa.y) / 6),
               fp(b.x - (nb.x - a.x) / 6, b.y - (nb.y - a.y) / 6), fp(b.x, b.y));
  }
  p.close();
  return p;
}

// A glyph-like outline: a rounded "O" (outer contour and a counter wound the other way) with a
// stem, all cubics and lines.
FloatPath glyph(double x, double y, double s) {
  FloatPath p;
  const double k = 0.5523;
  auto ellipse = [&](double cx, double cy, double rx, double ry, bool reverse) {
    const double sy = reverse ? -1 : 1;
    p.move_to(fp(cx + rx, cy));
    p.cubic_to(fp(cx + rx, cy + sy * k * ry), fp(cx + k * rx, cy + sy * ry), fp(cx, cy + sy * ry));
    p.cubic_to(fp(cx - k * rx, cy + sy * ry), fp(cx - rx, cy + sy * k * ry), fp(cx - rx, cy));
    p.cubic_to(fp(cx - rx, cy - sy * k * ry), fp(cx - k * rx, cy - sy * ry), fp(cx, cy - sy * ry));
    p.cubic_to(fp(cx + k * rx, cy - sy * ry), fp(cx + rx, cy - sy * k * ry), fp(cx + rx, cy));
    p.close();
  };
  ellipse(x + 0.5 * s, y + 0.5 * s, 0.45 * s, 0.5 * s, false);
  ellipse(x + 0.5 * s, y + 0.5 * s, 0.25 * s, 0.32 * s, true);
  p.move_to(fp(x + 0.85 * s, y));
  p.line_to(fp(x + s, y));
  p.line_to(fp(x + s, y + 1.1 * s));
  p.line_to(fp(x + 0.85 * s, y + 1.1 * s));
  p.close();
  return p;
}

std::vector<FloatPath> glyphs() {
  std::vector<FloatPath> out;
  for (int i = 0; i < 200; ++i) {
    // Rows of 20, each glyph overlapping its neighbours.
    out.push_back(glyph((i % 20) * 14.37 + (i / 20) * 3.1, (i / 20) * 16.3, 20));
  }
  return out;
}

// 10,000 segments: a walk of lines and cubics.
FloatPath long_path() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> step(-20, 20);
  FloatPath p;
  double x = 0, y = 0;
  p.move_to(fp(x, y));
  for (int i = 0; i < 10'000; ++i) {
    const double nx = x + step(rng) + 5, ny = y + step(rng);
    if (i % 2) {
      p.cubic_to(fp(x + step(rng), y + step(rng)), fp(nx + step(rng), ny + step(rng)), fp(nx, ny));
    } else {
      p.line_to(fp(nx, ny));
    }
    x = nx;
    y = ny;
  }
  return p;
}

std::pair<FloatPath, FloatPath> two_cubic_paths() {
  std::mt19937 rng(5);
  return {blob(rng, 0, 0, 500, 1000), blob(rng, 300, 100, 500, 1000)};
}

// Path data text with every coordinate exactly as the kernel holds it (shortest float text).
std::string svg_d(const FloatPath& p) {
  std::string d;
  auto num = [&](float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    d.append(buf, r.ptr);
    d += ' ';
  };
  FloatPath::Iter it(p);
  PathStep st;
  while (it.next(st)) {
    switch (st.verb) {
      case PathVerb::move:
        d += "M ";
        num(st.pts[0].x);
        num(st.pts[0].y);
        break;
      case PathVerb::line:
        d += "L ";
        num(st.pts[1].x);
        num(st.pts[1].y);
        break;
      case PathVerb::cubic:
        d += "C ";
        for (int i = 1; i <= 3; ++i) {
          num(st.pts[i].x);
          num(st.pts[i].y);
        }
        break;
      case PathVerb::close:
        d += "Z ";
        break;
      default:
        break;  // the inputs hold only lines and cubics
    }
  }
  return d;
}

void write_inputs() {
  const char* dir = std::getenv("FENWA_BENCH_WRITE_SVG");
  if (!dir || !*dir) return;
  const auto [a, b] = two_cubic_paths();
  {
    std::ofstream out(std::string(dir) + "/two-cubic-paths.svg");
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-600 -600 1500 1300\">\n"
        << "<path d=\"" << svg_d(a) << "\"/>\n<path d=\"" << svg_d(b) << "\"/>\n</svg>\n";
  }
  std::ofstream out(std::string(dir) + "/glyphs.svg");
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 320 180\">\n";
  for (const FloatPath& g : glyphs()) out << "<path d=\"" << svg_d(g) << "\"/>\n";
  out << "</svg>\n";
}

void BM_UnionTwoCubicPaths(benchmark::State& state) {
  const auto [a, b] = two_cubic_paths();
  const auto method = static_cast<PathOpMethod>(state.range(0));
  for (auto _ : state) {
    KernelResult r = path_op(a, b, PathOp::unite, method);
    benchmark::DoNotOptimize(r);
    if (!r.ok()) state.SkipWithError("union failed");
  }
}
BENCHMARK(BM_UnionTwoCubicPaths)
    ->Arg(int(PathOpMethod::automatic))
    ->Arg(int(PathOpMethod::polygons))
    ->Unit(benchmark::kMillisecond);

void BM_UnionGlyphs(benchmark::State& state) {
  const std::vector<FloatPath> g = glyphs();
  const auto method = static_cast<PathOpMethod>(state.range(0));
  for (auto _ : state) {
    // Pairwise rounds keep operands balanced.
    std::vector<FloatPath> level = g;
    while (level.size() > 1) {
      std::vector<FloatPath> next;
      for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
        KernelResult r = path_op(level[i], level[i + 1], PathOp::unite, method);
        next.push_back(r.ok() ? std::move(r.path) : level[i]);
      }
      if (level.size() % 2) next.push_back(level.back());
      level = std::move(next);
    }
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_UnionGlyphs)
    ->Arg(int(PathOpMethod::automatic))
    ->Arg(int(PathOpMethod::polygons))
    ->Unit(benchmark::kMillisecond);

void BM_StrokeOutline10k(benchmark::State& state) {
  const FloatPath p = long_path();
  StrokeParams sp;
  sp.width = 4;
  sp.join = static_cast<StrokeJoin>(state.range(0));
  sp.cap = StrokeCap::round;
  for (auto _ : state) {
    KernelResult r = stroke_to_fill(p, sp);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StrokeOutline10k)
    ->Arg(int(StrokeJoin::miter))
    ->Arg(int(StrokeJoin::round))
    ->Unit(benchmark::kMillisecond);

void BM_StrokeOutlineSimplified10k(benchmark::State& state) {
  const FloatPath p = long_path();
  StrokeParams sp;
  sp.width = 4;
  for (auto _ : state) {
    KernelResult r = stroke_to_fill(p, sp);
    KernelResult s = simplify_path(r.path);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_StrokeOutlineSimplified10k)->Unit(benchmark::kMillisecond);

void BM_Dash10k(benchmark::State& state) {
  const FloatPath p = long_path();
  const PathEffectRef dash = make_dash_effect({12, 6, 2, 6}, 0);
  for (auto _ : state) {
    KernelResult r = dash->filter(p);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Dash10k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  write_inputs();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
