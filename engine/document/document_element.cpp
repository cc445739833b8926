#include "document/document_element.h"

#include <algorithm>
#include <string>

#include "document/node_builders.h"
#include "scene/svg_content.h"

namespace svgscene {

bool is_element_named(const Node& node, std::string_view name) {
  return node.type == NodeType::Element && localName(node.tag) == name;
}

MetadataEntry find_metadata_entry(const Node& root, std::string_view local_name) {
  const Node* svg = svg_content(root);
  if (!svg) return {};
  for (const Node& meta : svg->children) {
    if (!is_element_named(meta, "metadata")) continue;
    for (const Node& child : meta.children) {
      if (is_element_named(child, local_name)) return {&meta, &child};
    }
  }
  return {};
}

const Node* find_document_element(const Node& root) {
  return find_metadata_entry(root, "document").element;
}

const Node* choose_metadata(const Node& svg, std::string_view preferred) {
  const Node* first = nullptr;
  for (const Node& meta : svg.children) {
    if (!is_element_named(meta, "metadata")) continue;
    if (!first) first = &meta;
    for (const Node& child : meta.children) {
      if (is_element_named(child, preferred)) return &meta;
    }
  }
  return first;
}

Node make_metadata_element() {
  Node meta = make_element("metadata");
  meta.children.push_back(make_text("\n    "));
  meta.children.push_back(make_text("\n  "));
  return meta;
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

std::uint64_t ensure_metadata(Transaction& tx, Scene& scene, std::string_view preferred) {
  const Node* svg = svg_content(scene.root());
  if (!svg) return 0;
  if (const Node* meta = choose_metadata(*svg, preferred)) return meta->nid;
  return tx.insert(svg->nid, 0, make_metadata_element());
}

bool commit_if_changed(Scene& scene, Transaction& tx) {
  if (tx.set.empty()) {
    scene.rollback(tx);
    return false;
  }
  scene.commit(tx);
  return true;
}

}  // namespace svgscene
