// A scene made from an SVG body, with lookups by XML id and a counting id source.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/path_ops/convert.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {

class PathOpsFixture : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    scene_ = std::make_unique<Scene>(
        parse("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"));
    before_ = serialize(scene_->root());
  }
  std::uint64_t nid(const char* id) const {
    const Node* n = find_element_by_id(scene_->root(), id);
    return n ? n->nid : 0;
  }
  const Node& node(std::uint64_t nid) const { return *scene_->find(nid); }
  const Node& svg() const { return scene_->root().children.front(); }
  IdSource ids() {
    return [this] { return "n" + std::to_string(++counter_); };
  }
  // Undoes the one step and checks the document is back byte for byte.
  void expect_undo_restores() {
    ASSERT_TRUE(scene_->history.can_undo());
    scene_->undo();
    EXPECT_EQ(serialize(scene_->root()), before_);
  }
  bool unchanged() const { return serialize(scene_->root()) == before_; }

  std::unique_ptr<Scene> scene_;
  std::string before_;
  int counter_ = 0;
};

}  // namespace svgscene
