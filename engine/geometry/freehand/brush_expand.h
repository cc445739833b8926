// Expanding stamped brush strokes into plain artwork: the editor data is stripped and every
// `use` inside is replaced by a copy of what it shows, in one undoable step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/node.h"

namespace svgscene {

class Scene;
class Transaction;

struct BrushExpandResult {
  bool ok = false;
  std::vector<std::uint64_t> nids;  // the expanded groups, in the order processed
  int groups = 0;
  int uses = 0;  // uses replaced, nested ones included
  std::string label;
};

// Use chains are followed this many levels deep.
inline constexpr int kBrushUseDepth = 8;
// Nodes that the use copies of one expansion may add; a use whose copy would pass it stays.
inline constexpr std::size_t kBrushExpandNodeBudget = 1000000;

// An element named g carrying the class token "fnwa-brush-stroke" or a non-empty spine.
bool brush_is_stroke(const Node& node);
// True when the class holds `token` as a whole white-space separated word.
bool brush_has_class(const Node& node, const std::string& token);
// Pre-order: appends each stroke group's nid without entering it.
void brush_collect_strokes(const Node& node, std::vector<std::uint64_t>& out);

// Strips the editor data from each listed group and expands the uses inside, editing through
// `tx` (never committed or rolled back here).
BrushExpandResult brush_expand_apply(Scene& scene, Transaction& tx,
                                     const std::vector<std::uint64_t>& nids,
                                     std::size_t node_budget = kBrushExpandNodeBudget);
// The stroke groups at or below the given nodes expanded in one step ("Expand" for an empty
// label); nothing recorded when there is nothing to expand or nothing changed.
BrushExpandResult brush_expand(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const std::string& label);

}  // namespace svgscene
