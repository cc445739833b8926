// Grouping selected elements into a new group, and dissolving groups into their parents with
// their transform, opacity, blend mode and inherited presentation pushed down into the children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct GroupResult {
  bool ok = false;
  std::uint64_t nid = 0;
  std::string error;
};

struct UngroupResult {
  bool ok = false;
  std::vector<std::uint64_t> nids;
  std::string error;
};

// The 18 inheritable properties that dissolving a group hands down to its children.
const std::vector<std::string>& inherited_presentation_properties();

// Wraps the selected elements, in document order, in a new `g` with `id` appended as the last
// child of `target`. Fails with "empty selection", "no layer", or "target inside selection"
// when the target is one of the selected nodes or lies inside one.
GroupResult group_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                            std::uint64_t target, const std::string& id);

// Dissolves the selected plain groups and `a` elements. Clipping and masking groups and groups
// that carry a filter (which no child can take over) stay whole and stay selected. Fails with
// "empty selection", "no group in selection" or "group has a filter" (every group selected
// carries one).
UngroupResult ungroup_selection(Scene& scene, const std::vector<std::uint64_t>& nids);

// Dissolves one group or `a` element inside the caller's transaction and appends what should be
// selected afterwards to `out`. A node without a parent, or one that carries a filter, is kept
// whole and appended itself.
void ungroup_into_parent(Scene& scene, Transaction& tx, std::uint64_t nid,
                         std::vector<std::uint64_t>& out);

// True when the node sets a filter (attribute or `style`) other than "none": dissolving it would
// lose the effect.
bool carries_filter(const Node& node);

}  // namespace svgscene
