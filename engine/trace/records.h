// The records that pass between the stages of the tracer: quantiser, layer tracer, contour
// fitter, driver and C entry. They hold no behaviour.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace svgtrace {

inline constexpr std::uint16_t kNoLabel = 0xFFFF;
inline constexpr std::uint64_t kNoBudget = std::numeric_limits<std::uint64_t>::max();

// The settings of one trace, already clamped by the entry.
struct TraceParams {
  double paths = 50.0;
  double corners = 75.0;
  std::uint32_t colors = 6;
  std::uint32_t noise = 25;
  std::uint8_t threshold = 128;
  std::uint8_t mode = 0;  // 0 black and white, 1 grey, 2 colour
  std::uint8_t overlapping = 0;
  std::uint8_t ignore_white = 0;
  std::uint8_t snap_lines = 0;
};

// The one failure of a trace: the anchor-point budget was exceeded.
struct TraceError {
  std::uint64_t budget = 0;
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct QuantizedImage {
  std::vector<std::uint16_t> labels;  // one per pixel, row-major; kNoLabel: no layer
  std::vector<Rgb> palette;
};

struct FitParams {
  double simplify_tolerance = 0.55;
  double fit_tolerance = 0.2;
  double corner_angle = 35.0;  // degrees a joint must exceed to be a corner
  std::uint8_t snap_lines = 0;
  // Subdivision depth past which the cubic fitter stops splitting.
  std::uint32_t max_split_depth = 40;
};

struct Point {
  double x = 0, y = 0;
};

struct PathNode {
  Point anchor;
  Point in;
  Point out;
  std::uint8_t smooth = 0;
};

// A handle this close to its anchor counts as absent.
inline constexpr double kHandleEpsilon = 1e-9;

struct TracePath {
  std::vector<PathNode> nodes;
  std::uint8_t closed = 1;
};

struct TracedShape {
  std::vector<TracePath> paths;  // outer boundary first, then the kept holes
  std::uint64_t pixel_count = 0;
  Rgb color;
};

// Shared by every layer trace of one run; only the anchor counter changes.
struct TraceContext {
  std::vector<std::int64_t> ranks;  // layer rank per palette entry, -1 for an unused one
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::atomic<std::uint64_t> anchors{0};
  std::uint64_t anchor_limit = kNoBudget;
  const QuantizedImage* image = nullptr;
  const TraceParams* params = nullptr;
  FitParams fit;
};

struct TraceResult {
  bool ok = true;
  TraceError error;
  std::vector<TracedShape> shapes;
  std::vector<Rgb> colors;
};

}  // namespace svgtrace
