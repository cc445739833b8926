// Finding the document's svg element below a node.
#pragma once

#include "scene/node.h"

namespace svgscene {

// The first direct child of `node` that is an element of kind svg, or null. Only direct children
// are looked at.
const Node* svg_content(const Node& node);
Node* svg_content(Node& node);

}  // namespace svgscene
