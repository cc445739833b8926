#include "facade/operation_callbacks.h"

#include <random>

#include "facade/deliverable_passes.h"
#include "facade/save_passes.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"

namespace fenwa {

using svgscene::ElementKind;
using svgscene::Node;

namespace {

// Pre-order over the element children of `node` (not the node itself); `visit` answers whether
// to enter the child's own children.
template <class Visit>
void walk_elements_below(const Node& node, Visit visit) {
  std::vector<const Node*> stack;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
    if (it->is_element()) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node& n = *stack.back();
    stack.pop_back();
    if (!visit(n)) continue;
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
      if (it->is_element()) stack.push_back(&*it);
  }
}

std::string_view tag_without_prefix(const Node& n) {
  const std::size_t colon = n.tag.find(':');
  return colon == std::string::npos ? std::string_view(n.tag)
                                    : std::string_view(n.tag).substr(colon + 1);
}

}  // namespace

std::function<std::string()> fnwa_id_provider(std::shared_ptr<svgscene::IdAllocator> ids) {
  return [ids = std::move(ids)] { return ids->next(); };
}

std::function<double()> fnwa_spray_random_source() {
  std::random_device device;
  auto engine =
      std::make_shared<std::mt19937_64>((static_cast<std::uint64_t>(device()) << 32) ^ device());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

void fnwa_paste_fixup(Node& node, const RenameMap& renames) {
  fnwa_strip_nid_attrs(node);
  retarget_area_and_thread_links(node, renames);
}

void fnwa_preview_set_paint(svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t nid,
                            const std::string& property, const std::string& value,
                            NidList& touched) {
  std::vector<std::uint64_t> stack{nid};
  while (!stack.empty()) {
    const std::uint64_t id = stack.back();
    stack.pop_back();
    const Node* n = scene.find(id);
    if (n == nullptr || !n->is_element()) continue;
    const std::string_view tag = tag_without_prefix(*n);
    if (tag == "g") {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        if (it->is_element()) stack.push_back(it->nid);
      continue;
    }
    if (property == "fill" && (tag == "line" || tag == "polyline")) continue;
    svgscene::tx_set_attr_unshadowed(tx, *n, property, value);
    touched.push_back(id);
  }
}

void fnwa_collect_descendants(const Node& node, NidList& out) {
  walk_elements_below(node, [&](const Node& n) {
    out.push_back(n.nid);
    return true;
  });
}

NidList fnwa_selection_in_document_order(const Node& root, const NidList& selected) {
  const NidLookup wanted(selected.begin(), selected.end());
  NidList out;
  NidLookup seen;
  if (root.is_element() && wanted.count(root.nid) && seen.insert(root.nid).second)
    out.push_back(root.nid);
  walk_elements_below(root, [&](const Node& n) {
    if (wanted.count(n.nid) && seen.insert(n.nid).second) out.push_back(n.nid);
    return true;
  });
  return out;
}

void fnwa_collect_shape_targets(const Node& node, NidList& out) {
  if (node.is_element() && svgscene::is_basic_shape_kind(node.kind)) out.push_back(node.nid);
  walk_elements_below(node, [&](const Node& n) {
    if (svgscene::is_basic_shape_kind(n.kind)) out.push_back(n.nid);
    return true;
  });
}

void fnwa_collect_erasable_targets(const Node& node, NidLookup& taken, NidList& out) {
  // One step: false when the node's subtree is not entered.
  const auto visit = [&](const Node& n) {
    if (n.attr("display") == "none" || n.attr("data-fnwa-locked") == "true" ||
        n.attr("data-locked") == "true")
      return false;
    if (svgscene::is_basic_shape_kind(n.kind)) {
      if (n.attr("data-fnwa-area-text").empty() && taken.insert(n.nid).second) out.push_back(n.nid);
      return false;
    }
    return n.kind == ElementKind::g;
  };
  if (!node.is_element() || !visit(node)) return;
  walk_elements_below(node, visit);
}

void fnwa_prune_for_rasterize(Node& node, const NidLookup& objects, const NidLookup& ancestors) {
  static const std::unordered_set<std::string> kKept = {"defs",  "desc",   "style",
                                                        "title", "symbol", "metadata"};
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node& n = *stack.back();
    stack.pop_back();
    std::vector<Node> kept;
    kept.reserve(n.children.size());
    for (Node& c : n.children) {
      if (!c.is_element() || objects.count(c.nid) || ancestors.count(c.nid) ||
          kKept.count(std::string(svgscene::localName(c.tag))))
        kept.push_back(std::move(c));
    }
    n.children = std::move(kept);
    for (Node& c : n.children)
      if (c.is_element() && !objects.count(c.nid) && ancestors.count(c.nid)) stack.push_back(&c);
  }
}

std::unordered_map<std::uint64_t, std::size_t> fnwa_document_order_index(const Node& root) {
  std::unordered_map<std::uint64_t, std::size_t> index{{root.nid, 0}};
  std::size_t counter = 1;
  walk_elements_below(root, [&](const Node& n) {
    index[n.nid] = counter++;
    return true;
  });
  return index;
}

bool fnwa_has_text_path(const Node& node) {
  bool found = false;
  walk_elements_below(node, [&](const Node& n) {
    if (svgscene::localName(n.tag) == "textPath") found = true;
    return !found;
  });
  return found;
}

void fnwa_expand_through_groups(const Node& node, NidList& out) {
  walk_elements_below(node, [&](const Node& n) {
    if (svgscene::localName(n.tag) == "g") return true;
    out.push_back(n.nid);
    return false;
  });
}

const Node* fnwa_find_gradient(const Node& node, std::string_view id) {
  const auto matches = [&](const Node& n) {
    return (n.kind == ElementKind::linearGradient || n.kind == ElementKind::radialGradient) &&
           n.attr("id") == id;
  };
  if (node.is_element() && matches(node)) return &node;
  const Node* found = nullptr;
  walk_elements_below(node, [&](const Node& n) {
    if (found == nullptr && matches(n)) found = &n;
    return found == nullptr;
  });
  return found;
}

void fnwa_expand_groups_and_anchors(const Node& node, NidList& out) {
  const auto container = [](const Node& n) { return n.tag == "g" || n.tag == "a"; };
  if (!container(node)) {
    out.push_back(node.nid);
    return;
  }
  walk_elements_below(node, [&](const Node& n) {
    if (container(n)) return true;
    out.push_back(n.nid);
    return false;
  });
}

void fnwa_collect_own_paints(const Node& node, bool fill, bool stroke, NidList& fills,
                             NidList& strokes) {
  walk_elements_below(node, [&](const Node& n) {
    if (fill && !fnwa_declared_style_value(n, "fill").empty()) fills.push_back(n.nid);
    if (stroke && !fnwa_declared_style_value(n, "stroke").empty()) strokes.push_back(n.nid);
    return true;
  });
}

void fnwa_collect_own_property(const Node& node, std::string_view property, NidList& out) {
  walk_elements_below(node, [&](const Node& n) {
    if (!fnwa_declared_style_value(n, property).empty()) out.push_back(n.nid);
    return true;
  });
}

}  // namespace fenwa
