// Live corners as the rest of the engine reads them: round, inverted and chamfered corners kept
// beside a path's sharp outline in two editor attributes and applied whenever the node is drawn,
// hit-tested or measured. Nothing is cached; every query recomputes from the attribute texts.
// The edits of the model live in geometry/corners.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

inline constexpr const char* kCornersAttr = "data-fnwa-corners";
inline constexpr const char* kCornerSrcAttr = "data-fnwa-corner-src";

enum class CornerType : std::uint8_t { round = 0, inverted = 1, chamfer = 2 };

// One corner setting. Anchors count the vertices of all rings in path order (see corner_rings).
struct CornerSpec {
  std::int32_t anchor = 0;
  double radius = 0;
  CornerType type = CornerType::round;
};

// One subpath as live corners see it: only lines, quads, cubics and arcs; a close became a line.
struct CornerRing {
  Point start;
  std::vector<PathSeg> segs;
  bool closed = false;
};

struct CornerVertex {
  Point position;
  std::int32_t in_seg = -1;
  std::int32_t out_seg = -1;
};

// The corner a vertex between two lines can take.
struct CornerGeometry {
  bool valid = false;
  Point prev;
  Point next;
  Point dir_in;
  Point dir_out;
  double angle = 0;  // interior angle: 0 folded back, pi straight on
  double tan_half = 0;
  double max_radius = 0;
  Point bisector;
};

struct CornerAnchor {
  std::int32_t index = 0;
  Point position;
  Point bisector;
  double angle = 0;
  double max_radius = 0;
  double radius = 0;  // the setting's radius limited to max_radius; 0 without a setting
  CornerType type = CornerType::round;
};

// "round", "inverted" or "chamfer"; other values read "round".
const char* corner_type_name(CornerType type);
// ASCII-case-insensitive after trimming blanks, tabs and line breaks; "bevel" is a chamfer,
// "invertedround"/"inverted-round" inverted; anything else round.
CornerType corner_type_from_name(std::string_view name);
// "anchor:radius[:type]" joined by commas; entries with a negative anchor or a radius that is
// not positive and finite are skipped. Radii are written with three decimals, trailing zeros cut.
std::string corners_serialize(const std::vector<CornerSpec>& specs);
// The settings of a corners text, in text order; bad pieces are dropped, as are anchors outside
// 0..2^31-1 and radii that are not positive and finite.
std::vector<CornerSpec> corners_parse(std::string_view text);
// True when `radius` survives a write and read of the corners text (it is written as more than
// "0"); smaller radii are no corner.
bool corner_radius_kept(double radius);

std::vector<CornerRing> corner_rings(const PathData& path);
std::vector<CornerVertex> corner_ring_vertices(const CornerRing& ring);
CornerGeometry vertex_corner_geometry(const CornerRing& ring,
                                      const std::vector<CornerVertex>& vertices, std::size_t j);

// Every anchor that can take a corner, with the setting that names it (the last one wins).
std::vector<CornerAnchor> corner_anchors(const PathData& sharp,
                                         const std::vector<CornerSpec>& specs);
// The vertex positions of each ring that has vertices, in anchor order; `closed`, when given,
// receives each listed ring's closed flag.
std::vector<std::vector<Point>> corner_anchor_rings(const PathData& sharp,
                                                    std::vector<bool>* closed = nullptr);
// The sharp path with the settings applied; a copy of it when no corner is cut.
PathData apply_corners(const PathData& sharp, const std::vector<CornerSpec>& specs);

// True when the node is an element with a usable model whose applied source matches its `d`
// within 0.001; `applied` then receives the applied outline.
bool evaluate_corner_model(const Node& node, PathData& applied);
// The sharp outline: the stored source (coherent or not), a rectangle without its rounding, or
// the node's own geometry.
PathData corner_sharp_geometry(const Node& node);
// The path data that editing tools edit: the source of a coherent model, else `d`.
std::string corner_source_d(const Node& node);

}  // namespace svgscene
