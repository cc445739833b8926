#include "scene/undo_stack.h"

#include <gtest/gtest.h>

#include "scene/change.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

ChangeSet step(const std::string& label) {
  ChangeSet s;
  s.label = label;
  return s;
}

std::vector<std::string> labels(const UndoStack& h) {
  std::vector<std::string> out;
  for (const ChangeSet& s : h.steps) out.push_back(s.label);
  return out;
}

TEST(UndoStackTest, PushAfterUndoDropsTheRedoSteps) {
  UndoStack h;
  h.push(step("1"));
  h.push(step("2"));
  h.push(step("3"));
  EXPECT_EQ(h.step_undo().label, "3");
  EXPECT_EQ(h.cursor, 2u);
  EXPECT_EQ(h.push(step("4")).label, "4");
  EXPECT_EQ(labels(h), (std::vector<std::string>{"1", "2", "4"}));
  EXPECT_EQ(h.cursor, 3u);
  EXPECT_FALSE(h.can_redo());
  EXPECT_EQ(h.step_undo().label, "4");
  EXPECT_EQ(h.step_redo().label, "4");
}

TEST(UndoStackTest, CleanMarkFollowsTruncation) {
  UndoStack h;
  for (int i = 0; i < 4; ++i) h.push(step("s"));
  h.clean_mark = 3;
  h.cursor = 1;
  h.push(step("t"));
  EXPECT_EQ(h.clean_mark, -1);

  UndoStack g;
  for (int i = 0; i < 4; ++i) g.push(step("s"));
  g.cursor = 2;
  g.clean_mark = 2;
  g.push(step("t"));
  EXPECT_EQ(g.clean_mark, 2);
  EXPECT_EQ(g.cursor, 3u);  // reads as edited: mark below the cursor
}

TEST(UndoStackTest, CapDropsTheOldestSteps) {
  struct Case {
    std::int64_t clean_before;
    std::int64_t clean_after;
  } cases[] = {{0, -1}, {4, 2}, {-1, -1}, {2, 0}};
  for (const Case& c : cases) {
    UndoStack h;
    for (int i = 1; i <= 5; ++i) h.push(step(std::to_string(i)));
    h.clean_mark = c.clean_before;
    h.set_cap(3);
    EXPECT_EQ(labels(h), (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(h.cursor, 3u);
    EXPECT_EQ(h.clean_mark, c.clean_after) << "clean mark before: " << c.clean_before;
    h.push(step("6"));
    EXPECT_EQ(labels(h), (std::vector<std::string>{"4", "5", "6"}));
  }

  UndoStack unlimited;
  for (int i = 0; i < 5; ++i) unlimited.push(step("s"));
  unlimited.set_cap(0);
  unlimited.push(step("t"));
  EXPECT_EQ(unlimited.steps.size(), 6u);
}

TEST(UndoStackTest, MergeTopTwo) {
  UndoStack h;
  ChangeSet a = step("A");
  a.selection_before = {1};
  a.selection_after = {2};
  ChangeSet b = step("B");
  b.selection_before = {2};
  b.selection_after = {3};
  h.push(std::move(a));
  h.push(std::move(b));
  h.step_undo();
  EXPECT_FALSE(h.merge_top_two("M"));  // redo steps present
  h.step_redo();

  h.clean_mark = 1;  // clean between the two
  ASSERT_TRUE(h.merge_top_two(""));
  ASSERT_EQ(h.steps.size(), 1u);
  EXPECT_EQ(h.cursor, 1u);
  EXPECT_EQ(h.clean_mark, -1);
  const ChangeSet& m = h.steps.front();
  EXPECT_EQ(m.label, "B");
  EXPECT_EQ(m.selection_before, std::vector<std::uint64_t>{1});
  EXPECT_EQ(m.selection_after, std::vector<std::uint64_t>{3});
  ASSERT_EQ(m.changes.size(), 2u);
  EXPECT_EQ(m.changes[0]->kind(), kChangeSet);
  EXPECT_EQ(static_cast<const ChangeSet&>(*m.changes[0]).label, "A");
  EXPECT_FALSE(h.merge_top_two("x"));  // only one step

  h.push(step("C"));
  h.clean_mark = 2;  // clean at the top
  ASSERT_TRUE(h.merge_top_two("N"));
  EXPECT_EQ(h.clean_mark, 1);
  EXPECT_EQ(h.steps.back().label, "N");
}

TEST(UndoStackTest, RelabelSinceAndReset) {
  UndoStack h;
  for (int i = 0; i < 3; ++i) h.push(step("s"));
  EXPECT_EQ(h.relabel_since(3, "x"), 0u);
  EXPECT_EQ(h.relabel_since(0, "x"), 3u);
  EXPECT_EQ(labels(h), (std::vector<std::string>{"x", "x", "x"}));
  h.set_cap(10);
  h.clean_mark = -1;
  h.reset();
  EXPECT_TRUE(h.steps.empty());
  EXPECT_EQ(h.cursor, 0u);
  EXPECT_EQ(h.clean_mark, 0);
  EXPECT_EQ(h.cap, 10u);
}

// --- Change records replayed on a plain tree (no scene)

TEST(ChangeRecordTest, InsertWhoseNodeIsInTheTreeChangesNothing) {
  Document doc = parse("<svg><rect/></svg>");  // root 1, svg 2, rect 3
  InsertNodeChange c;
  c.parent = 2;
  c.index = 0;
  c.nid = 3;
  c.apply(doc.root);
  EXPECT_EQ(doc.root.children[0].children.size(), 1u);
  c.unapply(doc.root);
  ASSERT_EQ(c.held.size(), 1u);
  EXPECT_TRUE(doc.root.children[0].children.empty());
  c.apply(doc.root);
  EXPECT_TRUE(c.held.empty());
  EXPECT_EQ(doc.root.children[0].children.size(), 1u);
}

TEST(ChangeRecordTest, AttributePutBackAtItsPositionOrAtTheEnd) {
  Document doc = parse("<svg><rect a=\"1\" b=\"2\" c=\"3\"/></svg>");
  Node& rect = doc.root.children[0].children[0];
  SetAttrChange c;
  c.nid = rect.nid;
  c.key = "z";
  c.after = Attr{" ", "z", true, '"', "9", "", true};
  c.position = 2;
  rect.attrs.push_back(*c.after);  // the edit put it at the end
  c.unapply(doc.root);
  EXPECT_EQ(rect.attrs.size(), 3u);
  EXPECT_EQ(rect.find("z"), nullptr);
  c.apply(doc.root);
  EXPECT_EQ(rect.attrs[2].name, "z");
  c.unapply(doc.root);
  rect.attrs.resize(1);
  c.apply(doc.root);
  EXPECT_EQ(rect.attrs.back().name, "z");
}

TEST(ChangeRecordTest, RemovalDirtiesParentAndNodeOnly) {
  Document doc = parse("<svg><g><g><rect/><rect/></g><rect/></g></svg>");
  Node& group = doc.root.children[0].children[0];
  RemoveNodeChange c;
  c.parent = doc.root.children[0].nid;
  c.index = 0;
  c.nid = group.nid;
  const std::uint64_t group_nid = group.nid;
  c.apply(doc.root);
  ASSERT_EQ(c.held.size(), 1u);
  std::set<std::uint64_t> dirty;
  c.collect_dirty(dirty);
  EXPECT_EQ(dirty, (std::set<std::uint64_t>{c.parent, group_nid}));
  c.unapply(doc.root);
  EXPECT_TRUE(c.held.empty());
  EXPECT_EQ(doc.root.children[0].children[0].nid, group_nid);
}

TEST(ChangeRecordTest, MoveToAMissingParentKeepsTheNode) {
  Document doc = parse("<svg><rect/><circle/></svg>");
  const std::string before = serialize(doc);
  move_node(doc.root, 2, 0, 999, 0);
  EXPECT_EQ(serialize(doc), before);
  move_node(doc.root, 2, 0, 2, 5);
  EXPECT_EQ(serialize(doc), "<svg><circle/><rect/></svg>");
}

TEST(ChangeRecordTest, DeeplyNestedChangeSetsReplayAndDieWithoutRecursion) {
  Document doc = parse("<svg><rect x=\"0\"/></svg>");
  const std::uint64_t rect = doc.root.children[0].children[0].nid;
  // Each level holds the previous set and one attribute change, as repeated merges build it.
  auto set = std::make_unique<ChangeSet>();
  for (int i = 1; i <= 100000; ++i) {
    auto outer = std::make_unique<ChangeSet>();
    outer->changes.push_back(std::move(set));
    auto c = std::make_unique<SetAttrChange>();
    c->nid = rect;
    c->key = "x";
    c->before = Attr{" ", "x", true, '"', std::to_string(i - 1), "", true};
    c->after = Attr{" ", "x", true, '"', std::to_string(i), "", true};
    outer->changes.push_back(std::move(c));
    set = std::move(outer);
  }
  set->unapply(doc.root);
  EXPECT_EQ(doc.root.children[0].children[0].attr("x"), "0");
  set->apply(doc.root);
  EXPECT_EQ(doc.root.children[0].children[0].attr("x"), "100000");
  std::set<std::uint64_t> dirty;
  set->collect_dirty(dirty);
  EXPECT_EQ(dirty, std::set<std::uint64_t>{rect});
  set.reset();
}

}  // namespace
}  // namespace svgscene
