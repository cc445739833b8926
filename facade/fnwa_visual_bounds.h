// World-space bounds of a node as it is seen: its outline widened by its stroke, united with its
// element descendants'; definitions and paint servers measure empty (1, 1, 0, 0).
#pragma once

#include "document/bounds.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace fenwa {

inline svgscene::Rect fnwa_visual_bounds(const svgscene::Node& root, const svgscene::Node& node) {
  return svgscene::ink_bbox_of(root, node);
}

}  // namespace fenwa
