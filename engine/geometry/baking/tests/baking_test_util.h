// A scene over SVG text, with lookups by XML id, for the baking tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene::testing {

class BakingTest : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    scene = std::make_unique<Scene>(
        parse("<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>"));
  }
  Scene& sc() { return *scene; }
  const Node& root() { return scene->root(); }
  std::uint64_t nid(const std::string& id) {
    const Node* n = find_element_by_id(scene->root(), id);
    if (!n) ADD_FAILURE() << "no element " << id;
    return n ? n->nid : 0;
  }
  std::string attr(const std::string& id, const std::string& name) {
    const Node* n = find_element_by_id(scene->root(), id);
    if (!n) return "<missing>";
    return n->find(name) ? n->attr(name) : "<absent>";
  }
  std::unique_ptr<Scene> scene;
};

}  // namespace svgscene::testing
