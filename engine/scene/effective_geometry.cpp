#include "scene/effective_geometry.h"

#include "scene/shapes.h"

namespace svgscene {

// Elements with live corners draw their corner-applied outline; until that subsystem supplies
// it here, their stored geometry is what is drawn.
PathData effective_geometry(const Node& node) {
  if (!node.is_element()) return PathData{};
  return node_geometry(node);
}

}  // namespace svgscene
