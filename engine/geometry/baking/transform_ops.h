// The transform vocabulary of committed transforms and their live previews: the reference point
// on the nine-point grid, the matrix of a scale, rotation, reflection or shear about it, the
// matrix put in front of an element's transform, and the committed scale that bakes where it can.
// Everything writes through the caller's open transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/transaction.h"

namespace svgscene {

// The document box of one element as the caller measures it.
using ElementBox = std::function<Rect(const Node& root, const Node& node)>;

// The point of the targets' united box that `anchor` picks: column anchor % 3, row anchor / 3
// (0 top-left, 4 centre, 8 bottom-right); any other anchor is the centre. None when the targets
// enclose nothing or the box is not finite.
std::optional<Point> fnwa_transform_anchor_point(const Node& root,
                                                 const std::vector<std::uint64_t>& nids,
                                                 std::int64_t anchor, const ElementBox& box);

// The matrix of `kind` ("scale" in percent, "rotate", "reflect" with axis "horizontal", "free"
// or else vertical, "shear" with axis "vertical" or else horizontal; angles in degrees) centred
// on (px, py), as "matrix(a,b,c,d,e,f)". Empty for an unknown kind, an exact identity, or when an
// argument or the result is not finite.
std::string fnwa_transform_matrix_for(std::string_view kind, std::string_view axis, double sx,
                                      double sy, double angle, double px, double py);

// Puts `text` and a blank in front of each element's transform (the text alone when it has none).
void fnwa_prepend_transform(const Node& root, Transaction& tx,
                            const std::vector<std::uint64_t>& nids, std::string_view text);

// The committed scale by (sx, sy) (percent) about (px, py): geometry rewritten where the bake can,
// else the matrix in front of the target's transform; then strokes and pattern tiles of the baked
// elements follow as the process-wide switches say. Non-finite input changes nothing. Returns
// the baked nids.
std::vector<std::uint64_t> scale_bake_or_prepend(const Node& root, Transaction& tx,
                                                 const std::vector<std::uint64_t>& targets,
                                                 double sx_percent, double sy_percent, double px,
                                                 double py);

}  // namespace svgscene

namespace svgscene {

// Transform-each's matrix: scale by (sx, sy) (factors), turn counter-clockwise by `angle`
// degrees on the y-down canvas about `centre`, then move by (dx, dy).
Mat3 transform_each_matrix(const Point& centre, double dx, double dy, double angle, double sx,
                           double sy);

// The element's box in its own coordinates (before its transform): its geometry, else its
// element children's geometry under their own transforms; cut to its clip path.
Rect local_box_before_transform(const Node& root, const Node& node);

// The transform text that gives an element the absolute rotation `angle` (degrees, clockwise as
// SVG turns) about the page point where its local `centre` lies now: a leading "rotate(...)" of
// `transform` is dropped, the rest corrected by a translation so the centre stays. Empty text:
// remove the attribute. None when a point is not finite.
std::optional<std::string> rotation_angle_transform(std::string_view transform, const Point& centre,
                                                    double angle);

}  // namespace svgscene
