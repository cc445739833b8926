#include "document/document_element.h"

#include <algorithm>
#include <string>

#include "scene/node_builders.h"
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
