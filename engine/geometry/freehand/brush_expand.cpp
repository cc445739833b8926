#include "geometry/freehand/brush_expand.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include "geometry/freehand/curve_fit.h"  // r3str
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/use_expansion.h"

namespace svgscene {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_named(const Node& n, std::string_view local) {
  return n.is_element() && localName(n.tag) == local;
}

// The first element by id, kept across one expansion. Only replacements carry ids into the
// tree (their use's, in the use's place), so an entry goes stale only when its element left the
// tree or lost the id; the index is then built again.
class IdIndex {
 public:
  explicit IdIndex(const Scene& scene) : scene_(scene) {}

  const Node* find(std::string_view id) {
    if (!built_) rebuild();
    auto it = first_.find(std::string(id));
    if (it == first_.end()) return nullptr;
    const Node* n = scene_.find(it->second);
    if (n && n->is_element() && n->attr("id") == id) return n;
    rebuild();
    it = first_.find(std::string(id));
    return it == first_.end() ? nullptr : scene_.find(it->second);
  }

 private:
  void rebuild() {
    built_ = true;
    first_.clear();
    std::vector<const Node*> stack{&scene_.root()};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element()) {
        if (const Attr* a = n->find("id")) first_.emplace(a->value, n->nid);
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }

  const Scene& scene_;
  bool built_ = false;
  std::unordered_map<std::string, std::uint64_t> first_;
};

std::size_t subtree_size(const Node& node, std::size_t stop_after) {
  std::size_t count = 0;
  std::vector<const Node*> stack{&node};
  while (!stack.empty() && count <= stop_after) {
    const Node* n = stack.back();
    stack.pop_back();
    ++count;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return count;
}

// One expansion's use replacements: targets through the id index, each copy charged to the
// node budget before it is made.
class UseExpander {
 public:
  UseExpander(IdIndex& ids, std::size_t budget) : ids_(ids), left_(budget) {}

  // Within one group's copy, a replaced use that was the first element with its id stands in
  // for it: the edits the copy collects are not in the tree yet.
  // Lookups are kept until the next edit of the tree: each costs the scene a walk.
  void override_id(const std::string& id, const Node* node) { found_[id] = node; }
  void forget() { found_.clear(); }
  const Node* find(std::string_view id) {
    std::string key(id);
    if (auto it = found_.find(key); it != found_.end()) return it->second;
    const Node* n = ids_.find(id);
    found_.emplace(std::move(key), n);
    return n;
  }

  // The use replaced (nested uses expanded to depth - 1), or nothing.
  std::optional<Node> expand(const Node& use, int depth, int& counter) {
    if (depth <= 0) return std::nullopt;
    std::optional<Node> out = replace_one(use);
    if (!out) return out;
    ++counter;
    expand_nested(*out, depth - 1, counter);
    return out;
  }

 private:
  std::optional<Node> replace_one(const Node& use) {
    const auto lookup = [&](std::string_view id) -> const Node* {
      const Node* target = find(id);
      // The use itself (copies keep their nids): no expansion.
      if (!target || (use.nid != 0 && target->nid == use.nid)) return nullptr;
      const std::size_t size = subtree_size(*target, left_);
      if (size > left_) return nullptr;  // over the budget: the use stays
      left_ -= size;
      return target;
    };
    return use_replacement(use, lookup, r3str);
  }

  // Every use below `root` (not `root` itself) replaced at `depth`; a replacement's own uses one
  // level less deep. Explicit stacks: copied artwork may be deep.
  void expand_nested(Node& root, int depth, int& counter) {
    std::vector<std::pair<Node*, int>> work{{&root, depth}};
    while (!work.empty()) {
      auto [node, d] = work.back();
      work.pop_back();
      for (Node& child : node->children) {
        if (!child.is_element()) continue;
        if (is_named(child, "use") && d > 0) {
          if (std::optional<Node> rep = replace_one(child)) {
            ++counter;
            child = std::move(*rep);
            work.emplace_back(&child, d - 1);
            continue;
          }
        }
        work.emplace_back(&child, d);
      }
    }
  }

  IdIndex& ids_;
  std::size_t left_;
  std::unordered_map<std::string, const Node*> found_;
};

// The use elements in pre-order, not entering them.
void collect_uses(Node& node, std::vector<Node*>& out) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (is_named(*n, "use")) {
      out.push_back(n);
      continue;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

}  // namespace

bool brush_has_class(const Node& node, const std::string& token) {
  const std::string cls = node.attr("class");
  if (cls.empty() || token.empty()) return false;
  for (std::size_t at = cls.find(token); at != std::string::npos; at = cls.find(token, at + 1)) {
    const bool starts = at == 0 || is_space(cls[at - 1]);
    const std::size_t end = at + token.size();
    const bool ends = end == cls.size() || is_space(cls[end]);
    if (starts && ends) return true;
  }
  return false;
}

bool brush_is_stroke(const Node& node) {
  return is_named(node, "g") && (brush_has_class(node, "fnwa-brush-stroke") ||
                                 !node.attr("data-fnwa-brush-spine").empty());
}

void brush_collect_strokes(const Node& node, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && brush_is_stroke(*n)) {
      out.push_back(n->nid);
      continue;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

BrushExpandResult brush_expand_apply(Scene& scene, Transaction& tx,
                                     const std::vector<std::uint64_t>& nids,
                                     std::size_t node_budget) {
  BrushExpandResult result;
  IdIndex ids(scene);
  UseExpander expander(ids, node_budget);
  for (const std::uint64_t nid : nids) {
    Scene::IdEntry scratch;
    const Scene::IdEntry* entry = scene.lookup(nid, scratch);
    if (!entry || !entry->node->is_element()) continue;
    const Node* node = entry->node;
    const Node* parent = entry->parent;
    const bool has_token = brush_has_class(*node, "fnwa-brush-stroke");
    std::string new_class;
    if (has_token) {
      const std::string cls = node->attr("class");
      std::size_t i = 0;
      while (i < cls.size()) {
        while (i < cls.size() && is_space(cls[i])) ++i;
        std::size_t j = i;
        while (j < cls.size() && !is_space(cls[j])) ++j;
        if (j > i && cls.compare(i, j - i, "fnwa-brush-stroke") != 0) {
          if (!new_class.empty()) new_class += ' ';
          new_class.append(cls, i, j - i);
        }
        i = j;
      }
    }

    // The group's uses are replaced in a copy that keeps every nid; the copy then takes the
    // group's place in two edits. Each structural edit costs the scene a walk of the tree, so
    // one pair per group rather than per use keeps expanding many strokes linear.
    Node copy = *node;
    std::vector<Node*> uses;
    collect_uses(copy, uses);
    int replaced = 0;
    expander.forget();
    for (Node* use : uses) {
      const std::string use_id = use->attr("id");
      const bool first_with_id = !use_id.empty() && [&] {
        const Node* first = expander.find(use_id);
        return first && first->nid == use->nid;
      }();
      std::optional<Node> rep = expander.expand(*use, kBrushUseDepth, replaced);
      if (!rep) continue;
      *use = std::move(*rep);  // in place: the other collected pointers stay valid
      if (first_with_id) expander.override_id(use_id, use);
    }

    if (replaced > 0 && parent) {
      // The editor data goes from the copy, as set_attr would take it (by local name).
      std::erase_if(copy.attrs, [](const Attr& a) {
        const std::string_view local = localName(a.name);
        return local == "data-fnwa-brush-spine" || local == "data-fnwa-brush-id" ||
               local == "data-fnwa-brush-def" || local == "class";
      });
      if (!new_class.empty() || !has_token) {
        if (const Attr* cls = node->find("class")) {
          Attr kept = *cls;
          if (has_token) {
            kept.value = new_class;
            kept.rebuild = true;
          }
          // Back in its place among the attributes.
          std::size_t at = 0;
          for (const Attr& a : node->attrs) {
            if (&a == cls) break;
            const std::string_view local = localName(a.name);
            if (local != "data-fnwa-brush-spine" && local != "data-fnwa-brush-id" &&
                local != "data-fnwa-brush-def" && local != "class") {
              ++at;
            }
          }
          copy.attrs.insert(copy.attrs.begin() + static_cast<std::ptrdiff_t>(at), kept);
        }
      }
      std::size_t index = 0;
      while (index < parent->children.size() && parent->children[index].nid != nid) ++index;
      const std::uint64_t parent_nid = parent->nid;
      tx.remove(nid);
      tx.insert(parent_nid, index, std::move(copy));
      result.uses += replaced;
    } else {
      static const char* const kEditorAttrs[] = {"data-fnwa-brush-spine", "data-fnwa-brush-id",
                                                 "data-fnwa-brush-def"};
      std::vector<std::string> present;
      for (const char* name : kEditorAttrs) {
        if (node->find(name)) present.emplace_back(name);
      }
      for (const std::string& name : present) tx.set_attr(nid, name, std::nullopt);
      if (has_token) {
        tx.set_attr(nid, "class",
                    new_class.empty() ? std::nullopt : std::optional<std::string>(new_class));
      }
    }
    result.nids.push_back(nid);
    ++result.groups;
  }
  result.ok = !result.nids.empty();
  return result;
}

BrushExpandResult brush_expand(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const std::string& label) {
  BrushExpandResult result;
  std::vector<std::uint64_t> strokes;
  for (const std::uint64_t nid : nids) {
    if (const Node* n = scene.find(nid)) brush_collect_strokes(*n, strokes);
  }
  if (strokes.empty()) return result;
  const std::string used = label.empty() ? std::string("Expand") : label;
  Transaction tx = scene.begin(used, false);
  BrushExpandResult applied = brush_expand_apply(scene, tx, strokes);
  if (!applied.ok || tx.set.changes.empty()) {
    scene.rollback(tx);
    return result;
  }
  tx.set_selection(applied.nids);
  scene.commit(tx);
  applied.label = used;
  return applied;
}

}  // namespace svgscene
