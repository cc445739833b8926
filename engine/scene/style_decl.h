// Reading an element's inline "style" attribute into declarations, for the pointer queries.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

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

// trim_ascii_space (scene/node.h: only blanks, tabs, line feeds and carriage returns), then
// ASCII lower case.
std::string trim_lower(std::string_view text);

}  // namespace svgscene
