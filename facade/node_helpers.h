// Small attribute, style and name helpers over document nodes, shared by the model's load and
// save passes. They change nodes in place, outside any transaction: on freshly parsed trees, on
// copies made for saving, or to read values. Every setter keeps the order of the attributes it
// does not touch.
//
// Attribute values are held decoded by the reader (scene/node.h), so nothing here decodes a value
// a second time.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/node.h"
#include "scene/style_decl.h"

namespace fenwa {

using StyleDeclaration = std::pair<std::string, std::string>;  // property, value

// The value of the last attribute whose whole name equals `name` and that has a value.
std::optional<std::string> fnwa_attr_exact(const svgscene::Node& node, std::string_view name);
// The value of the first attribute whose local name equals `name` and whose value is not empty.
std::string fnwa_attr_by_local_name(const svgscene::Node& node, std::string_view name);
// True for ids not worth showing: empty, "fnwa_..." or the "svg_..._N" form the id allocator
// hands out.
bool fnwa_is_generated_id(std::string_view id);
// data-name, label, serif:id, the title child's text, then a non-generated id; empty when none.
std::string node_display_name(const svgscene::Node& node);

const svgscene::Node* fnwa_first_text_path_child(const svgscene::Node& element);
svgscene::Node* fnwa_first_text_path_child(svgscene::Node& element);
svgscene::Node* fnwa_find_element_by_id(svgscene::Node& node, const std::string& id);

// On the first attribute named exactly `name`: no value removes it; a value sets it (kept as it
// was when equal). No such attribute and a value: appended.
void fnwa_set_or_remove_attr(svgscene::Node& element, std::string_view name,
                             const std::optional<std::string>& value);
// Sets the first attribute named exactly `name` (its place, lead and quote kept), or appends one.
void fnwa_set_attr_exact(svgscene::Node& element, std::string_view name, std::string_view value);
void fnwa_remove_attrs_named(svgscene::Node& element, std::string_view name);
// Removes only the first attribute whose local name equals `name`.
void fnwa_remove_attr_local(svgscene::Node& element, std::string_view name);

// Calls `fn(piece, declaration)` for every declaration of a style text, in text order: the piece
// as written (without its ";") and the declaration read from it. Pieces end at a ";" outside
// quotes, brackets and comments, as the scene's style reader has them.
template <class Fn>
void fnwa_for_each_style_piece(std::string_view style, Fn&& fn) {
  std::size_t pos = 0;
  svgscene::StyleDeclarationView declaration;
  while (pos < style.size()) {
    const std::size_t start = pos;
    svgscene::next_style_declaration(style, pos, declaration);
    const std::size_t end = std::min(pos, style.size());
    const bool semicolon = pos <= style.size() && style[pos - 1] == ';';
    fn(style.substr(start, end - start - (semicolon ? 1 : 0)), declaration);
  }
}

// Declarations in text order: property lower-cased, value trimmed (" !important" kept at its
// end); pieces without ":" or with an empty property are dropped.
std::vector<StyleDeclaration> fnwa_parse_style(std::string_view text);
// "a: 1; b: 2;"; empty for no declarations.
std::string fnwa_join_style(const std::vector<StyleDeclaration>& declarations);
// The first non-empty "style" declaration of the property, else the attribute trimmed.
std::string fnwa_effective_property(const svgscene::Node& element, std::string_view name);
// Rewrites the declarations of the property when "style" holds some, else sets the attribute.
void fnwa_set_property(svgscene::Node& element, std::string_view name, std::string_view value);
// Removes the attribute and every declaration of the property ("style" dropped when emptied).
void fnwa_remove_property(svgscene::Node& element, std::string_view name);
// Whether the node or an element below it has an attribute whose name begins with `prefix`.
bool fnwa_uses_attr_prefix(const svgscene::Node& node, std::string_view prefix);

// The text itself when it is UTF-8, else "": what JSON results hold in place of such names.
std::string fnwa_utf8_or_empty(const std::string& text);

// Blanks here are space, tab, line feed and carriage return.
std::string fnwa_lower(std::string_view text);

}  // namespace fenwa
