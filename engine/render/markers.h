// Markers: the `marker` elements a path, line, polyline or polygon names in "marker-start",
// "marker-mid" and "marker-end", drawn at the vertices of its geometry, oriented along it.
#pragma once

#include <string>
#include <vector>

#include "render/render_context.h"
#include "scene/path_data.h"

namespace svgscene {

struct MarkerVertex {
  double x = 0;
  double y = 0;
  double in_angle = 0;   // radians: direction of the path arriving at the point
  double out_angle = 0;  // radians: direction of the path leaving it
  bool has_in = false;
  bool has_out = false;
};

// One vertex per marker position, in geometry order, across every subpath.
std::vector<MarkerVertex> marker_vertices(const PathData& path);

// The marker element an id names, or null: empty ids, editor markers ("fnwa_marker_...") on an
// unstroked shape, and ids naming anything but a `marker`.
const Node* findMarker(const Ctx& ctx, const std::string& id, bool stroked);

// The marker pass of a shape: runs on the shape's canvas with its transform in force.
void drawMarkers(Ctx& ctx, const Node& node, const ComputedStyle& style);

}  // namespace svgscene
