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

// A CSS transform value ("translate(10px, 5px) rotate(45deg)", "none"): lengths in px or
// without unit, angles in deg, rad, grad or turn. Nothing when the value does not read whole.
std::optional<Mat3> parse_css_transform(std::string_view text);

// The node's own transform: a "transform" declaration in its style (CSS, which wins) when it
// reads, else its "transform" attribute; the identity when neither is there, or for a node that
// is no element.
Mat3 local_transform(const Node& node);

// The matrix from the coordinates of the node with `nid` to those of `root`: the transforms of
// the node and every ancestor below the root (never the root's own). The identity when `nid`
// is the root's or is not under it.
Mat3 absolute_transform(const Node& root, unsigned long long nid);

// The inverse matrix; none when the determinant is not finite or below 1e-12 in size, or when
// the inverse's translation is not finite.
std::optional<Mat3> invert_transform(const Mat3& m);

}  // namespace svgscene
