// Shape construction from hostile input: random path data as shape-builder operands (with open
// and even-odd flags) and the queries on the arrangement; random segments through the planar
// faces; arbitrary text through the curvature pen's loader and edits; random strokes (NaN and
// infinity included) through the shaper. Never a crash, a hang or a non-finite region.
//
// Input: one mode byte, then the mode's data.
//   0: a flag byte (bit i: operand i is open; bit 4 + i: even-odd), then text split at '|' into
//      at most 8 operands' path data.
//   1: an eps selector, then segments of five bytes each (four coordinates from a value table or
//      a small integer grid, one open flag).
//   2: "d" text for the curvature pen.
//   3: a unit selector, then points as raw doubles (any bit pattern, NaN included).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/path_edit/curvature_pen.h"
#include "geometry/shape_builder/arrangement.h"
#include "geometry/shape_builder/planar_faces.h"
#include "geometry/shaper.h"
#include "scene/path_data.h"

namespace {

using namespace svgscene;

constexpr double kValues[] = {0,        1,         -1,  0.5,  1e-9, 1e-300, 3,         7,
                              10,       100,       1e6, 1e15, 1e30, 1e300,  -1e300,    NAN,
                              INFINITY, -INFINITY, 2.5, 5e-8, 64,   -7,     1.0000001, 9.99999};
constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];

void check(const PathData& d) {
  for (const PathSeg& s : d.segs) {
    for (const Point& q : s.pts) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) __builtin_trap();
    }
  }
}

double coord(std::uint8_t b) {
  // Half the bytes pick a small grid (so segments meet and overlap), half the value table.
  return b < 128 ? static_cast<double>(b % 16) : kValues[b % kValueCount];
}

void arrangement(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const std::uint8_t flags = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<PathData> paths;
  while (paths.size() < 8) {
    const std::size_t bar = text.find('|');
    paths.push_back(parse_path_d(text.substr(0, bar)));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  std::vector<bool> open, even_odd;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    open.push_back((flags >> (i % 4)) & 1);
    even_odd.push_back((flags >> (4 + i % 4)) & 1);
  }
  const ShapeBuilderArrangement a = shape_builder_arrangement(paths, even_odd, open, 0.02);
  if (!a.valid && !a.regions.empty()) __builtin_trap();
  for (const ShapeBuilderRegion& r : a.regions) {
    check(r.path);
    if (std::isnan(r.area)) __builtin_trap();
  }
  if (a.regions.empty()) return;
  const Rect b = a.regions.front().bounds;
  const Point mid{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  const std::int32_t at = shape_builder_region_at(a, mid);
  if (at < -1 || at >= static_cast<std::int32_t>(a.regions.size())) __builtin_trap();
  for (std::int32_t i : shape_builder_regions_in_rect(a, b, 0.02)) {
    if (i < 0 || i >= static_cast<std::int32_t>(a.regions.size())) __builtin_trap();
  }
  check(shape_builder_union(a, {0, static_cast<std::int32_t>(a.regions.size()) - 1, 99, -1}));
}

void faces(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const double eps = data[0] < 200 ? 1e-7 : kValues[data[0] % kValueCount];
  std::vector<PMEdgeIn> segs;
  for (std::size_t i = 1; i + 5 <= size; i += 5) {
    segs.push_back(PMEdgeIn{{coord(data[i]), coord(data[i + 1])},
                            {coord(data[i + 2]), coord(data[i + 3])},
                            (data[i + 4] & 1) != 0});
  }
  std::vector<PMFace> out;
  planar_faces(segs, eps, 512, out);
  for (const PMFace& f : out) {
    if (f.outer.points.size() < 3 || f.outer.open_edges.size() != f.outer.points.size())
      __builtin_trap();
    face_contains(f, f.outer.points.front());
    check(face_path(f, 0.1));
  }
}

void curvature(const std::uint8_t* data, std::size_t size) {
  const std::string_view d(reinterpret_cast<const char*>(data), size);
  CurvaturePath p;
  if (!curvature_load_d(d, p)) return;
  curvature_auto_handles(p);
  const std::string text = curvature_path_d(p);
  const CurvatureSegmentHit h = curvature_segment_hit(p, {1, 1});
  if (h.hit) curvature_insert_node(p, h.seg, 0.5);
  curvature_move_node(p, 0, {3, 4});
  curvature_toggle_corner(p, 1);
  curvature_delete_node(p, static_cast<std::int32_t>(p.nodes.size()) - 1);
  curvature_auto_handles(p);
  curvature_path_d(p);
}

void shaper(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const double unit = kValues[data[0] % kValueCount];
  std::vector<Point> stroke;
  for (std::size_t i = 1; i + 16 <= size; i += 16) {
    Point p;
    std::memcpy(&p.x, data + i, 8);
    std::memcpy(&p.y, data + i + 8, 8);
    stroke.push_back(p);
  }
  shaper_recognize(stroke, unit);
  shaper_is_scribble(stroke, unit);
  const std::vector<Point> dense = shaper_densify(stroke, unit);
  if (dense.size() > 1 + 10001 * stroke.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 4) {
    case 0:
      arrangement(data + 1, size - 1);
      break;
    case 1:
      faces(data + 1, size - 1);
      break;
    case 2:
      curvature(data + 1, size - 1);
      break;
    default:
      shaper(data + 1, size - 1);
      break;
  }
  return 0;
}
