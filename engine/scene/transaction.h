// A transaction: the one way to change a scene's document. Each operation changes the tree at
// once and appends a change record, so code inside a transaction always reads the edited tree.
// Open it with Scene::begin and end it with exactly one of commit, commit_as, commit_silent or
// rollback; one that is destroyed while still open is rolled back.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scene/change.h"
#include "scene/node.h"

namespace svgscene {

class Scene;

// Namespace of the "se" prefix written into documents, shared by every writer of that prefix.
inline constexpr const char* kSvgEditNamespace = "http://svg-edit.googlecode.com";
inline constexpr const char* kXLinkNamespace = "http://www.w3.org/1999/xlink";

class Transaction {
 public:
  Transaction(Transaction&& other) noexcept;
  // An open transaction that is overwritten is rolled back first.
  Transaction& operator=(Transaction&& other) noexcept;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // Rolls back a transaction that was never ended, so the scene is left as it was at begin.
  ~Transaction();

  // Sets (or, with no value, removes) the attribute of the element whose local name matches
  // `name`'s. Setting an "se:" or "xlink:" name also declares the namespace on the svg element.
  void set_attr(std::uint64_t nid, const std::string& name,
                const std::optional<std::string>& value);
  // Replaces the element's whole attribute list.
  void set_ordered_attrs(std::uint64_t nid, std::vector<Attr> attrs);
  // Inserts `node` (with its subtree) as child `index` of `parent` (clamped to the end). Nodes
  // without a nid, or whose nid another node already carries, get fresh ones. Returns the node's
  // nid, or 0 when no node carries `parent`.
  std::uint64_t insert(std::uint64_t parent, std::uint64_t index, Node node);
  // Removes the node and its subtree; the root is never removed.
  void remove(std::uint64_t nid);
  // Moves the node under `new_parent` at `index` (clamped). Refused, without a record, when the
  // new parent does not exist or lies inside the moved subtree.
  void reorder(std::uint64_t nid, std::uint64_t new_parent, std::uint64_t index);
  // The selection the scene takes when this transaction is committed.
  void set_selection(std::vector<std::uint64_t> nids);
  // Notes that the geometry of `nid` was made in this transaction from `source`.
  void derive_geometry(std::uint64_t nid, Node source);

  Scene* scene() const { return scene_; }
  // False once ended (or moved from).
  bool is_open() const { return open_; }
  // False once the scene that began it is gone; the transaction must then not be ended.
  bool scene_alive() const { return !scene_alive_.expired(); }

  ChangeSet set;
  std::deque<std::pair<std::uint64_t, Node>> derived;
  // Per element, the records holding this transaction's change of each attribute (matched by
  // local name): keyed by nid so that an edit costs no text key.
  std::unordered_map<std::uint64_t, std::vector<SetAttrChange*>> attr_changes;
  bool preview = false;
  std::vector<std::uint64_t> selection_at_begin;

 private:
  friend class Scene;
  Transaction(Scene* scene, std::weak_ptr<const bool> scene_alive, std::string label, bool preview,
              const std::vector<std::uint64_t>& selection);
  void abandon() noexcept;

  Scene* scene_ = nullptr;
  std::weak_ptr<const bool> scene_alive_;
  bool open_ = false;
};

}  // namespace svgscene
