// Writing a presentation attribute so that no declaration of the element's own "style" hides
// it: every appearance setter goes through tx_set_attr_unshadowed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// One declaration of a "style" attribute: name trimmed and lower-cased, value trimmed.
struct StyleDecl {
  std::string name;
  std::string value;
};

// The result of every selection setter of fill, stroke, opacity and blend.
struct EditResult {
  bool ok = false;          // the input was valid and at least one target existed
  bool changed = false;     // the transaction recorded a change
  std::uint64_t count = 0;  // changes recorded before commit (commit passes not counted)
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

// Over a selection in one transaction labelled after the attribute; ok false, and no
// transaction, when no nid names a node.
EditResult set_attr_unshadowed(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const std::string& name, const std::optional<std::string>& value);

// As above with the caller's label; ok false only for an empty nid list.
EditResult set_attr_unshadowed_labeled(Scene& scene, const std::vector<std::uint64_t>& nids,
                                       const std::string& name,
                                       const std::optional<std::string>& value,
                                       const std::string& label);

// Commits `tx` and returns ok true with what it recorded before the commit.
EditResult commit_edit(Scene& scene, Transaction& tx);

}  // namespace svgscene
