#include "scene/scene.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/reader.h"

namespace svgscene {
namespace {

Node element(const char* tag, std::uint64_t nid) {
  Node n;
  n.tag = tag;
  n.kind = classify(tag);
  n.nid = nid;
  return n;
}

void set_plain_attr(Node& n, const char* name, const char* value) {
  Attr a;
  a.lead = " ";
  a.name = name;
  a.has_value = true;
  a.value = value;
  n.attrs.push_back(a);
}

// root(1) > svg(2) > [g(3) > [rect(4), rect(5)], circle(6)]
Document small_document() {
  Document doc;
  doc.root.type = NodeType::Root;
  doc.root.nid = 1;
  Node svg = element("svg", 2);
  Node g = element("g", 3);
  g.children.push_back(element("rect", 4));
  g.children.push_back(element("rect", 5));
  svg.children.push_back(std::move(g));
  svg.children.push_back(element("circle", 6));
  doc.root.children.push_back(std::move(svg));
  doc.stats.elements = 5;
  return doc;
}

TEST(SceneTest, NextNidFollowsTheLargestInTheTree) {
  Document doc = small_document();
  doc.root.children[0].children[1].nid = 41;
  Scene scene(std::move(doc));
  EXPECT_EQ(scene.next_nid(), 42u);
  Transaction tx = scene.begin("Add");
  EXPECT_EQ(tx.insert(2, 0, element("rect", 0)), 42u);
  scene.commit(tx);

  Document blank;
  Scene empty(std::move(blank));
  EXPECT_EQ(empty.next_nid(), 1u);
}

TEST(SceneTest, IndexIsBuiltOnTheFifthLookupAfterAStructuralEdit) {
  Scene scene(small_document());
  Transaction tx = scene.begin("Edit");
  tx.remove(6);  // invalidates the index
  EXPECT_FALSE(scene.index_built());
  EXPECT_EQ(scene.lookups_since_invalidation(), 0u);
  EXPECT_NE(scene.find(4), nullptr);
  EXPECT_NE(scene.find(5), nullptr);
  tx.set_attr(4, "fill", std::string("red"));  // its own lookup counts; the edit resets nothing
  EXPECT_EQ(scene.lookups_since_invalidation(), 3u);
  EXPECT_NE(scene.find(3), nullptr);
  EXPECT_FALSE(scene.index_built());
  EXPECT_EQ(scene.lookups_since_invalidation(), 4u);
  EXPECT_EQ(scene.find(5)->nid, 5u);
  EXPECT_TRUE(scene.index_built());
  tx.set_attr(5, "fill", std::string("red"));
  EXPECT_TRUE(scene.index_built());
  scene.commit(tx);
}

TEST(SceneTest, DuplicateNidsFindTheFirstInDocumentOrder) {
  Document doc = small_document();
  set_plain_attr(doc.root.children[0].children[0].children[0], "id", "first");
  doc.root.children[0].children[1].nid = 4;  // the circle shares the rect's nid
  Scene scene(std::move(doc));
  for (int i = 0; i < 6; ++i) {  // walked, then indexed
    const Node* n = scene.find(4);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->attr("id"), "first") << "lookup " << i;
    EXPECT_EQ(scene.parent_of(4)->nid, 3u);
  }
}

TEST(SceneTest, ParentOfRootOrMissingIsNull) {
  Scene scene(small_document());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(scene.parent_of(1), nullptr);
    EXPECT_EQ(scene.parent_of(99), nullptr);
    EXPECT_EQ(scene.parent_of(6)->nid, 2u);
  }
}

TEST(SceneTest, ChangeLogCompactsAndReportsItsFloor) {
  Scene scene(small_document());
  EXPECT_EQ(scene.revision(), 0u);
  // Raise the revision with empty notifications, then log at each revision.
  ChangeSet none;
  for (std::uint64_t i = 0; i < 65536; ++i) {
    scene.notify(none, Direction::Commit);
    scene.log_change(4);
  }
  EXPECT_EQ(scene.change_log_size(), 65536u);
  EXPECT_EQ(scene.log_floor(), 0u);
  scene.notify(none, Direction::Commit);
  scene.log_change(5);
  EXPECT_EQ(scene.change_log_size(), 32769u);
  // The oldest kept entry is from revision 65536 - 32768 + 1.
  EXPECT_EQ(scene.log_floor(), 32768u);
  std::vector<std::uint64_t> out{7};
  EXPECT_FALSE(scene.changed_since(100, out));
  EXPECT_EQ(out, std::vector<std::uint64_t>{7});
  EXPECT_TRUE(scene.changed_since(scene.revision(), out));
  EXPECT_EQ(out, std::vector<std::uint64_t>{7});
  EXPECT_TRUE(scene.changed_since(scene.revision() - 1, out));
  EXPECT_EQ(out, (std::vector<std::uint64_t>{7, 5}));
  scene.log_change(0);
  EXPECT_EQ(scene.change_log_size(), 32769u);
}

TEST(SceneTest, ChangedSinceListsNewestFirst) {
  Scene scene(small_document());
  Transaction tx = scene.begin("Edit");
  const std::uint64_t start = scene.revision();
  tx.set_attr(4, "x", std::string("1"));
  tx.set_attr(5, "x", std::string("1"));
  scene.commit(tx);
  std::vector<std::uint64_t> out;
  ASSERT_TRUE(scene.changed_since(start, out));
  // The commit's notification logs the dirty set in ascending order after the edits.
  EXPECT_EQ(out, (std::vector<std::uint64_t>{5, 4, 5, 4}));
}

class RegisteredScene : public ::testing::Test {
 protected:
  void SetUp() override { register_indexed_scene(&scene); }
  void TearDown() override { unregister_indexed_scene(&scene); }
  Scene scene{small_document()};
};

TEST_F(RegisteredScene, ChainFromTheRootsChildDown) {
  for (int i = 0; i < 6; ++i) {  // walking lookups first, then through the index
    std::vector<const Node*> chain;
    ASSERT_TRUE(find_chain_indexed(scene.root(), 5, chain));
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0]->nid, 2u);
    EXPECT_EQ(chain[1]->nid, 3u);
    EXPECT_EQ(chain[2]->nid, 5u);

    std::vector<const Node*> top{nullptr};
    ASSERT_TRUE(find_chain_indexed(scene.root(), 2, top));
    EXPECT_EQ(top.size(), 2u);
    EXPECT_EQ(top[1]->nid, 2u);

    std::vector<const Node*> none{nullptr};
    EXPECT_FALSE(find_chain_indexed(scene.root(), 1, none));
    EXPECT_FALSE(find_chain_indexed(scene.root(), 77, none));
    EXPECT_EQ(none.size(), 1u);
  }
  EXPECT_TRUE(scene.index_built());
}

TEST_F(RegisteredScene, FreeLookupsUseTheScene) {
  EXPECT_TRUE(is_indexed_root(scene.root()));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(find_node_indexed(scene.root(), 6)->tag, "circle");
    EXPECT_EQ(find_parent_indexed(scene.root(), 4)->nid, 3u);
    EXPECT_EQ(find_parent_indexed(scene.root(), 1), nullptr);
  }
  EXPECT_TRUE(scene.index_built());

  Document other = small_document();
  EXPECT_FALSE(is_indexed_root(other.root));
  EXPECT_EQ(find_node_indexed(other.root, 5)->nid, 5u);
  EXPECT_EQ(find_parent_indexed(other.root, 5)->nid, 3u);
  EXPECT_EQ(find_parent_indexed(other.root, 1), nullptr);
  std::vector<const Node*> chain;
  EXPECT_TRUE(find_chain_indexed(other.root, 6, chain));
  EXPECT_EQ(chain.size(), 2u);
}

TEST_F(RegisteredScene, NidTextLookupFollowsEdits) {
  {
    Transaction tx = scene.begin("Tag");
    tx.set_attr(4, "data-fnwa-nid", std::string("n1"));
    tx.set_attr(5, "data-fnwa-nid", std::string("n1"));
    tx.set_attr(6, "data-fnwa-nid", std::string("n2"));
    scene.commit(tx);
  }
  EXPECT_EQ(find_by_nid_indexed(scene.root(), "n1")->nid, 4u);
  EXPECT_EQ(find_by_nid_indexed(scene.root(), "n2")->nid, 6u);
  EXPECT_EQ(find_by_nid_indexed(scene.root(), "n3"), nullptr);
  // The empty text finds the first element without the attribute.
  EXPECT_EQ(find_by_nid_indexed(scene.root(), "")->nid, 2u);
  {
    Transaction tx = scene.begin("Retag");
    tx.set_attr(4, "data-fnwa-nid", std::string("n9"));
    scene.commit(tx);
  }
  EXPECT_EQ(find_by_nid_indexed(scene.root(), "n1")->nid, 5u);
  EXPECT_EQ(find_by_nid_indexed(scene.root(), "n9")->nid, 4u);
}

TEST(SceneRegistryTest, RegisteringTwiceAndUnregisteringOnceLeavesItOut) {
  Scene scene(small_document());
  register_indexed_scene(&scene);
  register_indexed_scene(&scene);
  register_indexed_scene(nullptr);
  unregister_indexed_scene(&scene);
  EXPECT_FALSE(is_indexed_root(scene.root()));
}

TEST(SceneRegistryTest, ADestroyedSceneLeavesTheRegistryAndTheTextCache) {
  // The second scene is built where the first one lived, so a stale registry or cache entry
  // would be taken for it.
  alignas(Scene) unsigned char storage[sizeof(Scene)];
  auto* first = new (storage) Scene(small_document());
  register_indexed_scene(first);
  {
    Transaction tx = first->begin("Tag");
    tx.set_attr(4, "data-fnwa-nid", std::string("a"));
    first->commit(tx);
  }
  ASSERT_NE(find_by_nid_indexed(first->root(), "a"), nullptr);  // fills the cache
  first->~Scene();

  auto* second = new (storage) Scene(small_document());
  EXPECT_FALSE(is_indexed_root(second->root()));
  register_indexed_scene(second);
  {
    // Same revision as the first scene had when the cache was filled.
    Transaction tx = second->begin("Tag");
    tx.set_attr(5, "data-fnwa-nid", std::string("a"));
    second->commit(tx);
  }
  EXPECT_EQ(find_by_nid_indexed(second->root(), "a")->nid, 5u);
  second->~Scene();
  Scene probe(small_document());
  EXPECT_FALSE(is_indexed_root(probe.root()));
}

// --- 100,000 nested groups: every walk, copy and teardown must get by without recursion.

constexpr int kDepth = 100000;

Document deep_document() {
  Document doc;
  doc.root.type = NodeType::Root;
  doc.root.nid = 1;
  Node* at = &doc.root.children.emplace_back(element("svg", 2));
  for (int i = 0; i < kDepth; ++i) {
    at = &at->children.emplace_back(element("g", 3 + i));
  }
  Node leaf = element("rect", 3 + kDepth);
  set_plain_attr(leaf, "data-fnwa-nid", "leaf");
  at->children.push_back(std::move(leaf));
  doc.stats.elements = kDepth + 2;
  return doc;
}

TEST(DeepSceneTest, LookupsChainsAndEditsOnDeepTrees) {
  auto scene = std::make_unique<Scene>(deep_document());
  register_indexed_scene(scene.get());
  const std::uint64_t leaf = 3 + kDepth;
  EXPECT_EQ(scene->next_nid(), leaf + 1);
  for (int i = 0; i < 6; ++i) ASSERT_NE(scene->find(leaf), nullptr);
  EXPECT_TRUE(scene->index_built());

  std::vector<const Node*> chain;
  ASSERT_TRUE(find_chain_indexed(scene->root(), leaf, chain));
  EXPECT_EQ(chain.size(), static_cast<std::size_t>(kDepth + 2));
  EXPECT_EQ(chain.back()->nid, leaf);
  EXPECT_EQ(find_by_nid_indexed(scene->root(), "leaf")->nid, leaf);

  {
    Transaction tx = scene->begin("Remove");
    tx.remove(3);
    scene->commit(tx);
  }
  EXPECT_EQ(scene->find(leaf), nullptr);
  scene->undo();
  EXPECT_NE(scene->find(leaf), nullptr);
  {
    // A copy of the whole deep branch: every nid is taken, so all are replaced.
    Node copy = scene->root().children[0].children[0];
    Transaction tx = scene->begin("Duplicate");
    const std::uint64_t top = tx.insert(2, 1, std::move(copy));
    EXPECT_EQ(top, leaf + 1);
    // A node cannot be moved into its own subtree.
    tx.reorder(3, leaf, 0);
    scene->commit(tx);
  }
  EXPECT_EQ(scene->next_nid(), leaf + 1 + kDepth + 1);
  std::vector<const Node*> copy_chain;
  ASSERT_TRUE(find_chain_indexed(scene->root(), leaf + kDepth + 1, copy_chain));
  EXPECT_EQ(copy_chain.size(), static_cast<std::size_t>(kDepth + 2));
  EXPECT_EQ(copy_chain[1]->nid, leaf + 1);
  scene->undo();
  scene->redo();
  scene.reset();  // tears down the tree and the history holding the removed branch
}

TEST(DeepSceneTest, ChainClimbsAreBoundedAndFallBackToASearch) {
  // Deeper than the climb goes: the answer comes from the search instead.
  Document doc;
  doc.root.type = NodeType::Root;
  doc.root.nid = 1;
  Node* at = &doc.root;
  const int depth = 100003;
  for (int i = 0; i < depth; ++i) at = &at->children.emplace_back(element("g", 2 + i));
  Scene scene(std::move(doc));
  register_indexed_scene(&scene);
  for (int i = 0; i < 5; ++i) scene.find(2);
  ASSERT_TRUE(scene.index_built());
  std::vector<const Node*> chain;
  ASSERT_TRUE(find_chain_indexed(scene.root(), 1 + depth, chain));
  EXPECT_EQ(chain.size(), static_cast<std::size_t>(depth));
  EXPECT_EQ(chain.front()->nid, 2u);
  unregister_indexed_scene(&scene);
}

}  // namespace
}  // namespace svgscene
