#include "scene/node_builders.h"

#include <algorithm>

namespace svgscene {

Node make_element(const std::string& tag,
                  const std::vector<std::pair<std::string, std::string>>& attrs) {
  Node n;
  n.type = NodeType::Element;
  n.tag = tag;
  n.kind = classify(tag);
  n.attrs.reserve(attrs.size());
  for (const auto& [name, value] : attrs) n.attrs.push_back(make_attr(name, value));
  n.start_tail = ">";
  n.raw_end = "</" + tag + ">";
  n.self_closing = false;
  n.nid = 0;
  return n;
}

Node make_empty_element(const std::string& tag,
                        const std::vector<std::pair<std::string, std::string>>& attrs) {
  Node n = make_element(tag, attrs);
  make_self_closing(n);
  return n;
}

void node_set_attrs(Node& node, const std::vector<std::pair<std::string, std::string>>& attrs) {
  for (const auto& pair : attrs) {
    // Named members rather than a structured binding: clang before 16 cannot capture one.
    const std::string& name = pair.first;
    const std::string& value = pair.second;
    auto it = std::find_if(node.attrs.begin(), node.attrs.end(),
                           [&](const Attr& a) { return a.name == name; });
    if (it == node.attrs.end()) {
      node.attrs.push_back(make_attr(name, value));
      continue;
    }
    it->value = value;
    it->has_value = true;
    it->rebuild = true;
    it->raw.clear();
  }
}

Node make_text(const std::string& text) {
  Node n;
  n.type = NodeType::Text;
  n.text = text;
  n.nid = 0;
  return n;
}

Attr make_attr(const std::string& name, const std::string& value) {
  Attr a;
  a.lead = " ";
  a.name = name;
  a.has_value = true;
  a.quote = '"';
  a.value = value;
  a.rebuild = true;
  return a;
}

void make_self_closing(Node& element) {
  element.self_closing = true;
  element.start_tail = "/>";
  element.raw_end.clear();
}

void reopen_element(Node& element) {
  if (!element.self_closing) return;
  element.self_closing = false;
  std::string& tail = element.start_tail;
  if (tail.size() >= 2 && tail.compare(tail.size() - 2, 2, "/>") == 0) {
    tail.erase(tail.size() - 2);
  } else if (!tail.empty() && tail.back() == '>') {
    tail.pop_back();
  }
  tail += '>';
  element.raw_end = "</" + element.tag + ">";
}

Node rebuilt_copy(const Node& node, CopyDrop drop) {
  Node copy = node;
  std::vector<Node*> stack{&copy};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->nid = 0;
    if (n->is_element()) {
      if (drop == CopyDrop::first_id) {
        auto it = std::find_if(n->attrs.begin(), n->attrs.end(),
                               [](const Attr& a) { return localName(a.name) == "id"; });
        if (it != n->attrs.end()) n->attrs.erase(it);
      } else if (drop == CopyDrop::nid_attrs) {
        std::erase_if(n->attrs, [](const Attr& a) { return localName(a.name) == "data-fnwa-nid"; });
      }
      for (Attr& a : n->attrs) a.rebuild = true;
      n->start_tail = n->self_closing ? "/>" : ">";
    }
    for (Node& c : n->children) stack.push_back(&c);
  }
  return copy;
}

void fnwa_node_remove_attr(Node& node, std::string_view name) {
  std::erase_if(node.attrs, [&](const Attr& a) { return localName(a.name) == name; });
}

}  // namespace svgscene
