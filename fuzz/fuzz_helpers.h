// Checks shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <vector>

#include "scene/node.h"

namespace fenwa::fuzz {

inline bool has_lossy_tag(const svgscene::Node& root) {
  // Duplicate attributes are dropped by design, and so are stray characters inside a tag;
  // both show as a start tag longer than what its parts give back.
  std::vector<const svgscene::Node*> stack{&root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->type == svgscene::NodeType::Element) {
      std::size_t rebuilt = 1 + n->tag.size() + n->start_tail.size();
      for (const auto& a : n->attrs) rebuilt += a.raw.size();
      if (rebuilt != n->raw_start.size()) return true;
    }
    for (const auto& c : n->children) stack.push_back(&c);
  }
  return false;
}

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
