#include "scene/scene.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace svgscene {

// ---------------------------------------------------------------------------------------------
// Construction

Scene::Scene(Document document) : doc(std::move(document)) {
  std::uint64_t largest = 0;
  std::vector<const Node*> stack{&doc.root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    largest = std::max(largest, n->nid);
    for (const Node& c : n->children) stack.push_back(&c);
  }
  next_nid_ = largest + 1;
  id_index_.max_load_factor(1.0f);
}

Scene::~Scene() { unregister_indexed_scene(this); }

// ---------------------------------------------------------------------------------------------
// Index

namespace {

// After an invalidation this many lookups walk the tree before the index is rebuilt: a burst of
// structural edits with few lookups in between never pays for a rebuild per edit.
constexpr std::uint32_t kWalkingLookups = 4;

}  // namespace

void Scene::invalidate_index() {
  index_built_ = false;
  lookups_since_invalidation_ = 0;
  // Whatever moved the tree may have brought area texts in.
  forget_area_texts();
}

void Scene::note_replayed_structure_change() {
  invalidate_index();
  ++structure_revision_;
}

bool Scene::index_ready() const {
  if (index_built_) return true;
  if (lookups_since_invalidation_ < kWalkingLookups) {
    ++lookups_since_invalidation_;
    return false;
  }
  build_index();
  return true;
}

void Scene::build_index() const {
  id_index_.clear();
  std::size_t elements = doc.stats.elements > 0 ? static_cast<std::size_t>(doc.stats.elements) : 0;
  id_index_.reserve(2 * elements + 64);
  struct Item {
    Node* node;
    Node* parent;
  };
  // The tree is owned by this scene; the index hands out mutable pointers into it.
  Node* root = const_cast<Node*>(&doc.root);
  std::vector<Item> stack{{root, nullptr}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    id_index_.try_emplace(item.node->nid, IdEntry{item.node, item.parent});  // first one wins
    auto& children = item.node->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.push_back({&*it, item.node});
    }
  }
  index_built_ = true;
}

const Scene::IdEntry* Scene::walk_lookup(std::uint64_t nid, IdEntry& scratch) const {
  struct Item {
    Node* node;
    Node* parent;
  };
  Node* root = const_cast<Node*>(&doc.root);
  std::vector<Item> stack{{root, nullptr}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    if (item.node->nid == nid) {
      scratch = IdEntry{item.node, item.parent};
      return &scratch;
    }
    auto& children = item.node->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.push_back({&*it, item.node});
    }
  }
  return nullptr;
}

const Scene::IdEntry* Scene::lookup(std::uint64_t nid, IdEntry& scratch) const {
  if (!index_ready()) return walk_lookup(nid, scratch);
  auto it = id_index_.find(nid);
  return it == id_index_.end() ? nullptr : &it->second;
}

Node* Scene::find(std::uint64_t nid) {
  IdEntry scratch;
  const IdEntry* e = lookup(nid, scratch);
  return e ? e->node : nullptr;
}

const Node* Scene::find(std::uint64_t nid) const {
  IdEntry scratch;
  const IdEntry* e = lookup(nid, scratch);
  return e ? e->node : nullptr;
}

const Node* Scene::parent_of(std::uint64_t nid) const {
  IdEntry scratch;
  const IdEntry* e = lookup(nid, scratch);
  return e ? e->parent : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Change log

namespace {

constexpr std::size_t kLogLimit = 65535;  // compact once the log holds more than this
constexpr std::size_t kLogKeep = 32768;   // newest entries kept by a compaction

}  // namespace

void Scene::log_change(std::uint64_t nid) {
  if (nid == 0) return;
  if (change_log_.size() > kLogLimit) {
    std::move(change_log_.end() - static_cast<std::ptrdiff_t>(kLogKeep), change_log_.end(),
              change_log_.begin());
    change_log_.resize(kLogKeep);
    std::uint64_t oldest = change_log_.front().revision;
    log_floor_ = oldest > 0 ? oldest - 1 : 0;
  }
  change_log_.push_back({revision_, nid});
}

bool Scene::changed_since(std::uint64_t rev, std::vector<std::uint64_t>& out) const {
  if (rev < log_floor_) return false;
  for (auto it = change_log_.rbegin(); it != change_log_.rend() && it->revision > rev; ++it) {
    out.push_back(it->nid);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Registry of indexed scenes and the nid-text cache. Each is created on first use and guarded by
// its own mutex; no code holds both at once.

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<const Scene*> scenes;
};

Registry& registry() {
  static Registry r;
  return r;
}

struct NidTextCache {
  std::mutex mutex;
  const Scene* scene = nullptr;
  const Node* root = nullptr;
  std::uint64_t revision = 0;
  std::unordered_map<std::string, std::uint64_t> nids;
  // The index was built at `revision` and nothing was written outside a transaction since: a
  // text it lacks names no node, and asking for it rebuilds nothing.
  bool complete = false;
};

NidTextCache& nid_text_cache() {
  static NidTextCache c;
  return c;
}

constexpr std::string_view kNidAttribute = "data-fnwa-nid";

const Scene* scene_of_root(const Node& root) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (const Scene* s : r.scenes) {
    if (&s->root() == &root) return s;
  }
  return nullptr;
}

// Pre-order walk from the root (root included); the parent of the first node carrying `nid`.
bool walk_for_parent(const Node& root, std::uint64_t nid, const Node*& parent) {
  struct Item {
    const Node* node;
    const Node* parent;
  };
  std::vector<Item> stack{{&root, nullptr}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    if (item.node->nid == nid) {
      parent = item.parent;
      return true;
    }
    for (auto it = item.node->children.rbegin(); it != item.node->children.rend(); ++it) {
      stack.push_back({&*it, item.node});
    }
  }
  return false;
}

// Depth-first search below the root that keeps the path to the current node in `out`; on a
// miss `out` is left as it was. The root's own nid never matches.
bool chain_search(const Node& root, std::uint64_t nid, std::vector<const Node*>& out) {
  struct Frame {
    const Node* node;
    std::size_t next;
  };
  std::vector<Frame> stack{{&root, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->children.size()) {
      stack.pop_back();
      if (!stack.empty()) out.pop_back();  // the node whose subtree failed
      continue;
    }
    const Node* child = &f.node->children[f.next++];
    out.push_back(child);
    if (child->nid == nid) return true;
    stack.push_back({child, 0});
  }
  return false;
}

bool has_nid_text(const Node& n, std::string_view text) {
  if (n.type != NodeType::Element) return false;
  const Attr* a = n.find(kNidAttribute);
  return a ? a->value == text : text.empty();
}

}  // namespace

void register_indexed_scene(const Scene* scene) {
  if (!scene) return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (std::find(r.scenes.begin(), r.scenes.end(), scene) == r.scenes.end()) {
    r.scenes.push_back(scene);
  }
}

void unregister_indexed_scene(const Scene* scene) {
  {
    NidTextCache& c = nid_text_cache();
    std::lock_guard lock(c.mutex);
    if (c.scene == scene) {
      c.scene = nullptr;
      c.root = nullptr;
      c.revision = 0;
      c.nids.clear();
    }
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.scenes.erase(std::remove(r.scenes.begin(), r.scenes.end(), scene), r.scenes.end());
}

bool is_indexed_root(const Node& root) { return scene_of_root(root) != nullptr; }

Node* find_node_indexed(Node& root, std::uint64_t nid) {
  return const_cast<Node*>(find_node_indexed(static_cast<const Node&>(root), nid));
}

const Node* find_node_indexed(const Node& root, std::uint64_t nid) {
  if (const Scene* s = scene_of_root(root)) return s->find(nid);
  return find_node_recursive(root, nid);
}

const Node* find_parent_indexed(const Node& root, std::uint64_t nid) {
  if (const Scene* s = scene_of_root(root)) return s->parent_of(nid);
  const Node* parent = nullptr;
  return walk_for_parent(root, nid, parent) ? parent : nullptr;
}

bool find_chain_indexed(const Node& root, std::uint64_t nid, std::vector<const Node*>& out) {
  const Scene* s = scene_of_root(root);
  if (!s || !s->index_ready()) return chain_search(root, nid, out);
  Scene::IdEntry scratch;
  const Scene::IdEntry* e = s->lookup(nid, scratch);
  if (!e) return false;
  if (e->node == &root) return false;

  constexpr std::size_t kMaxClimb = 100001;
  std::vector<const Node*> chain;
  const Node* current = e->node;
  while (chain.size() < kMaxClimb) {
    const Scene::IdEntry* at = s->lookup(current->nid, scratch);
    if (!at || at->node != current) break;  // shadowed by an earlier node with that nid
    chain.push_back(current);
    if (!at->parent) break;
    if (at->parent == &root) {
      out.insert(out.end(), chain.rbegin(), chain.rend());
      return true;
    }
    current = at->parent;
  }
  return chain_search(root, nid, out);
}

const Node* find_by_nid_indexed(const Node& root, const std::string& text) {
  const Scene* s = text.empty() ? nullptr : scene_of_root(root);
  if (!s) {
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (has_nid_text(*n, text)) return n;
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
    return nullptr;
  }

  NidTextCache& c = nid_text_cache();
  std::lock_guard lock(c.mutex);
  auto from_cache = [&]() -> const Node* {
    auto it = c.nids.find(text);
    if (it == c.nids.end()) return nullptr;
    const Node* n = s->find(it->second);
    return n && has_nid_text(*n, text) ? n : nullptr;
  };
  if (c.scene == s && c.root == &root && c.revision == s->revision()) {
    if (const Node* n = from_cache()) return n;
    if (c.complete) return nullptr;
  }
  c.nids.clear();
  c.complete = true;
  c.scene = s;
  c.root = &root;
  c.revision = s->revision();
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::Element) {
      if (const Attr* a = n->find(kNidAttribute); a && !a->value.empty()) {
        c.nids.try_emplace(a->value, n->nid);
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return from_cache();
}

void forget_nid_text_index() {
  NidTextCache& c = nid_text_cache();
  std::lock_guard lock(c.mutex);
  c.scene = nullptr;
  c.root = nullptr;
  c.revision = 0;
  c.nids.clear();
  c.complete = false;
}

}  // namespace svgscene
