#include "facade/node_helpers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "document/layers.h"
#include "scene/node_builders.h"
#include "scene/tree_helpers.h"
#include "svg/deliverable_util.h"

namespace fenwa {

using svgscene::Attr;
using svgscene::localName;
using svgscene::Node;
using svgscene::trim_ascii_space;

std::string fnwa_lower(std::string_view text) { return svgnorm::detail::lower_ascii(text); }

std::optional<std::string> fnwa_attr_exact(const Node& node, std::string_view name) {
  for (auto it = node.attrs.rbegin(); it != node.attrs.rend(); ++it) {
    if (it->name == name && it->has_value) return it->value;
  }
  return std::nullopt;
}

std::string fnwa_attr_by_local_name(const Node& node, std::string_view name) {
  for (const Attr& a : node.attrs) {
    if (localName(a.name) == name && !a.value.empty()) return a.value;
  }
  return {};
}

bool fnwa_is_generated_id(std::string_view id) {
  if (id.empty()) return true;
  if (id.size() >= 5 && id.starts_with("fnwa_")) return true;
  if (!id.starts_with("svg_")) return false;
  const std::size_t last = id.rfind('_');
  const std::string_view tail = id.substr(last + 1);
  if (tail.empty()) return false;
  for (char c : tail) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string node_display_name(const Node& node) {
  std::string name = fnwa_attr_by_local_name(node, "data-name");
  if (name.empty()) name = fnwa_attr_by_local_name(node, "label");
  if (name.empty()) {
    if (std::optional<std::string> serif = fnwa_attr_exact(node, "serif:id")) name = *serif;
  }
  if (name.empty() && svgscene::find_layer_title(node)) {
    // The title's text nodes hold markup: decode their references before trimming.
    name = trim_ascii_space(svgscene::layer_title_text(node));
  }
  if (name.empty()) {
    std::string id = fnwa_attr_exact(node, "id").value_or("");
    if (!fnwa_is_generated_id(id)) name = std::move(id);
  }
  return name;
}

const Node* fnwa_first_text_path_child(const Node& element) {
  for (const Node& c : element.children) {
    if (c.is_element() && localName(c.tag) == "textPath") return &c;
  }
  return nullptr;
}

Node* fnwa_first_text_path_child(Node& element) {
  return const_cast<Node*>(fnwa_first_text_path_child(static_cast<const Node&>(element)));
}

Node* fnwa_find_element_by_id(Node& node, const std::string& id) {
  return const_cast<Node*>(svgscene::find_element_by_id(node, id));
}

namespace {

Attr* first_named(Node& element, std::string_view name) {
  for (Attr& a : element.attrs) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

}  // namespace

void fnwa_set_or_remove_attr(Node& element, std::string_view name,
                             const std::optional<std::string>& value) {
  for (auto it = element.attrs.begin(); it != element.attrs.end(); ++it) {
    if (it->name != name) continue;
    if (!value) {
      element.attrs.erase(it);
      return;
    }
    if (it->has_value && it->value == *value) return;
    it->value = *value;
    it->has_value = true;
    if (it->quote == 0) it->quote = '"';
    it->raw.clear();
    it->rebuild = true;
    return;
  }
  if (value) element.attrs.push_back(svgscene::make_attr(std::string(name), *value));
}

void fnwa_set_attr_exact(Node& element, std::string_view name, std::string_view value) {
  if (Attr* a = first_named(element, name)) {
    a->has_value = true;
    if (a->quote == 0) a->quote = '"';
    a->value = std::string(value);
    a->raw.clear();
    a->rebuild = true;
    return;
  }
  element.attrs.push_back(svgscene::make_attr(std::string(name), std::string(value)));
}

void fnwa_remove_attrs_named(Node& element, std::string_view name) {
  std::erase_if(element.attrs, [&](const Attr& a) { return a.name == name; });
}

void fnwa_remove_attr_local(Node& element, std::string_view name) {
  for (auto it = element.attrs.begin(); it != element.attrs.end(); ++it) {
    if (localName(it->name) == name) {
      element.attrs.erase(it);
      return;
    }
  }
}

std::vector<StyleDeclaration> fnwa_parse_style(std::string_view text) {
  std::vector<StyleDeclaration> out;
  fnwa_for_each_style_piece(text, [&](std::string_view, const svgscene::StyleDeclarationView& d) {
    std::string property = fnwa_lower(d.name);
    if (property.empty()) return;
    std::string value(d.value);
    if (d.important) value += value.empty() ? "!important" : " !important";
    out.emplace_back(std::move(property), std::move(value));
  });
  return out;
}

std::string fnwa_join_style(const std::vector<StyleDeclaration>& declarations) {
  std::string out;
  for (const StyleDeclaration& d : declarations) {
    if (!out.empty()) out += ' ';
    out += d.first;
    out += ": ";
    out += d.second;
    out += ';';
  }
  return out;
}

std::string fnwa_effective_property(const Node& element, std::string_view name) {
  // Scanned in place: the passes ask this many times per element.
  if (const Attr* style = element.find("style")) {
    std::optional<std::string> found;
    fnwa_for_each_style_piece(
        style->value, [&](std::string_view, const svgscene::StyleDeclarationView& d) {
          if (found || d.value.empty() || d.name.size() != name.size()) return;
          if (std::equal(d.name.begin(), d.name.end(), name.begin(),
                         [](char a, char b) { return svgnorm::detail::to_lower_ascii(a) == b; })) {
            found = std::string(d.value);
          }
        });
    if (found) return *found;
  }
  const Attr* attr = element.find(name);
  return attr ? trim_ascii_space(attr->value) : std::string();
}

void fnwa_set_property(Node& element, std::string_view name, std::string_view value) {
  std::vector<StyleDeclaration> decls = fnwa_parse_style(element.attr("style"));
  bool set = false;
  for (StyleDeclaration& d : decls) {
    if (d.first == name) {
      d.second = std::string(value);
      set = true;
    }
  }
  if (set) {
    fnwa_set_attr_exact(element, "style", fnwa_join_style(decls));
  } else {
    fnwa_set_attr_exact(element, name, value);
  }
}

void fnwa_remove_property(Node& element, std::string_view name) {
  fnwa_remove_attr_local(element, name);
  std::vector<StyleDeclaration> decls = fnwa_parse_style(element.attr("style"));
  if (decls.empty()) return;
  const std::size_t before = decls.size();
  std::erase_if(decls, [&](const StyleDeclaration& d) { return d.first == name; });
  if (decls.size() == before) return;
  if (decls.empty()) {
    fnwa_remove_attr_local(element, "style");
  } else {
    fnwa_set_attr_exact(element, "style", fnwa_join_style(decls));
  }
}

bool fnwa_uses_attr_prefix(const Node& node, std::string_view prefix) {
  bool found = false;
  svgnorm::detail::walk_preorder(node, [&](const Node& n) {
    if (found) return false;
    if (n.is_element()) {
      for (const Attr& a : n.attrs) {
        if (a.name.starts_with(prefix)) {
          found = true;
          return false;
        }
      }
    }
    return true;
  });
  return found;
}

std::string fnwa_utf8_or_empty(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return text;
  } catch (const nlohmann::json::exception&) {
    return {};
  }
}

}  // namespace fenwa
