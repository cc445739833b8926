// Undo and redo of insertions and removals after a silent commit shifted the siblings: the
// records must act on their own node, not on whatever now stands at the recorded index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene_test_util.h"

namespace svgscene {
namespace {

std::vector<std::string> child_ids(const Scene& scene, std::uint64_t parent) {
  std::vector<std::string> out;
  const Node* p = const_cast<Scene&>(scene).find(parent);
  for (const Node& c : p->children) {
    if (c.is_element()) out.push_back(c.attr("id"));
  }
  return out;
}

Node element(const std::string& id) { return make_element("rect", {{"id", id}}); }

class SilentCommitUndo : public ::testing::Test {
 protected:
  SilentCommitUndo()
      : scene(parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"g\"><rect id=\"a\"/>"
                    "<rect id=\"b\"/></g></svg>")) {
    g = testing::nid_of(scene.root(), "g");
  }
  void silent_insert_first(const std::string& id) {
    Transaction tx = scene.begin("Sync");
    tx.insert(g, 0, element(id));
    scene.commit_silent(tx);
  }
  Scene scene;
  std::uint64_t g = 0;
};

TEST_F(SilentCommitUndo, UndoneInsertionTakesItsOwnNode) {
  Transaction tx = scene.begin("Add");
  tx.insert(g, 0, element("mine"));
  scene.commit(tx);
  silent_insert_first("synced");
  ASSERT_EQ(child_ids(scene, g), (std::vector<std::string>{"synced", "mine", "a", "b"}));
  scene.undo();
  EXPECT_EQ(child_ids(scene, g), (std::vector<std::string>{"synced", "a", "b"}));
  scene.redo();
  EXPECT_EQ(child_ids(scene, g), (std::vector<std::string>{"synced", "mine", "a", "b"}));
  scene.undo();
  EXPECT_EQ(child_ids(scene, g), (std::vector<std::string>{"synced", "a", "b"}));
}

TEST_F(SilentCommitUndo, RedoneRemovalTakesItsOwnNode) {
  const std::uint64_t b = testing::nid_of(scene.root(), "b");
  Transaction tx = scene.begin("Delete");
  tx.remove(b);
  scene.commit(tx);
  scene.undo();
  silent_insert_first("synced");
  ASSERT_EQ(child_ids(scene, g), (std::vector<std::string>{"synced", "a", "b"}));
  scene.redo();
  EXPECT_EQ(child_ids(scene, g), (std::vector<std::string>{"synced", "a"}));
  scene.undo();
  EXPECT_EQ(child_ids(scene, g), (std::vector<std::string>{"synced", "a", "b"}));
}

}  // namespace
}  // namespace svgscene
