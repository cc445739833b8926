// The live document: the tree, node ids, the history, the selection, the observers and a log of
// which nodes changed at which revision. Nodes are named by nid across the engine; the scene
// turns a nid back into a node through a lazily built index.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/change.h"
#include "scene/node.h"
#include "scene/reader.h"
#include "scene/transaction.h"
#include "scene/undo_stack.h"

namespace svgscene {

enum class Direction : std::int32_t {
  Commit = 0,  // commit, commit_as, commit_silent
  Undo = 1,    // undo, rollback
  Redo = 2,
};

// Told after every applied change set. Observers learn what changed only from the arguments;
// they must not add or remove observers from inside on_applied.
class UndoObserver {
 public:
  virtual ~UndoObserver() = default;
  virtual void on_applied(const ChangeSet& set, Direction direction,
                          const std::set<std::uint64_t>& dirty) = 0;
};

class Scene {
 public:
  struct IdEntry {
    Node* node = nullptr;
    Node* parent = nullptr;  // null for the root
  };

  // Takes the document over; the first nid handed out is one more than the largest in the tree.
  explicit Scene(Document document);
  // Leaves the registry of indexed scenes (and the nid-text cache) so that no stale pointer to
  // this scene is left behind. Observers are not told; their owners detach them first.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- Index and lookups. Read-only in meaning, but they count walks and build the index, so a
  // scene must not be looked up from two threads at once.

  // Whether lookups may use the index: after an invalidation the first four lookups walk the
  // tree and the fifth builds the index.
  bool index_ready() const;
  // The entry of the first node in pre-order carrying `nid` (in the index, or `scratch` filled),
  // or null.
  const IdEntry* lookup(std::uint64_t nid, IdEntry& scratch) const;
  Node* find(std::uint64_t nid);
  const Node* find(std::uint64_t nid) const;
  // The parent, or null for the root and for a nid no node carries.
  const Node* parent_of(std::uint64_t nid) const;

  // --- Change log

  // Appends (current revision, nid); nid 0 is not logged. The log is compacted past 65,535
  // entries, which moves the floor up.
  void log_change(std::uint64_t nid);
  // Appends the nids changed after revision `rev`, newest first. False (and nothing appended)
  // when the log no longer reaches back that far: treat every node as changed.
  bool changed_since(std::uint64_t rev, std::vector<std::uint64_t>& out) const;

  // --- Transactions and history

  Transaction begin(std::string label, bool preview = false);
  // Runs the commit hooks, pushes one undo step and notifies observers; an empty change set
  // pushes nothing and tells no one.
  void commit(Transaction& tx);
  void commit_as(Transaction& tx, std::string label);
  // Keeps the edit in the tree without making it an undo step.
  void commit_silent(Transaction& tx);
  // Reverts the transaction's edits and restores the selection it began with.
  void rollback(Transaction& tx);
  void undo();
  void redo();
  // Clears the history and the selection; the tree is untouched.
  void reset();
  bool merge_last_two_steps(std::string label);
  std::uint64_t relabel_steps_since(std::uint64_t index, const std::string& label);
  void notify(const ChangeSet& set, Direction direction);

  // --- State

  Node& root() { return doc.root; }
  const Node& root() const { return doc.root; }
  std::uint64_t revision() const { return revision_; }
  std::uint64_t structure_revision() const { return structure_revision_; }
  std::uint64_t next_nid() const { return next_nid_; }
  // True while at least one transaction is open.
  bool in_transaction() const { return open_transactions_ > 0; }
  bool index_built() const { return index_built_; }
  std::uint32_t lookups_since_invalidation() const { return lookups_since_invalidation_; }
  std::size_t change_log_size() const { return change_log_.size(); }
  std::uint64_t log_floor() const { return log_floor_; }

  // Drops the index: the next lookups walk the tree until it is rebuilt.
  void invalidate_index();
  // Called by the structural change records while they replay this scene's tree.
  void note_replayed_structure_change();

  Document doc;
  UndoStack history;
  // Not owned. Owners append and erase their own pointers, before they go away.
  std::vector<UndoObserver*> observers;
  // The current selection, in the order it was set.
  std::vector<std::uint64_t> selection;

 private:
  friend class Transaction;

  struct LogEntry {
    std::uint64_t revision;
    std::uint64_t nid;
  };

  void build_index() const;
  const IdEntry* walk_lookup(std::uint64_t nid, IdEntry& scratch) const;
  // Ends `tx` if it is an open transaction of this scene; false when there is nothing to end.
  bool end_transaction(Transaction& tx);
  // Gives the nodes of an inserted subtree nids that no other node carries.
  void assign_fresh_nids(Node& node);
  void replay(ChangeSet& set, bool forward);
  // The commit hooks (commit_hooks.cpp), run by commit in this order while the transaction is
  // open and its change set not empty; their writes go through the transaction.
  void reconcile_area_frames(Transaction& tx);
  void reconcile_area_shapes(Transaction& tx);
  void reconcile_blends(Transaction& tx);
  void reconcile_text_wraps(Transaction& tx);
  void reconcile_diffusions(Transaction& tx);
  // Whether the document may hold an area text: a full walk only when an edit could have
  // changed the answer, so commits on documents without area text stay cheap.
  bool may_hold_area_text();
  void forget_area_texts() { area_text_state_ = -1; }

  mutable std::unordered_map<std::uint64_t, IdEntry> id_index_;
  mutable bool index_built_ = false;
  mutable std::uint32_t lookups_since_invalidation_ = 0;
  std::uint64_t structure_revision_ = 0;
  std::uint64_t revision_ = 0;
  std::vector<LogEntry> change_log_;
  std::uint64_t log_floor_ = 0;
  std::uint64_t next_nid_ = 1;
  std::uint32_t open_transactions_ = 0;
  std::int8_t area_text_state_ = -1;  // -1 unknown, 0 none, 1 at least one
  // Expires with the scene, so a transaction that outlives it does not touch it when destroyed.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// --- Registry of indexed scenes: lets code that holds only a root node use its scene's index.
// The registry and the nid-text cache each have their own mutex and are never held together.

void register_indexed_scene(const Scene* scene);
void unregister_indexed_scene(const Scene* scene);
bool is_indexed_root(const Node& root);
Node* find_node_indexed(Node& root, std::uint64_t nid);
const Node* find_node_indexed(const Node& root, std::uint64_t nid);
const Node* find_parent_indexed(const Node& root, std::uint64_t nid);
// Appends the path from the root's child down to the node (the root excluded); false, leaving
// `out` as it was, when no node below the root carries the nid.
bool find_chain_indexed(const Node& root, std::uint64_t nid, std::vector<const Node*>& out);
// The first element in pre-order whose "data-fnwa-nid" attribute equals `text` byte for byte.
// The index is rebuilt when the scene's revision moves, not for every text it lacks, so stale
// texts cost a hash lookup.
const Node* find_by_nid_indexed(const Node& root, const std::string& text);
// Drops that index: call after writing "data-fnwa-nid" values outside a transaction.
void forget_nid_text_index();

}  // namespace svgscene
