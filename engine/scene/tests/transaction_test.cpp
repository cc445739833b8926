#include "scene/transaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"
#include "scene_test_util.h"

namespace svgscene {
namespace {

struct Notice {
  Direction direction;
  std::set<std::uint64_t> dirty;
  std::string label;
};

class Recorder : public UndoObserver {
 public:
  void on_applied(const ChangeSet& set, Direction direction,
                  const std::set<std::uint64_t>& dirty) override {
    notices.push_back({direction, dirty, set.label});
  }
  std::vector<Notice> notices;
};

const char* const kMarkup =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"doc\">"
    "<g id=\"layer\"><rect id=\"r\" x=\"1\" fill=\"blue\"/><circle id=\"c\" r=\"2\"/>"
    "<ellipse id=\"e\"/></g>"
    "<image id=\"img\" href=\"a.png\"/><use id=\"u\" xlink:href=\"#r\"/>"
    "<path d='M0 0' id='p'/></svg>";

class TransactionTest : public ::testing::Test {
 protected:
  TransactionTest() : scene(parse(kMarkup)) { scene.observers.push_back(&recorder); }

  std::uint64_t nid(const std::string& id) const { return testing::nid_of(scene.root(), id); }
  Node& node(const std::string& id) { return *scene.find(nid(id)); }
  std::string text() const { return serialize(scene.doc); }

  Scene scene;
  Recorder recorder;
};

TEST_F(TransactionTest, SelectionAloneCommitsNothing) {
  scene.selection = {nid("r")};
  Transaction tx = scene.begin("Select");
  tx.set_selection({nid("c")});
  scene.commit(tx);
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_TRUE(recorder.notices.empty());
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid("r")});
  EXPECT_FALSE(scene.in_transaction());
}

TEST_F(TransactionTest, ValueSetBackLeavesNoRecord) {
  Transaction tx = scene.begin("Fill Color");
  tx.set_attr(nid("r"), "fill", std::string("red"));
  EXPECT_EQ(tx.set.changes.size(), 1u);
  tx.set_attr(nid("r"), "fill", std::string("blue"));
  EXPECT_TRUE(tx.set.empty());
  scene.commit(tx);
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_EQ(text(), kMarkup);  // put back in its source form
}

TEST_F(TransactionTest, RepeatedSetsKeepOneRecordAndUndoToTheStart) {
  const std::uint64_t r = nid("r");
  Transaction tx = scene.begin("Move");
  tx.set_attr(r, "x", std::string("2"));
  tx.set_attr(r, "x", std::string("3"));
  tx.set_attr(r, "x", std::string("4"));
  ASSERT_EQ(tx.set.changes.size(), 1u);
  const auto& rec = static_cast<const SetAttrChange&>(*tx.set.changes[0]);
  EXPECT_EQ(rec.kind(), kSetAttrChange);
  EXPECT_EQ(rec.before->value, "1");
  EXPECT_EQ(rec.after->value, "4");
  EXPECT_EQ(rec.position, 1);
  scene.commit(tx);
  EXPECT_EQ(node("r").attr("x"), "4");
  scene.undo();
  EXPECT_EQ(text(), kMarkup);
  scene.redo();
  EXPECT_EQ(node("r").attr("x"), "4");
}

TEST_F(TransactionTest, PrefixedNamesDeclareTheirNamespaceOnce) {
  const std::uint64_t img = nid("img");
  Transaction tx = scene.begin("Link");
  tx.set_attr(img, "xlink:href", std::string("b.png"));
  tx.set_attr(img, "xlink:href", std::string("c.png"));
  ASSERT_EQ(tx.set.changes.size(), 2u);
  const auto& decl = static_cast<const SetAttrChange&>(*tx.set.changes[0]);
  EXPECT_EQ(decl.nid, nid("doc"));
  EXPECT_EQ(decl.key, "xlink");
  EXPECT_EQ(decl.after->name, "xmlns:xlink");
  EXPECT_EQ(decl.after->value, kXLinkNamespace);
  // The image's "href" is the attribute by local name: changed in place, name kept.
  EXPECT_EQ(node("img").find("href")->name, "href");
  EXPECT_EQ(node("img").attr("href"), "c.png");
  tx.set_attr(img, "se:title", std::string("t"));
  EXPECT_EQ(node("doc").attr("se"), kSvgEditNamespace);
  scene.commit(tx);
  scene.undo();
  EXPECT_EQ(text(), kMarkup);
}

TEST_F(TransactionTest, UnprefixedNameChangesThePrefixedAttributeInPlace) {
  Transaction tx = scene.begin("Link");
  tx.set_attr(nid("u"), "href", std::string("#c"));
  scene.commit(tx);
  EXPECT_NE(text().find("xlink:href=\"#c\""), std::string::npos);
  EXPECT_EQ(node("doc").find("xlink"), nullptr);  // nothing declared for an unprefixed name
}

TEST_F(TransactionTest, RemovingAnAbsentAttributeRecordsNothingButCounts) {
  const std::uint64_t before = scene.revision();
  Transaction tx = scene.begin("Clear");
  tx.set_attr(nid("c"), "stroke", std::nullopt);
  EXPECT_TRUE(tx.set.empty());
  EXPECT_EQ(scene.revision(), before + 1);
  tx.set_attr(9999, "stroke", std::string("red"));  // no such node: nothing at all
  EXPECT_EQ(scene.revision(), before + 1);
  scene.commit(tx);
}

TEST_F(TransactionTest, NewAttributesTakeTheElementsQuote) {
  Transaction tx = scene.begin("Edit");
  tx.set_attr(nid("p"), "fill", std::string("red"));
  tx.set_attr(nid("c"), "fill", std::string("a'b"));
  scene.commit(tx);
  EXPECT_NE(text().find("fill='red'"), std::string::npos);
  EXPECT_NE(text().find("fill=\"a'b\""), std::string::npos);
}

TEST_F(TransactionTest, UnwritableAttributeNamesAreRefused) {
  Transaction tx = scene.begin("Edit");
  for (const char* name : {"", "xlink:", "a b", "a=\"x\" onload", "a>", "a/"}) {
    tx.set_attr(nid("r"), name, std::string("v"));
  }
  EXPECT_TRUE(tx.set.empty());
  scene.commit(tx);
  EXPECT_EQ(text(), kMarkup);
}

TEST_F(TransactionTest, InsertGivesFreshNidsInPreOrder) {
  Document doc;
  doc.root.type = NodeType::Root;
  doc.root.nid = 1;
  doc.root.children.emplace_back().nid = 41;
  Scene s(std::move(doc));
  Transaction tx = s.begin("Add");
  Node g;
  g.tag = "g";
  g.children.resize(2);
  EXPECT_EQ(tx.insert(41, 0, g), 42u);
  const Node& added = s.root().children[0].children[0];
  EXPECT_EQ(added.children[0].nid, 43u);
  EXPECT_EQ(added.children[1].nid, 44u);
  EXPECT_EQ(s.next_nid(), 45u);
  EXPECT_EQ(tx.insert(777, 0, g), 0u);
  EXPECT_EQ(s.next_nid(), 45u);
  s.commit(tx);
}

TEST_F(TransactionTest, InsertedNidsNeverDuplicateTheTree) {
  const std::uint64_t layer = nid("layer");
  const std::uint64_t r = nid("r");
  const std::uint64_t next = scene.next_nid();
  Node copy = node("r");  // carries the rect's nid
  Node spare;
  spare.tag = "g";
  spare.nid = next + 100;                          // not in the tree: kept
  spare.children.emplace_back().nid = next + 100;  // repeated inside the subtree: replaced
  spare.children.emplace_back().nid = 0;
  Transaction tx = scene.begin("Paste");
  const std::uint64_t pasted = tx.insert(layer, 99, copy);
  EXPECT_NE(pasted, r);
  EXPECT_EQ(pasted, next);
  EXPECT_EQ(tx.insert(layer, 0, spare), next + 100);
  const Node& g = scene.root().children[0].children[0].children[0];
  EXPECT_EQ(g.children[0].nid, next + 101);
  EXPECT_EQ(g.children[1].nid, next + 102);
  EXPECT_EQ(scene.next_nid(), next + 103);  // later fresh nids pass the kept one
  scene.commit(tx);
  EXPECT_EQ(scene.find(r)->attr("id"), "r");
  EXPECT_EQ(scene.parent_of(pasted)->nid, layer);

  // A removed node put back keeps its nid: it is no longer in the tree.
  Transaction move = scene.begin("Move");
  Node kept = node("c");
  const std::uint64_t c = kept.nid;
  move.remove(c);
  EXPECT_EQ(move.insert(nid("doc"), 0, kept), c);
  scene.commit(move);
}

TEST_F(TransactionTest, InsertPastTheEndAppendsAndReplays) {
  const std::uint64_t layer = nid("layer");
  Node star;
  star.tag = "polygon";
  star.start_tail = ">";
  star.raw_end = "</polygon>";
  Transaction tx = scene.begin("Add");
  const std::uint64_t added = tx.insert(layer, 10, star);
  const auto& rec = static_cast<const InsertNodeChange&>(*tx.set.changes[0]);
  EXPECT_EQ(rec.index, 3u);
  scene.commit(tx);
  EXPECT_EQ(node("layer").children[3].nid, added);
  scene.undo();
  EXPECT_EQ(text(), kMarkup);
  scene.redo();
  EXPECT_EQ(node("layer").children[3].nid, added);
  EXPECT_NE(text().find("<ellipse id=\"e\"/><polygon></polygon></g>"), std::string::npos);
}

TEST_F(TransactionTest, ReorderClampsAndRefusesImpossibleMoves) {
  const std::uint64_t layer = nid("layer");
  Transaction tx = scene.begin("Arrange");
  tx.reorder(nid("r"), layer, 5);
  EXPECT_EQ(node("layer").children[2].attr("id"), "r");
  const auto& rec = static_cast<const ReorderNodeChange&>(*tx.set.changes[0]);
  EXPECT_EQ(rec.from_index, 0u);
  EXPECT_EQ(rec.to_index, 2u);
  tx.reorder(layer, nid("c"), 0);          // into its own subtree
  tx.reorder(layer, layer, 0);             // into itself
  tx.reorder(layer, 4242, 0);              // to no parent at all
  tx.reorder(scene.root().nid, layer, 0);  // the root has no parent to leave
  EXPECT_EQ(tx.set.changes.size(), 1u);
  tx.reorder(nid("c"), nid("doc"), 0);  // out of the group
  scene.commit(tx);
  EXPECT_EQ(scene.root().children[0].children[0].attr("id"), "c");
  const std::uint64_t structure = scene.structure_revision();
  scene.undo();
  EXPECT_EQ(scene.structure_revision(), structure + 3);  // the undo and each replayed move
  EXPECT_EQ(text(), kMarkup);
  scene.redo();
  EXPECT_EQ(scene.parent_of(nid("r"))->nid, layer);
}

TEST_F(TransactionTest, RollbackRestoresTreeAndSelection) {
  scene.selection = {nid("r")};
  const std::uint64_t layer = nid("layer");
  Transaction committed = scene.begin("Probe");
  Transaction tx = scene.begin("Edit");
  (void)committed;
  tx.set_attr(nid("r"), "fill", std::string("red"));
  tx.insert(layer, 0, Node());
  tx.remove(nid("c"));
  tx.set_selection({nid("e")});
  std::set<std::uint64_t> dirty;
  tx.set.collect_dirty(dirty);
  scene.rollback(tx);
  EXPECT_EQ(text(), kMarkup);
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid("r")});
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(recorder.notices[0].direction, Direction::Undo);
  EXPECT_EQ(recorder.notices[0].dirty, dirty);
  EXPECT_TRUE(scene.history.steps.empty());

  Transaction empty = scene.begin("Nothing");
  scene.selection = {};
  scene.rollback(empty);
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid("r")});
  EXPECT_EQ(recorder.notices.size(), 1u);
  scene.rollback(committed);
}

TEST_F(TransactionTest, SilentCommitTellsObserversButKeepsNoStep) {
  Transaction tx = scene.begin("Layers");
  tx.set_attr(nid("layer"), "data-fnwa-layer", std::string("1"));
  tx.set_selection({nid("layer")});
  scene.commit_silent(tx);
  EXPECT_EQ(scene.history.cursor, 0u);
  EXPECT_TRUE(scene.history.steps.empty());
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(recorder.notices[0].direction, Direction::Commit);
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid("layer")});
  EXPECT_EQ(node("layer").attr("data-fnwa-layer"), "1");
}

TEST_F(TransactionTest, MergedStepsUndoAsOne) {
  scene.selection = {nid("r")};
  Transaction a = scene.begin("Move");
  a.set_attr(nid("r"), "x", std::string("5"));
  a.set_selection({nid("c")});
  scene.commit(a);
  Transaction open = scene.begin("Pending");
  EXPECT_FALSE(scene.merge_last_two_steps(""));
  EXPECT_EQ(scene.relabel_steps_since(0, "X"), 0u);
  scene.rollback(open);
  Transaction b = scene.begin("Resize");
  b.set_attr(nid("c"), "r", std::string("9"));
  b.set_selection({nid("e")});
  scene.commit_as(b, "Scale");
  ASSERT_TRUE(scene.merge_last_two_steps(""));
  ASSERT_EQ(scene.history.steps.size(), 1u);
  EXPECT_EQ(scene.history.steps[0].label, "Scale");
  scene.undo();
  EXPECT_EQ(text(), kMarkup);
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid("r")});
  EXPECT_EQ(recorder.notices.back().dirty, (std::set<std::uint64_t>{nid("r"), nid("c")}));
  scene.redo();
  EXPECT_EQ(node("c").attr("r"), "9");
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid("e")});
  EXPECT_EQ(scene.relabel_steps_since(0, ""), 0u);
  EXPECT_EQ(scene.relabel_steps_since(0, "Edit"), 1u);
  scene.reset();
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_TRUE(scene.selection.empty());
}

TEST_F(TransactionTest, UndoAndRedoWithNothingToDoAreQuiet) {
  scene.undo();
  scene.redo();
  EXPECT_TRUE(recorder.notices.empty());
}

TEST_F(TransactionTest, AttributeStepsKeepTheIndexAcrossUndo) {
  for (int i = 0; i < 5; ++i) scene.find(nid("r"));
  ASSERT_TRUE(scene.index_built());
  Transaction tx = scene.begin("Fill");
  tx.set_attr(nid("r"), "fill", std::string("red"));
  scene.commit(tx);
  const std::uint64_t structure = scene.structure_revision();
  scene.undo();
  scene.redo();
  EXPECT_TRUE(scene.index_built());
  EXPECT_EQ(scene.structure_revision(), structure + 2);
  Transaction rm = scene.begin("Delete");
  rm.remove(nid("e"));
  scene.commit(rm);
  scene.undo();
  EXPECT_FALSE(scene.index_built());
}

TEST_F(TransactionTest, ListChangeBetweenAttributeSetsReplaysInOrder) {
  const std::uint64_t r = nid("r");
  Transaction tx = scene.begin("Edit");
  tx.set_attr(r, "x", std::string("2"));
  std::vector<Attr> attrs = node("r").attrs;
  attrs.erase(attrs.begin());  // drop the id
  tx.set_ordered_attrs(r, attrs);
  tx.set_attr(r, "x", std::string("3"));
  EXPECT_EQ(tx.set.changes.size(), 3u);
  scene.commit(tx);
  const std::string edited = text();
  scene.undo();
  EXPECT_EQ(text(), kMarkup);
  scene.redo();
  EXPECT_EQ(text(), edited);
  EXPECT_NE(edited.find("x=\"3\""), std::string::npos);
}

// --- Lifetimes

TEST_F(TransactionTest, AnAbandonedTransactionIsRolledBack) {
  scene.selection = {nid("r")};
  {
    Transaction tx = scene.begin("Edit");
    tx.set_attr(nid("r"), "fill", std::string("red"));
    tx.remove(nid("c"));
    tx.set_selection({});
  }
  EXPECT_EQ(text(), kMarkup);
  EXPECT_FALSE(scene.in_transaction());
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid("r")});
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(recorder.notices[0].direction, Direction::Undo);

  // Also when an exception leaves the edit half done.
  try {
    Transaction tx = scene.begin("Edit");
    tx.set_attr(nid("r"), "x", std::string("8"));
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(text(), kMarkup);

  // Overwriting an open transaction ends it the same way.
  Transaction first = scene.begin("One");
  first.set_attr(nid("r"), "x", std::string("8"));
  first = scene.begin("Two");
  EXPECT_EQ(text(), kMarkup);
  EXPECT_TRUE(scene.in_transaction());
  Transaction moved = std::move(first);
  EXPECT_FALSE(first.is_open());
  moved.set_attr(nid("r"), "x", std::string("9"));
  scene.commit(moved);
  EXPECT_FALSE(scene.in_transaction());
  EXPECT_EQ(scene.history.steps.size(), 1u);
}

TEST(TransactionLifetimeTest, ATransactionOutlivingItsSceneLeavesItAlone) {
  auto scene = std::make_unique<Scene>(parse(kMarkup));
  std::optional<Transaction> preview;
  preview.emplace(scene->begin("Preview", true));
  preview->set_attr(3, "fill", std::string("red"));
  scene.reset();
  preview.reset();  // nothing to roll back into; must not touch the freed scene
}

TEST_F(TransactionTest, EndingOneOfTwoOpenTransactionsKeepsTheSceneEditing) {
  Transaction outer = scene.begin("Outer");
  Transaction inner = scene.begin("Inner");
  inner.set_attr(nid("r"), "x", std::string("2"));
  scene.commit(inner);
  EXPECT_TRUE(scene.in_transaction());
  EXPECT_FALSE(scene.merge_last_two_steps(""));
  scene.commit(inner);  // a second end of the same transaction counts for nothing
  EXPECT_TRUE(scene.in_transaction());
  scene.rollback(inner);
  EXPECT_EQ(node("r").attr("x"), "2");
  scene.commit(outer);
  EXPECT_FALSE(scene.in_transaction());
}

TEST_F(TransactionTest, AnEndedTransactionMakesNoFurtherEdits) {
  Transaction tx = scene.begin("Edit");
  tx.set_attr(nid("r"), "x", std::string("2"));
  scene.commit(tx);
  tx.set_attr(nid("r"), "x", std::string("7"));
  tx.remove(nid("c"));
  EXPECT_EQ(tx.insert(nid("layer"), 0, Node()), 0u);
  EXPECT_EQ(node("r").attr("x"), "2");
  EXPECT_NE(scene.find(nid("c")), nullptr);
  scene.undo();
  EXPECT_EQ(text(), kMarkup);
}

}  // namespace
}  // namespace svgscene
