// Filter engine throughput on a 2000 x 2000 filter region: blur (deviation 2 and 20), turbulence,
// lighting and a five-primitive drop-shadow chain, in megapixels per second. After the Google
// Benchmark runs, the same filtered documents are rendered by rsvg-convert (as a child process, on
// SVG files this program writes) and the ratio is printed; rsvg's time for the document without
// its filter is subtracted, so both sides count only the filter.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "canvas/cairo_owner.h"
#include "render/filter_reader.h"
#include "scene/reader.h"

namespace {

using namespace svgscene;

constexpr int kSize = 2000;

struct Case {
  const char* name;
  const char* primitives;
};

const Case kCases[] = {
    {"blur_sigma2", "<feGaussianBlur stdDeviation='2'/>"},
    {"blur_sigma20", "<feGaussianBlur stdDeviation='20'/>"},
    {"turbulence", "<feTurbulence baseFrequency='0.01' numOctaves='4' seed='3'/>"},
    {"lighting",
     "<feDiffuseLighting in='SourceAlpha' surfaceScale='6' diffuseConstant='1.2' "
     "lighting-color='#ffe0c0'><fePointLight x='600' y='500' z='400'/></feDiffuseLighting>"},
    {"chain5",
     "<feGaussianBlur in='SourceAlpha' stdDeviation='6'/><feOffset dx='8' dy='8' result='o'/>"
     "<feFlood flood-color='#204060' flood-opacity='0.6'/><feComposite in2='o' operator='in'/>"
     "<feMerge><feMergeNode/><feMergeNode in='SourceGraphic'/></feMerge>"},
};

// The filtered content: a grid of circles, drawn by cairo for our side and written as SVG for the
// peer.
std::string content_svg() {
  std::string s = "<g fill='#3a7' stroke='#124' stroke-width='6'>";
  for (int j = 0; j < 10; ++j) {
    for (int i = 0; i < 10; ++i) {
      s += "<circle cx='" + std::to_string(100 + 200 * i) + "' cy='" +
           std::to_string(100 + 200 * j) + "' r='80'/>";
    }
  }
  return s + "</g>";
}

std::string document(const Case& c, bool with_filter) {
  std::string s =
      "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kSize) + "' height='" +
      std::to_string(kSize) + "'><filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='" +
      std::to_string(kSize) + "' height='" + std::to_string(kSize) + "'>" + c.primitives +
      "</filter><g" + (with_filter ? " filter='url(#f)'" : "") + ">" + content_svg() + "</g></svg>";
  return s;
}

FilterImage draw_source(const PixelRect& working) {
  FilterImage img = *FilterImage::make(working.width(), working.height());
  CairoSurface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(img.data()), CAIRO_FORMAT_ARGB32, img.width(), img.height(),
      img.stride()));
  CairoContext cr(cairo_create(surface.get()));
  cairo_translate(cr.get(), -working.x0, -working.y0);
  cairo_set_line_width(cr.get(), 6);
  for (int j = 0; j < 10; ++j) {
    for (int i = 0; i < 10; ++i) {
      cairo_new_path(cr.get());
      cairo_arc(cr.get(), 100 + 200 * i, 100 + 200 * j, 80, 0, 2 * M_PI);
      cairo_set_source_rgb(cr.get(), 0x33 / 255.0, 0xaa / 255.0, 0x77 / 255.0);
      cairo_fill_preserve(cr.get());
      cairo_set_source_rgb(cr.get(), 0x11 / 255.0, 0x22 / 255.0, 0x44 / 255.0);
      cairo_stroke(cr.get());
    }
  }
  cr.reset();
  cairo_surface_flush(surface.get());
  return img;
}

struct Prepared {
  Document doc;
  FilterChain chain;
  FilterPlan plan;
  FilterImage source;
};

Prepared prepare(const Case& c) {
  Prepared p{parse(document(c, true)), {}, {}, {}};
  const Node* filter = nullptr;
  std::vector<const Node*> stack{&p.doc.root};
  while (!stack.empty() && !filter) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->kind == ElementKind::filter) filter = n;
    for (const Node& ch : n->children) stack.push_back(&ch);
  }
  p.chain = buildFilterChain(*filter, Rect{0, 0, double(kSize), double(kSize)}, kSize, kSize);
  p.plan = plan_filter_chain(p.chain, FilterSpace{}, PixelRect{0, 0, kSize, kSize});
  p.source = draw_source(p.plan.working);
  return p;
}

void BM_Filter(benchmark::State& state, const Case* c) {
  Prepared p = prepare(*c);
  for (auto _ : state) {
    FilterRunResult r = run_filter_chain(p.chain, FilterSpace{}, p.plan, p.source);
    benchmark::DoNotOptimize(r.image.data());
  }
  state.counters["MP/s"] = benchmark::Counter(double(kSize) * kSize / 1e6 * state.iterations(),
                                              benchmark::Counter::kIsRate);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of `runs` wall times of a shell command; negative when it fails.
double time_command(const std::string& cmd, int runs) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    best = std::min(best, seconds_since(t0));
  }
  return best;
}

void compare_with_rsvg() {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    std::printf("rsvg-convert not found: peer comparison skipped\n");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fenwa_filter_bench";
  std::filesystem::create_directories(dir);
  std::printf("\n%-14s %10s %10s %12s %12s %8s\n", "case", "ours ms", "ours MP/s", "rsvg ms",
              "rsvg MP/s", "ratio");
  for (const Case& c : kCases) {
    const auto with = dir / (std::string(c.name) + ".svg");
    const auto without = dir / (std::string(c.name) + "_plain.svg");
    std::ofstream(with) << document(c, true);
    std::ofstream(without) << document(c, false);
    const std::string out = (dir / "out.png").string();
    const double t_with = time_command("rsvg-convert -o '" + out + "' '" + with.string() + "'", 3);
    const double t_without =
        time_command("rsvg-convert -o '" + out + "' '" + without.string() + "'", 3);

    Prepared p = prepare(c);
    double ours = 1e30;
    for (int i = 0; i < 5; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      FilterRunResult r = run_filter_chain(p.chain, FilterSpace{}, p.plan, p.source);
      benchmark::DoNotOptimize(r.image.data());
      ours = std::min(ours, seconds_since(t0));
    }
    const double mp = double(kSize) * kSize / 1e6;
    if (t_with < 0 || t_without < 0) {
      std::printf("%-14s %10.1f %10.1f %12s\n", c.name, ours * 1e3, mp / ours, "rsvg failed");
      continue;
    }
    const double peer = std::max(1e-6, t_with - t_without);
    std::printf("%-14s %10.1f %10.1f %12.1f %12.1f %7.1fx\n", c.name, ours * 1e3, mp / ours,
                peer * 1e3, mp / peer, peer / ours);
  }
  std::printf(
      "(rsvg ms: rsvg-convert with the filter minus without it, best of 3; ratio > 1: ours "
      "faster)\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(c.name, BM_Filter, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  compare_with_rsvg();
  return 0;
}
