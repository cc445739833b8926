#include "document/stacking.h"

#include <algorithm>
#include <unordered_set>

#include "document/layers.h"
#include "document/structure_helpers.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

// One step forward or backward inside an open transaction; true when a node moved.
bool z_step(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids, bool forward) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t id : nids) {
    if (id != 0 && scene.find(id)) kept.push_back(id);
  }
  kept = sort_by_document_order(scene, kept);
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  if (forward) std::reverse(kept.begin(), kept.end());
  const std::unordered_set<std::uint64_t> selected(nids.begin(), nids.end());

  bool moved = false;
  for (std::uint64_t id : kept) {
    std::size_t j = 0;
    const Node* parent = locate_in_parent(scene.root(), id, j);
    if (!parent) continue;
    const std::vector<Node>& kids = parent->children;
    auto counts = [&](std::size_t i) {
      return !is_z_skippable(kids[i]) && selected.count(kids[i].nid) == 0;
    };
    std::optional<std::size_t> to;
    if (forward) {
      for (std::size_t i = j + 1; i < kids.size(); ++i) {
        if (counts(i)) {
          to = i;
          break;
        }
      }
    } else {
      for (std::size_t i = j; i-- > 0;) {
        if (counts(i)) {
          to = i;
          break;
        }
      }
    }
    if (!to) continue;
    tx.reorder(id, parent->nid, *to);
    moved = true;
  }
  return moved;
}

bool z_move_once(Scene& scene, const std::vector<std::uint64_t>& nids, bool up) {
  if (nids.empty()) return false;
  Transaction tx = scene.begin(up ? "Bring Forward" : "Send Backward", false);
  z_step(scene, tx, nids, up);
  const bool changed = !tx.set.changes.empty();
  scene.commit(tx);
  return changed;
}

}  // namespace

bool is_z_skippable(const Node& node) {
  if (!node.is_element()) return true;
  const std::string_view local = localName(node.tag);
  return local == "title" || local == "defs";
}

std::unordered_map<const Node*, std::size_t> number_preorder(const Node& root) {
  std::unordered_map<const Node*, std::size_t> out;
  std::vector<const Node*> stack{&root};
  std::size_t n = 0;
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    out.emplace(node, n++);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      stack.push_back(&*it);
    }
  }
  return out;
}

bool z_move_up(Scene& scene, const std::vector<std::uint64_t>& nids) {
  return z_move_once(scene, nids, true);
}

bool z_move_down(Scene& scene, const std::vector<std::uint64_t>& nids) {
  return z_move_once(scene, nids, false);
}

bool z_reorder(Scene& scene, const std::vector<std::uint64_t>& nids, bool up, int steps) {
  if (steps < 1 || nids.empty()) return false;
  Transaction tx = scene.begin("Reorder", false);
  for (int i = 0; i < steps; ++i) {
    if (!z_step(scene, tx, nids, up)) break;
  }
  const bool changed = !tx.set.changes.empty();
  scene.commit(tx);
  return changed;
}

bool z_move_top(Scene& scene, const std::vector<std::uint64_t>& nids) {
  Transaction tx = scene.begin("Bring To Front", false);
  for (auto it = nids.rbegin(); it != nids.rend(); ++it) {
    std::size_t j = 0;
    const Node* parent = locate_in_parent(scene.root(), *it, j);
    if (!parent) continue;
    tx.reorder(*it, parent->nid, parent->children.size());
  }
  const bool changed = !tx.set.changes.empty();
  scene.commit(tx);
  return changed;
}

bool z_move_bottom(Scene& scene, const std::vector<std::uint64_t>& nids) {
  Transaction tx = scene.begin("Send To Back", false);
  for (auto it = nids.rbegin(); it != nids.rend(); ++it) {
    std::size_t j = 0;
    const Node* parent = locate_in_parent(scene.root(), *it, j);
    if (!parent) continue;
    std::size_t first = 0;
    while (first < parent->children.size() && is_z_skippable(parent->children[first])) ++first;
    tx.reorder(*it, parent->nid, first);
  }
  const bool changed = !tx.set.changes.empty();
  scene.commit(tx);
  return changed;
}

}  // namespace svgscene
