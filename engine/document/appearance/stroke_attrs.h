// Stroke attributes and stroke alignment over a selection (groups are reached through), and
// the stroke width that makes a newly coloured stroke show.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "document/appearance/unshadowed.h"

namespace svgscene {

// The group's elements in pre-order, nested groups entered but not added; duplicates kept.
void collect_group_stroke_targets(const Node& group, std::vector<std::uint64_t>& out);

// Writes the value (even when empty) on the stroke targets, labelled after the attribute.
EditResult set_stroke_attr(Scene& scene, const std::vector<std::uint64_t>& nids,
                           const std::string& name, const std::string& value);

// "center", "inside" or "outside" (trimmed, any case); center removes the editor attribute.
EditResult set_stroke_align(Scene& scene, const std::vector<std::uint64_t>& nids,
                            const std::string& mode);

// "inside", "outside" or "center".
std::string stroke_align_of(const Node& node);

// Walks from `start` carrying the inherited stroke width and appends the wanted nids whose
// effective width is missing or a number of 0 or less.
void collect_zero_stroke_nodes(const Node& start, const std::string& inherited_width,
                               const std::set<std::uint64_t>& wanted,
                               std::vector<std::uint64_t>& out);

// Gives the listed nodes without a usable stroke width the width `width`.
void tx_ensure_visible_stroke_width(Transaction& tx, const Scene& scene,
                                    const std::vector<std::uint64_t>& nids,
                                    const std::string& width);

}  // namespace svgscene
