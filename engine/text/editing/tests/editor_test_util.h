// Small helpers shared by the text editing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/writer.h"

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

// The markup of the children of the element `nid`.
inline std::string inner_markup(const Scene& scene, std::uint64_t nid) {
  std::string out;
  if (const Node* n = scene.find(nid)) {
    for (const Node& c : n->children) out += serialize(c);
  }
  return out;
}

// A scene over an svg root holding `content`.
inline Document svg_doc(const std::string& content) {
  return parse("<svg xmlns=\"http://www.w3.org/2000/svg\">" + content + "</svg>");
}

}  // namespace svgscene::testing
