// Swapping fill and stroke over a selection, and the paint reading it shares with the facade.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// What the element itself declares: the first non-empty "style" declaration of the property,
// else the attribute; empty for "inherit" and for nodes that are no element.
std::string declared_style_value(const Node& node, std::string_view name);

// The value that shows: for a text, the innermost element declaring the property on the way to
// its first character; else the element's own declaration; else its nearest declaring
// ancestor; empty when none declares it.
std::string shown_style_value(const Node& root, const Node& node, std::string_view name);

// Called inside the transaction with the texts whose paints were swapped.
using SwitchTextHook = std::function<void(Transaction&, const std::vector<std::uint64_t>&)>;

// "Switch fill and stroke": groups are reached through to their elements; paints, their
// opacities and their swatch links are swapped, a new visible stroke gets `stroke_width` where
// it has no width. One step selecting the given nids; false (nothing recorded) when nothing
// changed.
bool switch_fill_and_stroke(Scene& scene, const std::vector<std::uint64_t>& nids,
                            const std::string& stroke_width, const SwitchTextHook& text_hook);

}  // namespace svgscene
