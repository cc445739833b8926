#include "scene/svg_content.h"

namespace svgscene {

const Node* svg_content(const Node& node) {
  for (const Node& child : node.children) {
    if (child.type == NodeType::Element && child.kind == ElementKind::svg) return &child;
  }
  return nullptr;
}

Node* svg_content(Node& node) {
  return const_cast<Node*>(svg_content(static_cast<const Node&>(node)));
}

}  // namespace svgscene
