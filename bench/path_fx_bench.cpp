// Selection path operations on 1,000 stroked shapes of 10,000 segments in all: outline stroke,
// expand with outlining and offset at 2 px; and hatch fill of 100 shapes at spacing 1. When
// Inkscape is installed, its stroke-to-path and path-offset run on the same file in the same run:
// the report gives both times and the overlap of the two results drawn by rsvg-convert
// (intersection over union of the covered pixels).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/path_ops/expand.h"
#include "geometry/path_ops/offset_path.h"
#include "geometry/path_ops/outline_stroke.h"
#include "geometry/path_ops/selection_effects.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

// 1,000 shapes of 10 segments on a 32 x 32 grid of 30 px cells: closed filled stars and open
// zigzags with round caps, every one stroked 2 wide.
std::string stroked_shapes(int n) {
  std::string body =
      "<svg xmlns='http://www.w3.org/2000/svg' width='960' height='960' viewBox='0 0 960 960'>";
  char buf[160];
  for (int i = 0; i < n; ++i) {
    const double cx = i % 32 * 30 + 15, cy = i / 32 * 30 + 15;
    std::string d;
    const bool closed = i % 2 == 0;
    const int points = closed ? 10 : 11;
    for (int k = 0; k < points; ++k) {
      double x, y;
      if (closed) {
        const double a = k * 2 * M_PI / 10, r = k % 2 ? 5 : 11;
        x = cx + r * std::cos(a);
        y = cy + r * std::sin(a);
      } else {
        x = cx - 10 + k * 2;
        y = cy + (k % 2 ? 6 : -6);
      }
      std::snprintf(buf, sizeof buf, "%s%.2f,%.2f", k == 0 ? "M" : "L", x, y);
      d += buf;
    }
    if (closed) d += "Z";
    body += "<path d='" + d + "' stroke='#" + (closed ? std::string("204080") : "A02020") +
            "' stroke-width='2' " +
            (closed ? "fill='#E0C040'" : "fill='none' stroke-linecap='round'") + "/>";
  }
  return body + "</svg>";
}

std::vector<std::uint64_t> top_children(const Scene& scene) {
  std::vector<std::uint64_t> ids;
  for (const Node& c : scene.root().children.front().children) ids.push_back(c.nid);
  return ids;
}

using Command = std::function<void(Scene&, const std::vector<std::uint64_t>&, const IdSource&)>;

void run_command(benchmark::State& state, const std::string& text, const Command& command) {
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene(parse(text));
    const std::vector<std::uint64_t> ids = top_children(scene);
    int n = 0;
    const IdSource next = [&n] { return "p" + std::to_string(++n); };
    state.ResumeTiming();
    command(scene, ids, next);
  }
}

const Command kOutline = [](Scene& s, const std::vector<std::uint64_t>& ids, const IdSource& n) {
  benchmark::DoNotOptimize(outline_stroke(s, ids, n).changed);
};
const Command kExpand = [](Scene& s, const std::vector<std::uint64_t>& ids, const IdSource& n) {
  benchmark::DoNotOptimize(expand_selection(s, ids, n, true, {}).count);
};
const Command kOffset = [](Scene& s, const std::vector<std::uint64_t>& ids, const IdSource& n) {
  benchmark::DoNotOptimize(offset_selection(s, ids, "miter", n, {}, 2).count);
};

void BM_OutlineStroke(benchmark::State& state) {
  run_command(state, stroked_shapes(1000), kOutline);
}
BENCHMARK(BM_OutlineStroke)->Unit(benchmark::kMillisecond);

void BM_ExpandSelection(benchmark::State& state) {
  run_command(state, stroked_shapes(1000), kExpand);
}
BENCHMARK(BM_ExpandSelection)->Unit(benchmark::kMillisecond);

void BM_OffsetSelection(benchmark::State& state) {
  run_command(state, stroked_shapes(1000), kOffset);
}
BENCHMARK(BM_OffsetSelection)->Unit(benchmark::kMillisecond);

void BM_HatchSelection(benchmark::State& state) {
  run_command(state, stroked_shapes(100),
              [](Scene& s, const std::vector<std::uint64_t>& ids, const IdSource& n) {
                benchmark::DoNotOptimize(hatch_selection(s, ids, 45, 1, 0.5, "", n).changed);
              });
}
BENCHMARK(BM_HatchSelection)->Unit(benchmark::kMillisecond);

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Covered pixels (alpha above half) of an SVG file drawn by rsvg-convert; empty on failure.
std::vector<bool> coverage(const std::filesystem::path& svg) {
  const std::filesystem::path png = svg.string() + ".png";
  const std::string cmd =
      "rsvg-convert -f png '" + svg.string() + "' -o '" + png.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  std::vector<bool> out;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    out.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        out[static_cast<std::size_t>(y) * w + x] = (px >> 24) > 127;
      }
  }
  cairo_surface_destroy(s);
  return out;
}

double overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
  if (a.empty() || a.size() != b.size()) return -1;
  std::size_t both = 0, either = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either ? static_cast<double>(both) / either : 1;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void compare_with_inkscape() {
  if (std::system("command -v inkscape >/dev/null 2>&1") != 0) {
    std::printf("inkscape not found: peer comparison skipped\n");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fenwa_path_fx_bench";
  std::filesystem::create_directories(dir);
  const std::string text = stroked_shapes(1000);
  std::ofstream(dir / "in.svg") << text;
  auto peer_seconds = [&](const std::string& actions, const std::string& out) {
    const std::string cmd = "inkscape --actions='" + actions + "' --export-filename='" +
                            (dir / out).string() + "' '" + (dir / "in.svg").string() +
                            "' >/dev/null 2>&1";
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    return rc == 0 ? seconds_since(t0) : -1.0;
  };
  // Start-up and file input/output, taken off the peer's times.
  const double base = peer_seconds("select-all", "base.svg");
  struct Case {
    const char* name;
    const char* actions;
    Command command;
  };
  const Case cases[] = {
      {"outline_stroke", "select-all;object-stroke-to-path", kOutline},
      {"expand_selection", "select-all;object-stroke-to-path", kExpand},
      {"offset_selection", "select-all;path-offset", kOffset},
  };
  std::printf("%-18s %10s %14s %14s %9s\n", "command", "ours ms", "inkscape ms", "(less base)",
              "overlap");
  for (const Case& c : cases) {
    const std::string peer_out = std::string(c.name) + "_inkscape.svg";
    const double peer = peer_seconds(c.actions, peer_out);
    double ours = 1e30;
    std::string result;
    for (int i = 0; i < 3; ++i) {
      Scene scene(parse(text));
      const std::vector<std::uint64_t> ids = top_children(scene);
      int n = 0;
      const auto t0 = std::chrono::steady_clock::now();
      c.command(scene, ids, [&n] { return "p" + std::to_string(++n); });
      ours = std::min(ours, seconds_since(t0));
      result = serialize(scene.doc);
    }
    const std::string ours_out = std::string(c.name) + "_fenwa.svg";
    std::ofstream(dir / ours_out) << result;
    // Inkscape 1.2 runs some path verbs only with a desktop: from the command line they leave
    // the file as it was, and there is then nothing to compare with.
    if (peer >= 0 && read_file(dir / peer_out) == read_file(dir / "base.svg")) {
      std::printf("%-18s %10.1f %14s %14s %9s\n", c.name, ours * 1e3, "no change", "-", "-");
      continue;
    }
    const double iou = peer < 0 ? -1 : overlap(coverage(dir / ours_out), coverage(dir / peer_out));
    std::printf("%-18s %10.1f %14.1f %14.1f %9.4f\n", c.name, ours * 1e3, peer * 1e3,
                (peer - base) * 1e3, iou);
  }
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
