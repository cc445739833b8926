// Variable width: the filled outline that a plain stroke with a pressure list is drawn as, and
// the width profile behind the width tool (how wide a shape's stroke is at each anchor for a
// pressure value, for plain pressure width, ink brushes and pressure-sized calligraphic brushes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "geometry/brushes/tracks.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene::brushlib {

enum class WidthMode : std::int32_t { none = 0, uniform, pressure, ink, calligraphic };

struct WidthProfile {
  WidthMode mode = WidthMode::none;
  PathData path;
  std::vector<Point> anchors;
  std::vector<Point> normals;
  std::vector<double> pressures;
  double stroke_width = 1;
  std::string brush_name;
  Brush brush;
  bool ink_size_forced = false;
  bool width_off = false;
  bool can_insert = false;
  double draws[3] = {0, 0, 0};
};

// Empty, or one filled ink piece. A width not above 0 counts as 1.
std::vector<Piece> pressure_width_geometry(const PathData& path, double width,
                                           const std::vector<double>& pressures);
// Appends the tracks' outline to `out`, open tracks narrowing to a point over their last `taper`
// units.
void pw_sweep(const std::vector<Track>& tracks, double width, double taper, PathData& out);
// `geometry`, when given, replaces the node's own (a path with an inserted anchor).
WidthProfile width_profile(const Node& root, const Node& node, const std::vector<Brush>& library,
                           const PathData* geometry);
// The unit normal at each anchor, (0, 1) past the anchors the walk found.
std::vector<Point> anchor_normals(const PathData& path, std::size_t anchor_count);
double width_half(const WidthProfile& profile, std::size_t anchor, double p);
double width_value_for(const WidthProfile& profile, std::size_t anchor, double half_width,
                       double current);
std::vector<double> width_values_with(const WidthProfile& profile, std::size_t anchor,
                                      double value);
void write_width_edit(Scene& scene, Transaction& tx, std::uint64_t nid, const WidthProfile& profile,
                      const std::vector<double>& values, const std::string& d);

}  // namespace svgscene::brushlib
