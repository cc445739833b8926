// Editing a diffusion paint anchor by anchor: set or clear anchor colours, or paint one colour
// onto chosen anchors (starting a paint from the element's colour when it has none). Each edit
// rewrites the value and swaps the baked mesh gradient for a fresh one of the same id, in one
// undoable step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// An empty colour text clears the anchors. False, changing nothing, on any refusal.
bool set_diffusion_anchor_colors(Scene& scene, const std::vector<std::uint64_t>& nids,
                                 PaintTarget target, const std::vector<int>& indices,
                                 const std::string& color, std::optional<double> opacity);
bool set_diffusion_anchor_color(Scene& scene, const std::vector<std::uint64_t>& nids,
                                PaintTarget target, int index, const std::string& color,
                                std::optional<double> opacity);
// `id` names the meshgradient made when the element has no diffusion paint yet.
bool paint_diffusion_anchors(Scene& scene, const std::vector<std::uint64_t>& nids,
                             PaintTarget target, const std::vector<int>& indices,
                             const std::string& color, const std::string& id);

// "#rrggbb" of a paint text that parse_paint reads as a colour; false, leaving `out`, otherwise.
bool solid_hex(const std::string& paint, std::string& out);
// Removes the node and inserts `replacement` at its index under the same parent; false, changing
// nothing, when the node has no parent.
bool tx_replace_node(Transaction& tx, Scene& scene, std::uint64_t nid, Node replacement);

}  // namespace svgscene
