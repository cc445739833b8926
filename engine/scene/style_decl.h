// Reading an element's inline "style" attribute into declarations, and writing a presentation
// attribute so that no such declaration hides it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/node.h"
#include "scene/transaction.h"

namespace svgscene {

// Property name (lower case) -> value text (trimmed, case kept).
using StyleDeclarations = std::unordered_map<std::string, std::string>;

// One declaration of a style attribute or declaration block, as views into the text.
struct StyleDeclarationView {
  std::string_view name;   // trimmed, case kept
  std::string_view value;  // trimmed, "!important" and comments around it taken off
  bool important = false;
};

// The end of the declaration that starts at `from`: the index of the first ";" outside quotes,
// brackets and comments, or the text's size.
std::size_t style_declaration_end(std::string_view text, std::size_t from);

// Reads the declaration that starts at `pos` and moves `pos` past it: pieces end at a ";" outside
// quotes, brackets and comments; comments before the name are skipped. False at the end of the
// text. A piece without ":" gives an empty name (callers skip it).
bool next_style_declaration(std::string_view text, std::size_t& pos, StyleDeclarationView& out);

// Splits into name:value declarations (as next_style_declaration reads them); the last
// declaration of a name wins, unless an earlier one is "!important" and it is not. Pieces without
// ":" or with an empty name are skipped.
StyleDeclarations parse_style_declarations(std::string_view style);

// One declaration of a "style" attribute: name trimmed and lower-cased, value trimmed.
struct StyleDecl {
  std::string name;
  std::string value;
};

// Declarations in text order; the same name may occur twice. Cuts where `style_declaration_end`
// does (outside quotes, brackets and comments), so url("data:...;base64,...") and font-family:"A;B"
// stay whole. Pieces
// without ":" or with an empty name are dropped.
std::vector<StyleDecl> parse_style_decls(std::string_view style);

// "name: value;" per declaration, joined by one blank; empty for an empty list.
std::string serialize_style_decls(const std::vector<StyleDecl>& decls);

// Sets (no value: removes) the attribute, then removes every "style" declaration of the same
// property. "style" is rewritten in canonical form only when a declaration was removed, and is
// removed when nothing is left.
void tx_set_attr_unshadowed(Transaction& tx, const Node& node, const std::string& name,
                            const std::optional<std::string>& value);

// trim_ascii_space (scene/node.h: only blanks, tabs, line feeds and carriage returns), then
// ASCII lower case.
std::string trim_lower(std::string_view text);

}  // namespace svgscene
