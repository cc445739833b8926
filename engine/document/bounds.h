// Measuring nodes in document coordinates: the geometric box of a node's own outline and the
// ink box of a node with its stroke and its descendants. Coordinates, transform entries and
// stroke widths that are not finite count as 0, so no NaN or infinity reaches a caller.
#pragma once

#include <cstdint>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// The box of the node's own outline under its absolute transform, without stroke or
// descendants; empty for a missing node and for nodes without an outline (groups, text, use).
Rect absolute_bbox(const Node& root, std::uint64_t nid);

// ink_bbox_of the node with that id; empty when it is missing.
Rect absolute_ink_bbox(const Node& root, std::uint64_t nid);

// The node's outline (or text box) widened by its own stroke, united with its children's ink
// boxes; types without ink (defs, gradients, patterns, clip paths, filters) measure empty.
Rect ink_bbox_of(const Node& root, const Node& node);

}  // namespace svgscene
