// The declarations of an element's own "style" attribute, and writing a presentation attribute
// so that no such declaration hides it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/transaction.h"

namespace svgscene {

// One declaration of a "style" attribute: name trimmed and lower-cased, value trimmed.
struct StyleDecl {
  std::string name;
  std::string value;
};

// Declarations in text order; the same name may occur twice. Cuts at ";" only outside quoted
// strings and brackets, so url("data:...;base64,...") and font-family:"A;B" stay whole. Pieces
// without ":" or with an empty name are dropped.
std::vector<StyleDecl> parse_style_decls(std::string_view style);

// "name: value;" per declaration, joined by one blank; empty for an empty list.
std::string serialize_style_decls(const std::vector<StyleDecl>& decls);

// Sets (no value: removes) the attribute, then removes every "style" declaration of the same
// property. "style" is rewritten in canonical form only when a declaration was removed, and is
// removed when nothing is left.
void tx_set_attr_unshadowed(Transaction& tx, const Node& node, const std::string& name,
                            const std::optional<std::string>& value);

}  // namespace svgscene
