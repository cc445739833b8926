// Reading an element's inline "style" attribute into declarations, for the pointer queries.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace svgscene {

// Property name (lower case) -> value text (trimmed, case kept).
using StyleDeclarations = std::unordered_map<std::string, std::string>;

// Splits at ";" into name:value declarations; the last declaration of a name wins; pieces
// without ":" or with an empty name are skipped. No comments, quotes or "!important" handling.
StyleDeclarations parse_style_declarations(std::string_view style);

// trim_ascii_space (scene/node.h: only blanks, tabs, line feeds and carriage returns), then
// ASCII lower case.
std::string trim_lower(std::string_view text);

}  // namespace svgscene
