#include "scene/transaction.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "scene/commit_hooks.h"
#include "scene/scene.h"
#include "scene/svg_content.h"

namespace svgscene {

// ---------------------------------------------------------------------------------------------
// Transaction lifetime

Transaction::Transaction(Scene* scene, std::weak_ptr<const bool> scene_alive, std::string label,
                         bool preview_flag, const std::vector<std::uint64_t>& selection)
    : preview(preview_flag),
      selection_at_begin(selection),
      scene_(scene),
      scene_alive_(std::move(scene_alive)),
      open_(true) {
  set.label = std::move(label);
  set.selection_before = selection;
  set.selection_after = selection;
}

Transaction::Transaction(Transaction&& other) noexcept
    : set(std::move(other.set)),
      derived(std::move(other.derived)),
      attr_changes(std::move(other.attr_changes)),
      preview(other.preview),
      selection_at_begin(std::move(other.selection_at_begin)),
      scene_(other.scene_),
      scene_alive_(std::move(other.scene_alive_)),
      open_(other.open_) {
  other.attr_changes.clear();
  other.scene_ = nullptr;
  other.open_ = false;
}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
  if (this == &other) return *this;
  abandon();
  set = std::move(other.set);
  derived = std::move(other.derived);
  attr_changes = std::move(other.attr_changes);
  preview = other.preview;
  selection_at_begin = std::move(other.selection_at_begin);
  scene_ = other.scene_;
  scene_alive_ = std::move(other.scene_alive_);
  open_ = other.open_;
  other.attr_changes.clear();
  other.scene_ = nullptr;
  other.open_ = false;
  return *this;
}

Transaction::~Transaction() { abandon(); }

void Transaction::abandon() noexcept {
  // A transaction left open (an early return, an exception in the caller) would otherwise leave
  // its edits in the tree outside the history and the scene marked as editing for good.
  if (!open_ || !scene_) return;
  if (scene_alive_.expired()) {
    open_ = false;  // the scene and its tree are gone: nothing left to restore
    return;
  }
  try {
    scene_->rollback(*this);
  } catch (...) {
    // An observer failed while being told of the rollback; the tree is already restored.
  }
}

// ---------------------------------------------------------------------------------------------
// Edits

namespace {

bool same_attr_state(const std::optional<Attr>& a, const std::optional<Attr>& b) {
  if (!a || !b) return !a && !b;
  return a->has_value == b->has_value && a->value == b->value;
}

// A name that the writer can put into a start tag and the reader gives back as the same name.
bool writable_attr_name(std::string_view name) {
  if (localName(name).empty()) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '/' ||
        c == '=') {
      return false;
    }
  }
  return true;
}

}  // namespace

void Transaction::set_attr(std::uint64_t nid, const std::string& name,
                           const std::optional<std::string>& value) {
  if (!open_ || !scene_ || !writable_attr_name(name)) return;
  Scene& scene = *scene_;
  Scene::IdEntry scratch;
  const Scene::IdEntry* entry = scene.lookup(nid, scratch);
  if (!entry) return;
  Node& element = *entry->node;
  ++scene.revision_;
  scene.log_change(nid);
  const std::string key(localName(name));

  if (value) {
    const char* declaration = nullptr;
    const char* uri = nullptr;
    if (name.compare(0, 3, "se:") == 0) {
      declaration = "xmlns:se";
      uri = kSvgEditNamespace;
    } else if (name.compare(0, 6, "xlink:") == 0) {
      declaration = "xmlns:xlink";
      uri = kXLinkNamespace;
    }
    if (declaration) {
      if (Node* svg = svg_content(scene.root())) {
        bool declared = std::any_of(svg->attrs.begin(), svg->attrs.end(),
                                    [&](const Attr& a) { return a.name == declaration; });
        // Recorded first, so one undo takes the declaration away together with the attribute.
        // Only attributes of the svg element change: `element` stays valid.
        if (!declared) set_attr(svg->nid, declaration, std::string(uri));
      }
    }
  }

  auto found = std::find_if(element.attrs.begin(), element.attrs.end(),
                            [&](const Attr& a) { return localName(a.name) == key; });
  std::optional<Attr> old_value;
  if (found != element.attrs.end()) old_value = *found;
  const auto position = static_cast<std::int32_t>(found - element.attrs.begin());

  std::optional<Attr> new_value;
  if (value) {
    if (old_value) {
      new_value = *old_value;
    } else {
      Attr fresh;
      fresh.lead = " ";
      fresh.name = name;
      fresh.has_value = true;
      fresh.quote = '"';
      for (const Attr& a : element.attrs) {
        if (a.quote == '"' || a.quote == '\'') {
          fresh.quote = a.quote;
          break;
        }
      }
      new_value = std::move(fresh);
    }
    new_value->value = *value;
    new_value->rebuild = true;
  }

  std::vector<SetAttrChange*>& records = attr_changes[nid];
  if (auto it = std::find_if(records.begin(), records.end(),
                             [&](const SetAttrChange* r) { return r->key == key; });
      it != records.end()) {
    SetAttrChange* record = *it;
    if (same_attr_state(new_value, record->before)) {
      // Back where the transaction found it: the attribute as it was, and no record.
      put_attr(element, key, record->before, record->position);
      records.erase(it);
      auto& changes = set.changes;
      changes.erase(std::find_if(changes.begin(), changes.end(),
                                 [&](const auto& c) { return c.get() == record; }));
    } else {
      put_attr(element, key, new_value, record->position);
      record->after = std::move(new_value);
    }
    return;
  }
  if (same_attr_state(new_value, old_value)) return;
  put_attr(element, key, new_value, position);
  auto record = std::make_unique<SetAttrChange>();
  record->nid = nid;
  record->key = key;
  record->before = std::move(old_value);
  record->after = std::move(new_value);
  record->position = position;
  records.push_back(record.get());
  set.changes.push_back(std::move(record));
}

void Transaction::set_ordered_attrs(std::uint64_t nid, std::vector<Attr> attrs) {
  if (!open_ || !scene_) return;
  Scene& scene = *scene_;
  Scene::IdEntry scratch;
  const Scene::IdEntry* entry = scene.lookup(nid, scratch);
  if (!entry) return;
  Node& element = *entry->node;
  ++scene.revision_;
  scene.log_change(nid);
  auto record = std::make_unique<SetOrderedAttrsChange>();
  record->nid = nid;
  record->before = element.attrs;
  record->after = attrs;
  element.attrs = std::move(attrs);
  set.changes.push_back(std::move(record));
  // Earlier attribute records of this element now lie before the list change in the set: a
  // later set_attr must not fold into them, or redo would replay it before the list change and
  // lose it. It starts a record of its own instead.
  attr_changes.erase(nid);
}

std::uint64_t Transaction::insert(std::uint64_t parent, std::uint64_t index, Node node) {
  if (!open_ || !scene_) return 0;
  Scene& scene = *scene_;
  Scene::IdEntry scratch;
  const Scene::IdEntry* entry = scene.lookup(parent, scratch);
  if (!entry) return 0;
  Node& parent_node = *entry->node;
  scene.assign_fresh_nids(node);

  auto record = std::make_unique<InsertNodeChange>();
  record->parent = parent;
  record->index = std::min<std::uint64_t>(index, parent_node.children.size());
  record->nid = node.nid;
  parent_node.children.insert(
      parent_node.children.begin() + static_cast<std::ptrdiff_t>(record->index), std::move(node));

  scene.invalidate_index();
  ++scene.revision_;
  ++scene.structure_revision_;
  scene.log_change(parent);
  scene.log_change(record->nid);
  const std::uint64_t nid = record->nid;
  set.changes.push_back(std::move(record));
  return nid;
}

void Transaction::remove(std::uint64_t nid) {
  if (!open_ || !scene_) return;
  Scene& scene = *scene_;
  Node* parent = nullptr;
  std::size_t index = 0;
  Scene::IdEntry scratch;
  const Scene::IdEntry* entry = scene.lookup(nid, scratch);
  if (!entry) return;
  if (entry->parent) {
    parent = entry->parent;
    index = static_cast<std::size_t>(entry->node - parent->children.data());
  } else {
    // The root carries the nid; the root is never removed, but a node below it may share it.
    std::uint64_t parent_nid = 0;
    if (!find_parent_and_index(scene.root(), nid, parent_nid, index)) return;
    parent = find_node_recursive(scene.root(), parent_nid);
    if (!parent) return;
  }

  auto record = std::make_unique<RemoveNodeChange>();
  record->parent = parent->nid;
  record->index = index;
  record->nid = nid;
  auto it = parent->children.begin() + static_cast<std::ptrdiff_t>(index);
  record->held.push_back(std::move(*it));
  parent->children.erase(it);

  scene.invalidate_index();
  ++scene.revision_;
  ++scene.structure_revision_;
  scene.log_change(record->parent);
  scene.log_change(nid);
  set.changes.push_back(std::move(record));
}

void Transaction::reorder(std::uint64_t nid, std::uint64_t new_parent, std::uint64_t index) {
  if (!open_ || !scene_) return;
  Scene& scene = *scene_;
  Scene::IdEntry scratch;
  const Scene::IdEntry* entry = scene.lookup(nid, scratch);
  if (!entry || !entry->parent) return;
  Node* old_parent = entry->parent;
  Node* moved = entry->node;
  const auto old_index = static_cast<std::uint64_t>(moved - old_parent->children.data());

  Scene::IdEntry target_scratch;
  const Scene::IdEntry* target = scene.lookup(new_parent, target_scratch);
  if (!target) return;  // the node would have nowhere to go
  const Node* destination = target->node;
  // A node cannot move into its own subtree: it would leave the tree with it.
  std::vector<const Node*> stack{moved};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n == destination) return;
    for (const Node& c : n->children) stack.push_back(&c);
  }

  std::uint64_t count = destination->children.size();
  if (destination == old_parent) --count;
  auto record = std::make_unique<ReorderNodeChange>();
  record->nid = nid;
  record->from_parent = old_parent->nid;
  record->from_index = old_index;
  record->to_parent = new_parent;
  record->to_index = std::min(count, index);

  // Taking the node out may shift the destination in memory; it is found again afterwards.
  Node taken = std::move(old_parent->children[old_index]);
  old_parent->children.erase(old_parent->children.begin() + static_cast<std::ptrdiff_t>(old_index));
  Node* dest =
      destination == old_parent ? old_parent : find_node_recursive(scene.root(), new_parent);
  if (!dest) dest = old_parent;  // cannot happen: it was found above and is outside the node
  auto at = std::min<std::uint64_t>(record->to_index, dest->children.size());
  dest->children.insert(dest->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(taken));

  scene.invalidate_index();
  ++scene.revision_;
  ++scene.structure_revision_;
  scene.log_change(record->from_parent);
  scene.log_change(new_parent);
  scene.log_change(nid);
  set.changes.push_back(std::move(record));
}

void Transaction::set_selection(std::vector<std::uint64_t> nids) {
  set.selection_after = std::move(nids);
}

void Transaction::derive_geometry(std::uint64_t nid, Node source) {
  if (nid == 0) return;
  derived.emplace_back(nid, std::move(source));
}

// ---------------------------------------------------------------------------------------------
// Scene: fresh node ids

void Scene::assign_fresh_nids(Node& node) {
  std::vector<Node*> order;  // pre-order
  std::vector<Node*> stack{&node};
  std::unordered_set<std::uint64_t> carried;
  std::uint64_t largest = 0;
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    if (n->nid != 0) {
      carried.insert(n->nid);
      largest = std::max(largest, n->nid);
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }

  // Nids the inserted nodes carry that the tree already uses: those nodes get fresh ones, so no
  // two nodes ever share a nid. One pass over the index, or one walk when it is not built.
  std::unordered_set<std::uint64_t> in_tree;
  if (!carried.empty()) {
    if (index_built_) {
      for (std::uint64_t nid : carried) {
        if (id_index_.count(nid)) in_tree.insert(nid);
      }
    } else {
      std::vector<const Node*> walk{&doc.root};
      while (!walk.empty()) {
        const Node* n = walk.back();
        walk.pop_back();
        if (carried.count(n->nid)) in_tree.insert(n->nid);
        for (const Node& c : n->children) walk.push_back(&c);
      }
    }
  }
  // Kept nids stay below next_nid, so later fresh ones cannot collide with them.
  if (largest >= next_nid_) next_nid_ = largest + 1;

  std::unordered_set<std::uint64_t> kept;
  for (Node* n : order) {
    if (n->nid == 0 || in_tree.count(n->nid) || !kept.insert(n->nid).second) n->nid = next_nid_++;
  }
}

// ---------------------------------------------------------------------------------------------
// Scene: transactions and history

Transaction Scene::begin(std::string label, bool preview) {
  ++open_transactions_;
  return Transaction(this, alive_, std::move(label), preview, selection);
}

bool Scene::end_transaction(Transaction& tx) {
  if (tx.scene_ != this || !tx.open_) return false;
  tx.open_ = false;
  // Counted, not flagged: with two transactions open, ending one leaves the scene editing.
  if (open_transactions_ > 0) --open_transactions_;
  return true;
}

void Scene::commit(Transaction& tx) {
  if (tx.scene_ != this || !tx.open_) return;
  if (!tx.set.empty()) {
    // Commit hooks run here, while the transaction is still open, in their fixed order and each
    // only while tx.set is still not empty: their writes land in this same undo step.
    reconcile_area_frames(tx);
    if (!tx.set.empty()) reconcile_area_shapes(tx);
    if (!tx.set.empty()) reconcile_blends(tx);
    if (!tx.set.empty()) reconcile_text_wraps(tx);
    if (!tx.set.empty()) reconcile_diffusions(tx);
  }
  end_transaction(tx);
  if (tx.set.empty()) return;
  tx.attr_changes.clear();  // the records move to the history
  ChangeSet& step = history.push(std::move(tx.set));
  selection = step.selection_after;
  notify(step, Direction::Commit);
}

void Scene::commit_as(Transaction& tx, std::string label) {
  if (tx.scene_ != this || !tx.open_) return;
  tx.set.label = std::move(label);
  commit(tx);
}

void Scene::commit_silent(Transaction& tx) {
  if (!end_transaction(tx)) return;
  if (tx.set.empty()) return;
  selection = tx.set.selection_after;
  notify(tx.set, Direction::Commit);
}

void Scene::replay(ChangeSet& set, bool forward) {
  // The structural records invalidate the index themselves as they move nodes; a step that only
  // changed attributes keeps it, so undo and redo cost does not grow with the document.
  ApplyingSceneScope scope(this);
  if (touches_area_text_attrs(set)) forget_area_texts();
  if (forward) {
    set.apply(doc.root);
  } else {
    set.unapply(doc.root);
  }
}

void Scene::rollback(Transaction& tx) {
  if (!end_transaction(tx)) return;
  replay(tx.set, false);
  ++structure_revision_;
  selection = tx.selection_at_begin;
  if (!tx.set.empty()) notify(tx.set, Direction::Undo);
}

void Scene::undo() {
  if (!history.can_undo()) return;
  ChangeSet& step = history.step_undo();
  replay(step, false);
  ++structure_revision_;
  selection = step.selection_before;
  notify(step, Direction::Undo);
}

void Scene::redo() {
  if (!history.can_redo()) return;
  ChangeSet& step = history.step_redo();
  replay(step, true);
  ++structure_revision_;
  selection = step.selection_after;
  notify(step, Direction::Redo);
}

void Scene::reset() {
  history.reset();
  selection.clear();
}

bool Scene::merge_last_two_steps(std::string label) {
  if (in_transaction()) return false;
  return history.merge_top_two(std::move(label));
}

std::uint64_t Scene::relabel_steps_since(std::uint64_t index, const std::string& label) {
  if (in_transaction() || label.empty()) return 0;
  return history.relabel_since(index, label);
}

void Scene::notify(const ChangeSet& set, Direction direction) {
  ++revision_;
  std::set<std::uint64_t> dirty;
  set.collect_dirty(dirty);
  for (std::uint64_t nid : dirty) log_change(nid);
  // By index: an observer that (against the rules) detaches itself must not break the walk.
  for (std::size_t i = 0; i < observers.size(); ++i) {
    if (UndoObserver* o = observers[i]) o->on_applied(set, direction, dirty);
  }
}

}  // namespace svgscene
