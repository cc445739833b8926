#include "scene/tree_helpers.h"

#include <algorithm>
#include <unordered_map>

#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/writer.h"

namespace svgscene {

bool document_order_less(const std::unordered_map<std::uint64_t, std::size_t>& position,
                         const std::vector<std::uint64_t>& all, std::uint64_t a, std::uint64_t b) {
  const auto rank = [&](std::uint64_t id) {
    const auto it = position.find(id);
    return it == position.end() ? all.size() : it->second;
  };
  return rank(a) < rank(b);
}

std::vector<std::uint64_t> sort_in_document_order(const Scene& scene,
                                                  const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> nids = ids;
  std::vector<std::uint64_t> all;
  collect_descendant_nids(scene.root(), all);
  std::unordered_map<std::uint64_t, std::size_t> position;
  position.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) position.emplace(all[i], i);  // first one counts
  std::stable_sort(nids.begin(), nids.end(), [&](std::uint64_t a, std::uint64_t b) {
    return document_order_less(position, all, a, b);
  });
  return nids;
}

std::vector<std::uint64_t> sort_by_document_order(const Scene& scene,
                                                  const std::vector<std::uint64_t>& nids) {
  return sort_in_document_order(scene, nids);
}

std::string matrix_string(const Mat3& m) {
  std::string out = "matrix(";
  const double v[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (int i = 0; i < 6; ++i) {
    if (i) out += ',';
    out += js_number_to_string(v[i]);
  }
  out += ')';
  return out;
}

const Node* document_root_element(const Node& root) {
  const Node* first = nullptr;
  for (const Node& c : root.children) {
    if (!c.is_element()) continue;
    if (c.kind == ElementKind::svg) return &c;
    if (!first) first = &c;
  }
  return first;
}

std::uint64_t find_defs(const Scene& scene) {
  const Node* svg = document_root_element(scene.root());
  if (!svg) return 0;
  for (const Node& c : svg->children) {
    if (c.is_element() && localName(c.tag) == "defs") return c.nid;
  }
  return 0;
}

std::uint64_t open_for_children(Scene& scene, Transaction& tx, std::uint64_t nid) {
  const Node* node = scene.find(nid);
  if (!node) return 0;
  if (!node->is_element() || !node->self_closing) return nid;
  std::size_t index = 0;
  const Node* parent = locate_in_parent(scene.root(), nid, index);
  if (!parent) return nid;
  const std::uint64_t parent_nid = parent->nid;
  Node open = *node;
  reopen_element(open);
  tx.remove(nid);
  return tx.insert(parent_nid, index, std::move(open));
}

std::uint64_t ensure_defs(Scene& scene, Transaction& tx) {
  if (std::uint64_t defs = find_defs(scene)) return open_for_children(scene, tx, defs);
  const Node* svg = document_root_element(scene.root());
  if (!svg) return 0;
  const std::uint64_t svg_nid = open_for_children(scene, tx, svg->nid);
  if (!svg_nid) return 0;
  return tx.insert(svg_nid, 0, make_element("defs"));
}

const Node* find_element_by_id(const Node& start, std::string_view id) {
  std::vector<const Node*> stack{&start};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (const Attr* a = n->find("id"); a && a->value == id) return n;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

void declare_namespace(Transaction& tx, Scene& scene, std::uint64_t element_nid,
                       const std::string& qualified, const std::string& uri) {
  const Node* element = scene.find(element_nid);
  if (!element || !element->is_element()) return;
  const auto& attrs = element->attrs;
  if (std::any_of(attrs.begin(), attrs.end(), [&](const Attr& a) { return a.name == qualified; })) {
    return;
  }
  // set_attr matches by local name: when another attribute shares it ("fnwa" of some other
  // prefix) it would be overwritten, so the declaration is appended to the list instead.
  const std::string_view local = localName(qualified);
  bool shared = std::any_of(attrs.begin(), attrs.end(),
                            [&](const Attr& a) { return localName(a.name) == local; });
  if (!shared) {
    tx.set_attr(element_nid, qualified, uri);
    return;
  }
  std::vector<Attr> list = attrs;
  list.push_back(make_attr(qualified, uri));
  tx.set_ordered_attrs(element_nid, std::move(list));
}

}  // namespace svgscene
