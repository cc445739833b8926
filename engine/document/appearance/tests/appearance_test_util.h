// A scene read from markup, with lookups by id, for the appearance tests.
#pragma once

#include <memory>
#include <string>

#include "document/tests/document_test_util.h"
#include "scene/scene.h"

namespace svgscene::testing {

struct Doc {
  explicit Doc(const std::string& svg) : scene(std::make_unique<Scene>(parse(svg))) {}
  std::uint64_t nid(const std::string& id) const { return nid_of(scene->root(), id); }
  const Node& node(const std::string& id) const { return *element_with_id(scene->root(), id); }
  std::string attr(const std::string& id, const std::string& name) const {
    const Node* n = element_with_id(scene->root(), id);
    if (!n) return "<no element>";
    const auto v = n->attr_opt(name);
    return v ? *v : "<absent>";
  }
  std::unique_ptr<Scene> scene;
};

}  // namespace svgscene::testing
