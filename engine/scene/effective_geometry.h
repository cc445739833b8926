// An element's geometry as drawn: what pointer queries test against.
#pragma once

#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

// The node's outline in its own coordinates: the applied outline of a coherent live-corner model
// (scene/live_corners.h), else the element's geometry (node_geometry); an empty path for a node
// that is no element. An element without geometry gives a path without segments; every close
// command gives a close segment. Never fails and changes nothing. Defined in live_corners.cpp.
PathData effective_geometry(const Node& node);

}  // namespace svgscene
