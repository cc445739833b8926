// Checks shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <vector>

#include "scene/node.h"

namespace fenwa::fuzz {

// An element read without its end tag (closed by an ancestor's end tag, or by the end of the
// text): the writer keeps such text as it was, so what code appends to the element reads back
// elsewhere.
inline bool has_unclosed_element(const svgscene::Node& root) {
  std::vector<const svgscene::Node*> stack{&root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && !n->self_closing && n->raw_end.empty()) return true;
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

}  // namespace fenwa::fuzz
