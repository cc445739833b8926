// Outline stroke: the stroke of a straight-sided shape replaced by a filled path covering the
// area it painted, built from the shape's polylines (miter-joined offsets on both sides, caps as
// lines and arcs). Also the polyline helpers that offset and expand share, and the builders of
// new path and group elements.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/path_ops/convert.h"
#include "geometry/path_ops/selection_effects.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct StrokeContour {
  std::vector<Point> points;
  bool closed = false;
};

using AttrList = std::vector<std::pair<std::string, std::string>>;

// The straight-segment contours of a line, polyline, polygon, square-cornered rect or a path of
// moves, lines and closes; none for anything curved. With `in_parent` the node's own transform
// is applied, so the points are in the parent's coordinates; without it they stay in the node's.
std::optional<std::vector<StrokeContour>> straight_contours(const Node& node,
                                                            bool in_parent = true);
// One miter-joined offset vertex per input vertex; a positive distance moves a closed ring
// outward whatever its winding, and an open polyline to the left of its direction on the page.
std::vector<Point> offset_polyline(const std::vector<Point>& points, bool closed, double distance);
// "M x,y L ..." (closed: "Z") of the points a Douglas-Peucker pass at 0.6 keeps.
std::string simplified_polyline_d(const std::vector<Point>& points, bool closed);
// "x,y", each coordinate rounded to three decimals.
std::string format_point3(const Point& p);
// The area a stroke of width 2h covers along the contour: two rings for a closed contour (to be
// filled even-odd), one ring with caps ("round", "square", else butt) for an open one.
std::string contour_outline_d(const std::vector<Point>& points, bool closed, std::string_view cap,
                              double h);
Node make_path_element(const AttrList& attrs);
Node make_group_element(const AttrList& attrs);

// The dash intervals of the element's own stroke-dasharray (inline style, then attribute), read
// as the renderer reads them: lengths separated by blanks or commas, an odd list repeated; empty
// (a solid stroke) for "none", an unreadable or negative length or an all-zero list.
std::vector<double> stroke_dash_intervals(const Node& node);
// The element's own stroke-dashoffset (inline style, then attribute); 0 when unreadable.
double stroke_dash_offset(const Node& node);
// The dashes of the contours as open contours; the contours unchanged without intervals.
std::vector<StrokeContour> dash_contours(const std::vector<StrokeContour>& contours,
                                         const std::vector<double>& intervals, double offset);
// The outline text of every contour (dashed first when the element's stroke is dashed); an open
// contour that turns back sharply is outlined by the kernel's stroker, whose simplified rings
// fill even-odd without holes.
std::string stroke_outline_d(const Node& node, const std::vector<StrokeContour>& contours,
                             std::string_view cap, double h);

bool outline_eligible(const Node& node);
// "Outline Stroke": one undo step; refused (nothing opened) without an id source.
SelectionEditResult outline_stroke(Scene& scene, const std::vector<std::uint64_t>& ids,
                                   const IdSource& next_id);

}  // namespace svgscene
