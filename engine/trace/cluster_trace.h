// The second tracing engine: hierarchical colour clustering of the bitmap (or 4-connected
// clusters of a black-and-white mask), each cluster traced into one compound path.
//
// Transparency: a pixel whose alpha is below 128 is keyed out in both modes. It joins no
// cluster, never counts as black, and no shape covers it, so no key colour is ever needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "trace/fit.h"
#include "trace/records.h"
#include "trace/trace_api.h"

namespace svgtrace {

enum class ClusterCurve : std::uint8_t { Spline, Polygon, Pixel };

// ClusterTraceOptions after clamping.
struct ClusterSettings {
  bool black_white = false;
  bool cutout = false;  // cut-out layering; else stacked
  ClusterCurve curve = ClusterCurve::Spline;
  std::uint32_t filter_speckle = 4;
  std::uint32_t precision_loss = 2;
  std::uint32_t layer_difference = 16;
  bool diagonal = false;        // diagonal neighbours join a cluster
  double corner_threshold = 0;  // radians
  double length_threshold = 4.0;
  std::uint32_t max_iterations = 10;
  double splice_threshold = 0;  // radians
  std::uint32_t path_precision = 8;
};

ClusterSettings cluster_settings_from(const ClusterTraceOptions& options);

struct ClusterPath {
  bool spline = false;
  std::vector<IntPoint> corners;  // polygon and pixel-outline paths
  TracePath curve;                // spline paths, closed
};

struct ClusterShape {
  std::vector<ClusterPath> paths;
  Rgb color;
};

// The shapes in drawing order. May throw std::bad_alloc.
std::vector<ClusterShape> trace_clusters(const std::uint8_t* rgba, std::size_t width,
                                         std::size_t height, const ClusterSettings& settings);

// The SVG text of the second engine, one element per line.
std::string cluster_svg_text(const std::vector<ClusterShape>& shapes, std::uint32_t width,
                             std::uint32_t height, std::uint32_t path_precision);
// Exactly `precision` decimals, then trailing zeros and a trailing point removed.
void write_fixed_number(std::string& out, double value, std::uint32_t precision);
// Shortest round-trip text in plain decimal notation.
void write_plain_number(std::string& out, double value);

}  // namespace svgtrace
