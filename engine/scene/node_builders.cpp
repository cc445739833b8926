#include "scene/node_builders.h"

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

}  // namespace svgscene
