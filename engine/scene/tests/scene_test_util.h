// Small helpers shared by the scene tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/node.h"

namespace svgscene::testing {

// The nid of the element whose id is `id`; a test failure and 0 when there is none.
inline std::uint64_t nid_of(const Node& root, const std::string& id) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->attr("id") == id) return n->nid;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  ADD_FAILURE() << "no element with id " << id;
  return 0;
}

}  // namespace svgscene::testing
