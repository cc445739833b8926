#include "document/appearance/switch_paint.h"

#include <optional>
#include <unordered_set>
#include <utility>

#include "document/appearance/stroke_attrs.h"
#include "scene/style_decl.h"

namespace svgscene {

namespace {

bool is_blank_markup(const std::string& text) {
  return text.find_first_not_of(" \t\n\r") == std::string::npos;
}

bool is_group_kind(const Node& n) {
  const std::string_view l = localName(n.tag);
  return l == "g" || l == "a";
}

bool is_shape_kind(const Node& n) {
  static const std::unordered_set<std::string_view> kinds = {
      "path", "rect", "line", "circle", "ellipse", "polygon", "polyline", "text"};
  return kinds.count(localName(n.tag)) != 0;
}

// The elements from the text's child down to the one holding its first visible character.
std::vector<const Node*> first_content_path(const Node& text) {
  struct Frame {
    const Node* node;
    std::size_t depth;
  };
  std::vector<const Node*> path;
  std::vector<Frame> stack;
  for (auto it = text.children.rbegin(); it != text.children.rend(); ++it)
    stack.push_back({&*it, 0});
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    path.resize(f.depth);
    const Node& n = *f.node;
    if (n.type == NodeType::Text || n.type == NodeType::CData) {
      if (!is_blank_markup(n.text)) return path;
      continue;
    }
    if (!n.is_element()) continue;
    const std::string_view l = localName(n.tag);
    if (l == "title" || l == "desc" || l == "metadata") continue;
    path.push_back(&n);
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
      stack.push_back({&*it, f.depth + 1});
    }
  }
  return {};
}

std::optional<std::string> own_value(const Node& n, std::string_view name) {
  std::string v = n.attr(name);
  if (v.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::string declared_style_value(const Node& node, std::string_view name) {
  if (!node.is_element()) return {};
  for (const StyleDecl& d : parse_style_decls(node.attr("style"))) {
    if (d.name == name && !d.value.empty()) return d.value == "inherit" ? std::string() : d.value;
  }
  std::string v(trim_ascii_space(node.attr(name)));
  return v == "inherit" ? std::string() : v;
}

std::string shown_style_value(const Node& root, const Node& node, std::string_view name) {
  if (localName(node.tag) == "text") {
    const std::vector<const Node*> path = first_content_path(node);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      std::string v = declared_style_value(**it, name);
      if (!v.empty()) return v;
    }
  }
  std::string v = declared_style_value(node, name);
  if (!v.empty()) return v;
  for (const Node* p = find_parent_indexed(root, node.nid); p && p->is_element();
       p = find_parent_indexed(root, p->nid)) {
    v = declared_style_value(*p, name);
    if (!v.empty()) return v;
  }
  return {};
}

bool switch_fill_and_stroke(Scene& scene, const std::vector<std::uint64_t>& nids,
                            const std::string& stroke_width, const SwitchTextHook& text_hook) {
  std::vector<std::uint64_t> leaves;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (!n || !n->is_element()) continue;
    if (!is_group_kind(*n)) {
      leaves.push_back(nid);
      continue;
    }
    std::vector<const Node*> stack;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    while (!stack.empty()) {
      const Node* c = stack.back();
      stack.pop_back();
      if (!c->is_element()) continue;
      if (!is_group_kind(*c)) {
        leaves.push_back(c->nid);
        continue;
      }
      for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) stack.push_back(&*it);
    }
  }

  Transaction tx = scene.begin("Switch fill and stroke", false);
  try {
    const Node& root = scene.root();
    std::vector<std::uint64_t> texts;
    std::vector<std::uint64_t> stroked;
    bool swapped = false;
    for (std::uint64_t nid : leaves) {
      const Node* n = scene.find(nid);
      if (!n) continue;
      std::string fill;
      std::string stroke;
      if (is_shape_kind(*n)) {
        fill = shown_style_value(root, *n, "fill");
        stroke = shown_style_value(root, *n, "stroke");
      } else {
        fill = declared_style_value(*n, "fill");
        stroke = declared_style_value(*n, "stroke");
        if (fill.empty() && stroke.empty()) continue;
      }
      if (fill.empty()) fill = "#000000";
      if (stroke.empty()) stroke = "none";
      auto opt = [](std::string v) {
        return v.empty() ? std::nullopt : std::optional<std::string>(std::move(v));
      };
      const std::optional<std::string> fill_op = opt(declared_style_value(*n, "fill-opacity"));
      const std::optional<std::string> stroke_op = opt(declared_style_value(*n, "stroke-opacity"));
      const std::optional<std::string> fill_link = own_value(*n, "fill-swatch");
      const std::optional<std::string> stroke_link = own_value(*n, "stroke-swatch");
      if (fill == stroke && fill_op == stroke_op && fill_link == stroke_link) continue;
      const bool is_text = localName(n->tag) == "text";
      tx_set_attr_unshadowed(tx, *n, "fill", stroke);
      if ((n = scene.find(nid))) tx_set_attr_unshadowed(tx, *n, "stroke", fill);
      if ((n = scene.find(nid))) tx_set_attr_unshadowed(tx, *n, "fill-opacity", stroke_op);
      if ((n = scene.find(nid))) tx_set_attr_unshadowed(tx, *n, "stroke-opacity", fill_op);
      tx.set_attr(nid, "se:fill-swatch", stroke_link);
      tx.set_attr(nid, "se:stroke-swatch", fill_link);
      if (is_text) texts.push_back(nid);
      if (fill != "none" && fill != "transparent") stroked.push_back(nid);
      swapped = true;
    }
    if (swapped && text_hook && !texts.empty()) text_hook(tx, texts);
    if (swapped) tx_ensure_visible_stroke_width(tx, scene, stroked, stroke_width);
    if (!swapped || tx.set.empty()) {
      scene.rollback(tx);
      return false;
    }
    tx.set_selection(nids);
    scene.commit(tx);
    return true;
  } catch (...) {
    scene.rollback(tx);
    return false;
  }
}

}  // namespace svgscene
