// Fixtures shared by the structure-edit tests: a scene over SVG text and lookups by XML id.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document_test_util.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace svgscene::testing {

class StructureTest : public ::testing::Test {
 protected:
  void load(const std::string& text) { scene = std::make_unique<Scene>(parse(text)); }
  Scene& sc() { return *scene; }
  std::uint64_t nid(const std::string& id) { return nid_of(scene->root(), id); }
  const Node* el(const std::string& id) { return element_with_id(scene->root(), id); }
  std::string attr(const std::string& id, const std::string& name) {
    const Node* n = el(id);
    return n ? n->attr(name) : std::string("<missing>");
  }
  const Node* by_nid(std::uint64_t n) { return scene->find(n); }
  std::string text() { return serialize(scene->doc); }
  std::unique_ptr<Scene> scene;
};

}  // namespace svgscene::testing
