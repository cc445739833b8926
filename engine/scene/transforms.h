// The "transform" attribute: the transform-list reader and a node's local and absolute matrices.
#pragma once

#include <optional>
#include <string_view>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// The product of the transforms of an SVG transform list, applied right to left to a point.
// Stops at the first missing name or "(" and returns what it read; unknown names and transforms
// with too few arguments are skipped.
Mat3 parse_transform(std::string_view text);

// The node's own "transform"; the identity when absent, empty, or for a node that is no element.
Mat3 local_transform(const Node& node);

// The matrix from the coordinates of the node with `nid` to those of `root`: the transforms of
// the node and every ancestor below the root (never the root's own). The identity when `nid`
// is the root's or is not under it.
Mat3 absolute_transform(const Node& root, unsigned long long nid);

// The inverse matrix; none when the determinant is not finite or below 1e-12 in size, or when
// the inverse's translation is not finite.
std::optional<Mat3> invert_transform(const Mat3& m);

}  // namespace svgscene
