// The scene fixture the artwork operation tests share: a document from a body, nodes by id.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"

namespace svgscene {

class ArtworkSceneTest : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    scene_ = std::make_unique<Scene>(
        parse("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"));
  }
  std::uint64_t nid(const char* id) const {
    const Node* n = find_element_by_id(scene_->root(), id);
    return n ? n->nid : 0;
  }
  const Node& node(std::uint64_t nid) const { return *scene_->find(nid); }
  std::unique_ptr<Scene> scene_;
};

}  // namespace svgscene
