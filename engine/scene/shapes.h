// How a node becomes an outline: point lists, the SVG basic shapes as path data, and the
// geometry of a node by its element kind.
#pragma once

#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

// Pairs of numbers up to the first one that cannot be read; an odd last number is dropped.
std::vector<Point> parse_points(std::string_view text);

// Every conversion gives a path with `ok` true. Arcs stay ArcTo segments (rotation 0, small arc,
// sweep) until a consumer converts them.
PathData rect_to_path(double x, double y, double w, double h, double rx, double ry);
PathData ellipse_to_path(double cx, double cy, double rx, double ry);
PathData circle_to_path(double cx, double cy, double r);
PathData line_to_path(double x1, double y1, double x2, double y2);
PathData polyline_to_path(const std::vector<Point>& points, bool closed);

// The kinds whose outline comes from their own geometry attributes: path, rect, circle, ellipse,
// line, polyline and polygon.
bool is_basic_shape_kind(ElementKind k);

// The node's outline in its own coordinates (before its transform), ignoring stroke and style;
// an empty path with `ok` true for anything that is no shape, path or image.
PathData node_geometry(const Node& node);

}  // namespace svgscene
