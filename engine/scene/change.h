// Change records: every edit made through a transaction appends one, remembering enough to make
// the edit again (apply, redo) and to revert it (unapply, undo). Records name nodes by nid, never
// by pointer, because pointers do not survive structural edits; they find their nodes below the
// root they are given when they run, and a record whose node is gone does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scene/node.h"

namespace svgscene {

class Scene;

class Change {
 public:
  virtual ~Change() = default;
  virtual void apply(Node& root) = 0;    // redo
  virtual void unapply(Node& root) = 0;  // undo
  // Inserts the nids the record touches (the node and its parent(s), not their subtrees).
  virtual void collect_dirty(std::set<std::uint64_t>& out) const = 0;
  virtual std::int32_t kind() const = 0;
};

// Values of Change::kind. The commit hooks tell records apart by it and read their fields.
enum ChangeKind : std::int32_t {
  kSetAttrChange = 0,
  kSetOrderedAttrsChange = 1,
  kInsertNodeChange = 2,
  kRemoveNodeChange = 3,
  kReorderNodeChange = 4,
  kChangeSet = 5,
};

// The records of one transaction, its undo label and the selection around it. Change sets nest
// when two history steps are merged; every walk over them (replay, dirty collection, destruction)
// uses an explicit stack, so any depth of merging is safe.
class ChangeSet final : public Change {
 public:
  std::vector<std::unique_ptr<Change>> changes;
  std::string label;
  std::vector<std::uint64_t> selection_before;
  std::vector<std::uint64_t> selection_after;

  ChangeSet() = default;
  ChangeSet(const ChangeSet&) = delete;
  ChangeSet& operator=(const ChangeSet&) = delete;
  // Moving transfers all four fields and leaves the source empty.
  ChangeSet(ChangeSet&& other) noexcept;
  ChangeSet& operator=(ChangeSet&& other) noexcept;
  ~ChangeSet() override;

  void apply(Node& root) override;
  void unapply(Node& root) override;
  void collect_dirty(std::set<std::uint64_t>& out) const override;
  std::int32_t kind() const override { return kChangeSet; }

  bool empty() const { return changes.empty(); }
};

// An attribute of one element, found by local name.
struct SetAttrChange final : Change {
  std::uint64_t nid = 0;
  std::string key;             // local name
  std::optional<Attr> before;  // empty: the element had no such attribute
  std::optional<Attr> after;   // empty: the transaction removed it
  std::int32_t position = 0;   // where it goes back when it has to be re-inserted

  void apply(Node& root) override;
  void unapply(Node& root) override;
  void collect_dirty(std::set<std::uint64_t>& out) const override;
  std::int32_t kind() const override { return kSetAttrChange; }
};

// An element's whole attribute list replaced.
struct SetOrderedAttrsChange final : Change {
  std::uint64_t nid = 0;
  std::vector<Attr> before;
  std::vector<Attr> after;

  void apply(Node& root) override;
  void unapply(Node& root) override;
  void collect_dirty(std::set<std::uint64_t>& out) const override;
  std::int32_t kind() const override { return kSetOrderedAttrsChange; }
};

// `held` keeps the node (with its subtree) while it is out of the tree: empty while the
// insertion is applied.
struct InsertNodeChange final : Change {
  std::uint64_t parent = 0;
  std::uint64_t index = 0;
  std::uint64_t nid = 0;
  std::vector<Node> held;

  void apply(Node& root) override;
  void unapply(Node& root) override;
  void collect_dirty(std::set<std::uint64_t>& out) const override;
  std::int32_t kind() const override { return kInsertNodeChange; }
};

// `held` keeps the removed node while the removal is applied; empty while it is in the tree.
struct RemoveNodeChange final : Change {
  std::uint64_t parent = 0;
  std::uint64_t index = 0;
  std::uint64_t nid = 0;
  std::vector<Node> held;

  void apply(Node& root) override;
  void unapply(Node& root) override;
  void collect_dirty(std::set<std::uint64_t>& out) const override;
  std::int32_t kind() const override { return kRemoveNodeChange; }
};

struct ReorderNodeChange final : Change {
  std::uint64_t nid = 0;
  std::uint64_t from_parent = 0;
  std::uint64_t from_index = 0;
  std::uint64_t to_parent = 0;
  std::uint64_t to_index = 0;  // the position actually taken

  void apply(Node& root) override;
  void unapply(Node& root) override;
  void collect_dirty(std::set<std::uint64_t>& out) const override;
  std::int32_t kind() const override { return kReorderNodeChange; }
};

// Puts `value` in place of the first attribute whose local name is `key`, or inserts it at
// `position` (clamped; negative means the end) when there is none; an empty value erases it.
void put_attr(Node& element, std::string_view key, const std::optional<Attr>& value,
              std::int32_t position);

// Depth-first pre-order search, `root` itself first; the first node carrying `nid`.
Node* find_node_recursive(Node& root, std::uint64_t nid);
const Node* find_node_recursive(const Node& root, std::uint64_t nid);

// Moves the child at (from_parent, from_index) to (to_parent, to_index). Nothing happens when the
// source is missing; when the destination parent is gone the node goes back where it was, so it
// is never lost.
void move_node(Node& root, std::uint64_t from_parent, std::uint64_t from_index,
               std::uint64_t to_parent, std::uint64_t to_index);

// The scene whose history the calling thread is replaying (undo, redo, rollback), or null. While
// it is set, records working on that scene's root find nodes through its index and invalidate the
// index when they change the tree's shape.
Scene* applying_scene();

// Sets the applying scene for its lifetime and restores the previous one, also on unwinding.
class ApplyingSceneScope {
 public:
  explicit ApplyingSceneScope(Scene* scene);
  ~ApplyingSceneScope();
  ApplyingSceneScope(const ApplyingSceneScope&) = delete;
  ApplyingSceneScope& operator=(const ApplyingSceneScope&) = delete;

 private:
  Scene* previous_;
};

}  // namespace svgscene
