#include "scene/change.h"

#include <algorithm>
#include <utility>

#include "scene/scene.h"

namespace svgscene {

// ---------------------------------------------------------------------------------------------
// Applying scene

namespace {

// Per thread, so a replay on one thread never steers the node search of another. Set only for
// the duration of Scene::undo, redo and rollback.
thread_local Scene* t_applying_scene = nullptr;

Scene* replaying_scene_of(const Node& root) {
  Scene* scene = t_applying_scene;
  return scene && &scene->root() == &root ? scene : nullptr;
}

// While the thread replays the scene that owns `root`, its index answers; otherwise a walk.
Node* locate(Node& root, std::uint64_t nid) {
  if (Scene* scene = replaying_scene_of(root)) return scene->find(nid);
  return find_node_recursive(root, nid);
}

// `count` is false for the second half of a move: a replayed record counts as one change, but
// the index must not survive either half.
void structure_changed(Node& root, bool count = true) {
  if (Scene* scene = replaying_scene_of(root)) {
    if (count) {
      scene->note_replayed_structure_change();
    } else {
      scene->invalidate_index();
    }
  }
}

void insert_child(Node& root, Node& parent, std::uint64_t index, Node&& node, bool count = true) {
  std::size_t at = std::min<std::uint64_t>(index, parent.children.size());
  parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(at),
                         std::move(node));
  structure_changed(root, count);
}

// Moves the child at `index` of `parent` into `held`; false when there is no such child.
bool take_child(Node& root, Node& parent, std::uint64_t index, std::vector<Node>& held) {
  if (index >= parent.children.size()) return false;
  auto it = parent.children.begin() + static_cast<std::ptrdiff_t>(index);
  held.push_back(std::move(*it));
  parent.children.erase(it);
  structure_changed(root);
  return true;
}

// An insertion applied and a removal undone both put the held node back at `index` of `parent`;
// nothing while no node is held or the parent is gone.
void put_back_held(Node& root, std::uint64_t parent, std::uint64_t index, std::vector<Node>& held) {
  if (held.empty()) return;
  Node* p = locate(root, parent);
  if (!p) return;
  Node node = std::move(held.front());
  held.clear();
  insert_child(root, *p, index, std::move(node));
}

// An insertion undone and a removal applied both take the child carrying `nid` out of `parent`
// into `held`; nothing while a node is held already. The child is found by its nid, not by the
// recorded index alone: a silent commit (one that leaves no history step) may have shifted the
// siblings since the record was made, and taking by index would then take a stranger. `index`
// becomes the position the node was taken from, so putting it back restores that place.
void hold_child(Node& root, std::uint64_t parent, std::uint64_t& index, std::uint64_t nid,
                std::vector<Node>& held) {
  if (!held.empty()) return;
  Node* p = locate(root, parent);
  if (!p) return;
  if (nid == 0 || (index < p->children.size() && p->children[index].nid == nid)) {
    take_child(root, *p, index, held);
    return;
  }
  for (std::size_t i = 0; i < p->children.size(); ++i) {
    if (p->children[i].nid == nid) {
      if (take_child(root, *p, i, held)) index = i;
      return;
    }
  }
}

// Visits the records of `top` and of the sets nested in it, first to last, with an explicit
// stack so that merged histories of any depth cannot overflow the call stack.
template <class Set, class Visit>
void for_each_record(Set* top, Visit visit) {
  struct Frame {
    Set* set;
    std::size_t next;
  };
  std::vector<Frame> stack{{top, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.set->changes.size()) {
      stack.pop_back();
      continue;
    }
    Change* c = f.set->changes[f.next++].get();
    if (c->kind() == kChangeSet) {
      stack.push_back({static_cast<Set*>(c), 0});
    } else {
      visit(*c);
    }
  }
}

}  // namespace

Scene* applying_scene() { return t_applying_scene; }

ApplyingSceneScope::ApplyingSceneScope(Scene* scene) : previous_(t_applying_scene) {
  t_applying_scene = scene;
}

ApplyingSceneScope::~ApplyingSceneScope() { t_applying_scene = previous_; }

// ---------------------------------------------------------------------------------------------
// Shared helpers

void put_attr(Node& element, std::string_view key, const std::optional<Attr>& value,
              std::int32_t position) {
  auto found = std::find_if(element.attrs.begin(), element.attrs.end(),
                            [&](const Attr& a) { return localName(a.name) == key; });
  if (value) {
    if (found != element.attrs.end()) {
      *found = *value;
    } else {
      std::size_t count = element.attrs.size();
      std::size_t at = position < 0 ? count : std::min<std::size_t>(position, count);
      element.attrs.insert(element.attrs.begin() + static_cast<std::ptrdiff_t>(at), *value);
    }
  } else if (found != element.attrs.end()) {
    element.attrs.erase(found);
  }
}

const Node* find_node_recursive(const Node& root, std::uint64_t nid) {
  // Pre-order with an explicit stack: children pushed in reverse so the first is searched first.
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->nid == nid) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

Node* find_node_recursive(Node& root, std::uint64_t nid) {
  return const_cast<Node*>(find_node_recursive(static_cast<const Node&>(root), nid));
}

void move_node(Node& root, std::uint64_t from_parent, std::uint64_t from_index,
               std::uint64_t to_parent, std::uint64_t to_index) {
  Node* source = locate(root, from_parent);
  if (!source) return;
  std::vector<Node> taken;
  if (!take_child(root, *source, from_index, taken)) return;
  // Taking the child out changed only `source`'s children vector, so `source` stays valid.
  Node* destination = locate(root, to_parent);
  if (!destination) {
    // The history is replaying on a tree changed outside it: keep the node where it was.
    insert_child(root, *source, from_index, std::move(taken.front()), false);
    return;
  }
  insert_child(root, *destination, to_index, std::move(taken.front()), false);
}

// ---------------------------------------------------------------------------------------------
// ChangeSet

ChangeSet::ChangeSet(ChangeSet&& other) noexcept
    : changes(std::move(other.changes)),
      label(std::move(other.label)),
      selection_before(std::move(other.selection_before)),
      selection_after(std::move(other.selection_after)) {
  other.changes.clear();
  other.label.clear();
  other.selection_before.clear();
  other.selection_after.clear();
}

ChangeSet& ChangeSet::operator=(ChangeSet&& other) noexcept {
  if (this == &other) return *this;
  ChangeSet old(std::move(*this));  // destroyed last: `other` may live inside it
  changes = std::move(other.changes);
  label = std::move(other.label);
  selection_before = std::move(other.selection_before);
  selection_after = std::move(other.selection_after);
  other.changes.clear();
  other.label.clear();
  other.selection_before.clear();
  other.selection_after.clear();
  return *this;
}

ChangeSet::~ChangeSet() {
  // Nested sets are pulled out into a flat list first, so each destructor that runs sees no
  // nested set and merged histories of any depth are torn down without recursion.
  std::vector<std::unique_ptr<Change>> pending;
  auto pull_nested = [&pending](std::vector<std::unique_ptr<Change>>& list) {
    for (auto& c : list) {
      if (c && c->kind() == kChangeSet) pending.push_back(std::move(c));
    }
  };
  pull_nested(changes);
  changes.clear();
  while (!pending.empty()) {
    std::unique_ptr<Change> last = std::move(pending.back());
    pending.pop_back();
    auto& nested = static_cast<ChangeSet&>(*last).changes;
    pull_nested(nested);
    nested.clear();
  }
}

void ChangeSet::apply(Node& root) {
  for_each_record(this, [&root](Change& c) { c.apply(root); });
}

void ChangeSet::unapply(Node& root) {
  struct Frame {
    ChangeSet* set;
    std::size_t remaining;  // records still to undo, taken from the end
  };
  std::vector<Frame> stack{{this, changes.size()}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.remaining == 0) {
      stack.pop_back();
      continue;
    }
    Change* c = f.set->changes[--f.remaining].get();
    if (c->kind() == kChangeSet) {
      auto* nested = static_cast<ChangeSet*>(c);
      stack.push_back({nested, nested->changes.size()});
    } else {
      c->unapply(root);
    }
  }
}

void ChangeSet::collect_dirty(std::set<std::uint64_t>& out) const {
  for_each_record(this, [&out](const Change& c) { c.collect_dirty(out); });
}

// ---------------------------------------------------------------------------------------------
// Records

void SetAttrChange::apply(Node& root) {
  if (Node* n = locate(root, nid)) put_attr(*n, key, after, position);
}

void SetAttrChange::unapply(Node& root) {
  if (Node* n = locate(root, nid)) put_attr(*n, key, before, position);
}

void SetAttrChange::collect_dirty(std::set<std::uint64_t>& out) const { out.insert(nid); }

void SetOrderedAttrsChange::apply(Node& root) {
  if (Node* n = locate(root, nid)) n->attrs = after;
}

void SetOrderedAttrsChange::unapply(Node& root) {
  if (Node* n = locate(root, nid)) n->attrs = before;
}

void SetOrderedAttrsChange::collect_dirty(std::set<std::uint64_t>& out) const { out.insert(nid); }

void InsertNodeChange::apply(Node& root) { put_back_held(root, parent, index, held); }

void InsertNodeChange::unapply(Node& root) { hold_child(root, parent, index, nid, held); }

void InsertNodeChange::collect_dirty(std::set<std::uint64_t>& out) const {
  out.insert(parent);
  out.insert(nid);
}

void RemoveNodeChange::apply(Node& root) { hold_child(root, parent, index, nid, held); }

void RemoveNodeChange::unapply(Node& root) { put_back_held(root, parent, index, held); }

void RemoveNodeChange::collect_dirty(std::set<std::uint64_t>& out) const {
  out.insert(parent);
  out.insert(nid);
}

void ReorderNodeChange::apply(Node& root) {
  move_node(root, from_parent, from_index, to_parent, to_index);
}

void ReorderNodeChange::unapply(Node& root) {
  move_node(root, to_parent, to_index, from_parent, from_index);
}

void ReorderNodeChange::collect_dirty(std::set<std::uint64_t>& out) const {
  out.insert(nid);
  out.insert(from_parent);
  out.insert(to_parent);
}

}  // namespace svgscene
