// Small helpers shared by the document-structure tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace svgscene::testing {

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

inline const Node* element_with_id(const Node& root, const std::string& id) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->attr("id") == id) return n;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return nullptr;
}

inline std::string text_of(const Scene& scene) { return serialize(scene.doc); }

inline std::size_t undo_steps(const Scene& scene) { return scene.history.steps.size(); }

inline std::string last_label(const Scene& scene) {
  return scene.history.steps.empty() ? std::string() : scene.history.steps.back().label;
}

// Ids of the element children of `node`, "" for elements without one, in order.
inline std::vector<std::string> child_ids(const Node& node) {
  std::vector<std::string> out;
  for (const Node& c : node.children) {
    if (c.is_element()) out.push_back(c.attr("id"));
  }
  return out;
}

}  // namespace svgscene::testing
