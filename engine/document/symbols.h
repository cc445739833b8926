// Symbols: artwork stored once as a `symbol` in defs and placed by `use` instances. Making,
// deleting, duplicating and renaming symbols, turning instances back into artwork, and the
// helpers other structure edits share (clean copies, the number format, lookup by id).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct SymbolCreateResult {
  bool ok = false;
  std::uint64_t symbol = 0;
  std::uint64_t instance = 0;
  std::string error;
};

struct BreakLinkResult {
  bool ok = false;
  std::vector<std::uint64_t> nids;
  std::int32_t replaced = 0;
  std::string error;
};

SymbolCreateResult symbol_create(Scene& scene, const std::vector<std::uint64_t>& nids,
                                 const std::string& symbol_id, const std::string& instance_id,
                                 const std::string& title);
bool symbol_delete(Scene& scene, std::uint64_t nid);
std::uint64_t symbol_duplicate(Scene& scene, std::uint64_t nid, const std::string& new_id,
                               const std::string& title);
bool symbol_rename(Scene& scene, std::uint64_t nid, const std::string& name);
BreakLinkResult symbol_break_link(Scene& scene, const std::vector<std::uint64_t>& nids);

// The display name: the direct text of the symbol's first `title` child.
std::string symbol_display_name(const Node& symbol);

// Whole numbers as "%.0f"; others with three decimals, trailing zeros and point dropped.
std::string number_text(double v);

// A deep copy ready to insert as new content: nids 0, each node's first `id` dropped, every
// attribute written afresh, start-tag ends reset.
Node clean_copy(const Node& node);

// A `title` element holding `text` (escaped for the text node).
Node make_title(const std::string& text);

// Appends `item` to a transform list, with one blank between items.
void append_transform(std::string& list, const std::string& item);

}  // namespace svgscene
