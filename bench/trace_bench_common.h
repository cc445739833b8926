// Shared by the tracer's benchmarks: generated photo-like bitmaps, the potrace peer, and the
// peak memory of one trace measured in a child process.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "trace/driver.h"
#include "trace/entry.h"
#include "trace/quantize.h"
#include "trace/trace_api.h"

namespace tracebench {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// A 4:3 picture of about `megapixels` million pixels: smooth light falling across the frame,
// a few soft-edged objects and a little sensor grain, so that it behaves like a photo.
inline const Bitmap& photo(int megapixels) {
  static std::map<int, Bitmap> made;
  auto it = made.find(megapixels);
  if (it != made.end()) return it->second;
  Bitmap b;
  b.width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * 4 / 3)));
  b.height = static_cast<int>(std::lround(megapixels * 1e6 / b.width));
  b.rgba.resize(std::size_t(b.width) * b.height * 4);
  struct Blob {
    double cx, cy, rx, ry, r, g, bl;
  };
  const Blob blobs[] = {{0.3, 0.55, 0.18, 0.22, 200, 60, 40},
                        {0.7, 0.35, 0.12, 0.10, 30, 90, 170},
                        {0.55, 0.75, 0.25, 0.08, 40, 40, 40},
                        {0.15, 0.2, 0.06, 0.09, 240, 220, 60},
                        {0.85, 0.8, 0.1, 0.14, 90, 160, 80}};
  std::uint32_t seed = 12345;
  for (int y = 0; y < b.height; ++y) {
    const double v = double(y) / b.height;
    for (int x = 0; x < b.width; ++x) {
      const double u = double(x) / b.width;
      double r = 120 + 100 * u - 40 * v, g = 150 + 60 * std::sin(3 * u + 2 * v), bl = 200 - 120 * v;
      for (const Blob& o : blobs) {
        const double d = std::hypot((u - o.cx) / o.rx, (v - o.cy) / o.ry);
        const double w = std::clamp((1.15 - d) / 0.3, 0.0, 1.0);  // soft edge
        const double shade = 1 - 0.35 * (u - o.cx) / o.rx;
        r = r * (1 - w) + o.r * shade * w, g = g * (1 - w) + o.g * shade * w,
        bl = bl * (1 - w) + o.bl * shade * w;
      }
      seed = seed * 1664525u + 1013904223u;
      const double grain = double(seed >> 24) / 255.0 * 8 - 4;
      std::uint8_t* p = &b.rgba[(std::size_t(y) * b.width + x) * 4];
      p[0] = std::uint8_t(std::clamp(r + grain, 0.0, 255.0));
      p[1] = std::uint8_t(std::clamp(g + grain, 0.0, 255.0));
      p[2] = std::uint8_t(std::clamp(bl + grain, 0.0, 255.0));
      p[3] = 255;
    }
  }
  return made.emplace(megapixels, std::move(b)).first->second;
}

inline TraceOptions preset(int index) {
  TraceOptions o;
  trace_options_init(&o);
  char name[128];
  trace_preset_name(static_cast<std::uint32_t>(index), name, sizeof name);
  trace_preset_options(name, &o);
  o.max_anchors = 0;
  return o;
}

struct Traced {
  std::string svg;
  std::uint64_t anchors = 0;
  bool ok = false;
};

// The entry's work with a chosen number of workers (0: all processors).
inline Traced trace_with_workers(const Bitmap& b, const TraceOptions& o, std::uint32_t workers) {
  svgtrace::TraceResult result;
  svgtrace::DriverLimits limits;
  limits.workers = workers;
  svgtrace::trace_bitmap(result, b.rgba.data(), b.rgba.size(), b.width, b.height,
                         svgtrace::trace_params_from(o), svgtrace::anchor_budget_from(o), limits);
  Traced t;
  t.ok = result.ok;
  for (const auto& s : result.shapes)
    for (const auto& p : s.paths) t.anchors += p.nodes.size();
  if (result.ok) t.svg = svgtrace::shapes_to_svg(result.shapes, b.width, b.height);
  return t;
}

inline long resident_kb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline long status_kb(const char* field) {
  long value = -1;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, field, n) == 0) value = std::atol(line + n);
    std::fclose(f);
  }
  return value;
}

// Peak resident memory, in MiB, that `work` adds, measured in a forked child: its resident size
// once the heap is trimmed and the high-water mark reset, against the mark after the work.
inline double peak_mib(const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    malloc_trim(0);  // the heap's free memory must not hide what the work allocates
    double mib = -1;
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);  // resets the high-water mark
      std::fclose(f);
      const long before = status_kb("VmRSS:");
      work();
      mib = double(status_kb("VmHWM:") - before) / 1024.0;
    }
    if (write(fds[1], &mib, sizeof mib) != sizeof mib) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double mib = -1;
  if (pid > 0) {
    if (read(fds[0], &mib, sizeof mib) != sizeof mib) mib = -1;
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return mib;
}

inline bool have_potrace() { return std::system("command -v potrace > /dev/null 2>&1") == 0; }

// The bitmap thresholded at luminance 128 as a PBM (1 = black), as the peer reads it.
inline std::string write_pbm(const Bitmap& b, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fprintf(f, "P4\n%d %d\n", b.width, b.height);
  std::vector<std::uint8_t> row((b.width + 7) / 8);
  for (int y = 0; y < b.height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < b.width; ++x) {
      const std::uint8_t* p = &b.rgba[(std::size_t(y) * b.width + x) * 4];
      if (svgtrace::luminance(p[0], p[1], p[2]) < 128) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
  return path;
}

inline double seconds_of(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline long file_size(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n;
}

}  // namespace tracebench
