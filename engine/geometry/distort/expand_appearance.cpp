#include "geometry/distort/expand_appearance.h"

#include <optional>

#include "geometry/distort/distort.h"

namespace svgscene {

namespace {

// Pre-order over the subtree with an explicit stack; stops early when `visit` answers false.
template <typename Visit>
void walk_preorder(const Node& top, Visit&& visit) {
  std::vector<const Node*> stack{&top};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!visit(*n)) return;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

}  // namespace

bool is_live_effect_node(const Node& node) {
  if (!node.is_element()) return false;
  const Attr* kind = node.find(kEffectAttr);
  if (kind != nullptr && !kind->value.empty()) return true;
  const Attr* src = node.find(kEffectSrcAttr);
  return src != nullptr && !src->value.empty();
}

void collect_live_effect_nodes(const Node& node, std::vector<std::uint64_t>& out) {
  walk_preorder(node, [&](const Node& n) {
    if (is_live_effect_node(n)) out.push_back(n.nid);
    return true;
  });
}

bool can_expand_appearance(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  for (std::uint64_t nid : nids) {
    const Node* node = scene.find(nid);
    if (node == nullptr) continue;
    bool found = false;
    walk_preorder(*node, [&](const Node& n) {
      found = is_live_effect_node(n);
      return !found;
    });
    if (found) return true;
  }
  return false;
}

LiveEffectBakeResult bake_live_effects(Scene& scene, const std::vector<std::uint64_t>& nids) {
  LiveEffectBakeResult result;
  Transaction tx = scene.begin("Expand Appearance", false);
  std::vector<std::uint64_t> live;
  for (std::uint64_t nid : nids) {
    const Node* node = scene.find(nid);
    if (node == nullptr) continue;
    live.clear();
    collect_live_effect_nodes(*node, live);
    for (std::uint64_t id : live) {
      tx.set_attr(id, kEffectAttr, std::nullopt);
      tx.set_attr(id, kEffectParamsAttr, std::nullopt);
      tx.set_attr(id, kEffectSrcAttr, std::nullopt);
      ++result.count;
    }
    result.nodes.push_back(nid);
  }
  if (result.count > 0 && !tx.set.empty()) {
    scene.commit(tx);
    result.ok = true;
  } else {
    scene.rollback(tx);
    result.count = 0;
  }
  return result;
}

}  // namespace svgscene
