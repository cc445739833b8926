#include "document/area_partners.h"

#include <string>
#include <unordered_set>

#include "scene/scene.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

bool is_frame_kind(std::string_view l) {
  return l == "rect" || l == "circle" || l == "ellipse" || l == "polygon" || l == "polyline" ||
         l == "path";
}

}  // namespace

const Node* fnwa_area_ref_target(const Node& root, const Node& from, std::string_view value,
                                 bool want_frame) {
  if (value.size() < 2 || value.front() != '#') return nullptr;
  const Node* target = find_element_by_id(root, value.substr(1));
  if (!target || target == &from) return nullptr;
  const std::string_view kind = localName(target->tag);
  if (want_frame ? !is_frame_kind(kind) : kind != "text") return nullptr;
  const Attr* back = target->find(want_frame ? "data-fnwa-area-text" : "data-fnwa-area-shape");
  if (back) {
    std::string_view b = back->value;
    if (!b.empty() && b.front() == '#') b.remove_prefix(1);
    const Attr* id = from.find("id");
    if (!id || id->value.empty() || b != id->value) return nullptr;
  }
  return target;
}

const Node* fnwa_area_text_partner(const Node& root, const Node& node) {
  if (!node.is_element()) return nullptr;
  if (localName(node.tag) == "text") {
    const Attr* a = node.find("data-fnwa-area-shape");
    return a ? fnwa_area_ref_target(root, node, a->value, true) : nullptr;
  }
  const Attr* a = node.find("data-fnwa-area-text");
  return a ? fnwa_area_ref_target(root, node, a->value, false) : nullptr;
}

void fnwa_append_area_text_partners(const Node& root, std::vector<std::uint64_t>& nids) {
  std::unordered_set<std::uint64_t> seen(nids.begin(), nids.end());
  const std::size_t count = nids.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Node* n = find_node_indexed(root, nids[i]);
    if (!n) continue;
    const Node* partner = fnwa_area_text_partner(root, *n);
    if (partner && partner->nid != 0 && seen.insert(partner->nid).second) {
      nids.push_back(partner->nid);
    }
  }
}

std::vector<std::uint64_t> fnwa_with_area_text_partners(const Node& root,
                                                        const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  auto add = [&](std::uint64_t nid) {
    if (nid != 0 && seen.insert(nid).second) out.push_back(nid);
  };
  for (const std::uint64_t nid : nids) {
    const Node* n = find_node_indexed(root, nid);
    if (!n || !n->is_element()) continue;
    const Node* partner = fnwa_area_text_partner(root, *n);
    const bool text = localName(n->tag) == "text";
    if (partner && text) add(partner->nid);
    add(nid);
    if (partner && !text) add(partner->nid);
  }
  return out;
}

}  // namespace svgscene
