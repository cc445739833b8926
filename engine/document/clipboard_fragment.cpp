#include "document/clipboard_fragment.h"

#include "document/clipboard.h"
#include "document/svg_import.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"
#include "svg/normalize.h"

namespace svgscene {

std::optional<std::string> clipboard_fragment(const Node& root,
                                              const std::vector<std::uint64_t>& nids,
                                              const FragmentPrepare& prepare) {
  std::vector<const Node*> nodes;
  std::string body;
  for (const std::uint64_t nid : nids) {
    const Node* n = find_node_indexed(root, nid);
    if (!n) continue;
    nodes.push_back(n);
    Node copy = *n;
    if (prepare) prepare(copy);
    body += serialize(copy);
  }
  if (body.empty()) return std::nullopt;
  return clipboard_start_tag() + copy_selection_svg(root, nodes, body) + body + "</svg>";
}

namespace {

bool needs_rewrite(const Node& node) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && !n->self_closing && n->raw_end.empty()) return true;
    if (n->type == NodeType::StrayEndTag) return true;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

}  // namespace

std::optional<std::string> ai_preview_markup(std::string_view svg) {
  if (svg.empty()) return std::nullopt;
  const Document doc = parse(svgnorm::normalize(std::string(svg)).text);
  const Node* container = &doc.root;
  for (const Node& c : doc.root.children) {
    if (c.is_element() && localName(c.tag) == "svg") {
      container = &c;
      break;
    }
  }
  std::string body;
  for (const Node& c : container->children) {
    if (!c.is_element()) continue;
    // An element the reader closed itself would be written as it was read, without its end
    // tag, and a stray end tag would close the wrapper early: such subtrees are written anew,
    // stray end tags left out.
    if (!needs_rewrite(c)) {
      body += serialize(c);
      continue;
    }
    // Start tags are written anew as well: the reader kept them as read.
    Node copy = rebuilt_copy(c, CopyDrop::nothing);
    std::vector<Node*> stack{&copy};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (n->is_element() && !n->self_closing && n->raw_end.empty()) {
        n->raw_end = "</" + n->tag + ">";
      }
      std::erase_if(n->children, [](const Node& k) { return k.type == NodeType::StrayEndTag; });
      for (Node& k : n->children) stack.push_back(&k);
    }
    body += serialize(copy);
  }
  if (body.empty()) return std::nullopt;
  std::string mapping;
  if (container != &doc.root) mapping = fnwa_viewbox_mapping(*container).value_or("");
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
  out += mapping.empty() ? "<g>" : "<g transform=\"" + mapping + "\">";
  out += body + "</g></svg>";
  // Markup the reader could only recover (names it would not write back as read) must not reach
  // the overlay: it would not read back as the same elements.
  const Document check = parse(out);
  std::size_t tops = 0;
  for (const Node& c : check.root.children) tops += c.is_element() ? 1 : 0;
  if (tops != 1 || needs_rewrite(check.root)) return std::nullopt;
  return out;
}

}  // namespace svgscene
