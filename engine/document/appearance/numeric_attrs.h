// Opacity, corner radius and numeric attribute changes over a selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/appearance/unshadowed.h"

namespace svgscene {

// The node's own opacity: the first readable "opacity" declaration of its style, else its
// opacity attribute, else 1. Not clamped; ancestors do not count.
double opacity_of(const Node& node);

// Sets an attribute over the selection (groups themselves, not their children). An "opacity"
// that every node already has opens no transaction.
EditResult change_attribute(Scene& scene, const std::vector<std::uint64_t>& nids,
                            const std::string& name, const std::optional<std::string>& value);

// Opacity from a percentage (percent x 0.01, not clamped), skipped when every node has it.
EditResult set_opacity(Scene& scene, const std::vector<std::uint64_t>& nids, double percent);

// rx and ry of the selected rectangles; ok false for a negative or non-finite radius or a
// selection without rectangles.
EditResult set_corner_radius(Scene& scene, const std::vector<std::uint64_t>& nids, double radius);

}  // namespace svgscene
