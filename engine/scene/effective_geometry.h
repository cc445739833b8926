// An element's geometry as drawn: what pointer queries test against.
#pragma once

#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

// The node's outline in its own coordinates: the element's geometry (node_geometry), and an
// empty path for a node that is no element. An element without geometry gives a path without
// segments; every close command gives a close segment. Never fails and changes nothing.
PathData effective_geometry(const Node& node);

}  // namespace svgscene
