// Writing a presentation attribute so that no declaration of the element's own "style" hides
// it: every appearance setter goes through tx_set_attr_unshadowed (scene/style_decls.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/style_decl.h"
#include "scene/transaction.h"

namespace svgscene {

// The result of every selection setter of fill, stroke, opacity and blend.
struct EditResult {
  bool ok = false;          // the input was valid and at least one target existed
  bool changed = false;     // the transaction recorded a change
  std::uint64_t count = 0;  // changes recorded before commit (commit passes not counted)
};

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
