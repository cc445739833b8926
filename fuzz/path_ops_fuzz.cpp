// Random path data, shape attributes and track points through the shape outlines, the eraser,
// the knife and the region cut: never a crash or a hang, and never a non-finite number in a
// result.
//
// Input: 8 parameter bytes, then text split at '|' into the target path data, the second path
// (eraser area or region), the track points ("x,y x,y ...") and a shape's attribute value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/path_ops/eraser.h"
#include "geometry/path_ops/knife.h"
#include "geometry/path_ops/region_cut.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/shape_path_d.h"
#include "scene/shapes.h"

namespace {

using namespace svgscene;

constexpr double kValues[] = {0, -1, 1e-30, 1e-4, 0.01, 0.5, 1, 2, 3.5, 10, 25, 100, 1e4, 1e9,
                              1e30, -0.5, NAN, INFINITY};
constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];

void check(const PathData& d) {
  for (const PathSeg& s : d.segs) {
    for (const Point& q : s.pts) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) __builtin_trap();
    }
  }
}

void check_text(const std::string& d) {
  // Outlines are written only from finite numbers: they read back finite.
  check(parse_path_d(d));
}

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) break;
    parts.push_back(text.substr(0, bar));
    text.remove_prefix(bar + 1);
  }
  parts.push_back(text);
  while (parts.size() < 4) parts.emplace_back();
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // long inputs only slow the search down
  std::uint8_t p[8] = {};
  for (std::size_t i = 0; i < 8 && i < size; ++i) p[i] = data[i];
  const std::string_view text(reinterpret_cast<const char*>(data) + (size < 8 ? size : 8),
                              size < 8 ? 0 : size - 8);
  const std::vector<std::string_view> parts = split(text);
  const PathData target = parse_path_d(parts[0]);
  const PathData second = parse_path_d(parts[1]);
  std::vector<Point> track = parse_points(parts[2]);
  if (track.size() > 64) track.resize(64);
  const double radius = kValues[p[0] % kValueCount];
  const double tol = kValues[p[1] % kValueCount];
  const bool even_odd = p[2] & 1;
  if (target.segs.size() > 64 || second.segs.size() > 64) return 0;

  static const char* const kTags[] = {"rect", "circle", "ellipse", "polygon", "polyline",
                                      "line", "path",   "svg:rect", "g"};
  static const char* const kNames[] = {"x",  "y",  "width", "height", "rx", "ry", "cx",
                                       "cy", "r",  "x1",    "y1",     "x2", "y2", "points"};
  Node shape = make_element(kTags[p[3] % 9]);
  for (std::size_t i = 0; i < 14; ++i) {
    if ((p[4 + i / 8 % 4] >> (i % 8)) & 1) {
      shape.attrs.push_back(make_attr(kNames[i], std::string(parts[3])));
    }
  }
  if (shape.tag != "path") check_text(shape_to_path_d(shape));
  check_text(shape_to_spine_d(shape));

  const PathData area = eraser_shape(track, radius);
  check(area);
  const EraseResult filled = erase_filled(target, second, even_odd, tol);
  check(filled.path);
  for (const PathData& s : separate_shapes(filled.path)) check(s);
  for (const PathData& s : erase_open(target, second, radius, tol).pieces) check(s);
  for (const PathData& s : path_erase(target, second, radius, tol).pieces) check(s);
  const PathData region = knife_region(track, kValues[p[5] % kValueCount], tol);
  check(region);
  for (const PathData& s : knife_cut_filled(target, region, even_odd, tol).pieces) check(s);
  for (const PathData& s : knife_cut_open(target, track, tol)) check(s);
  for (const PathData& s : cut_open_by_region(target, second, tol).pieces) check(s);
  return 0;
}
