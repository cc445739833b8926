// Editing the stops of the linear and radial gradients that paint a selection: recolour, move,
// insert (blended from the neighbours) and remove one stop in every such gradient, once each. One
// "Fill Color" or "Stroke Color" undo step per call that changed something; the selection becomes
// the given elements. Only a gradient's own stop children are edited.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// The distinct linear or radial gradients (nids) that the nodes' paint attribute `name`
// references, in order of first reference.
std::vector<std::uint64_t> referenced_gradients(const Scene& scene,
                                                const std::vector<std::uint64_t>& nids,
                                                const std::string& name);

// The gradient's own stop children: (child index among all children, stop), in order.
std::vector<std::pair<std::size_t, const Node*>> gradient_stop_children(const Node& gradient);

// "stop-color" or "stop-opacity": the attribute when not empty, else the declaration in the
// stop's style, else "".
std::string stop_property(const Node& stop, std::string_view name);

// "#" and 3 or 6 hex digits once white space is dropped; components 0..255.
bool parse_hex_rgb(std::string_view text, std::array<int, 3>& rgb);

// Stop indices are clamped to the stop list. `color` gets a "#" only when it is bare hex digits.
bool set_gradient_stop_color(Scene& scene, const std::vector<std::uint64_t>& nids,
                             PaintTarget target, std::int32_t index, const std::string& color);
// The same edit inside the caller's transaction (neither ended nor given a selection here), so a
// live preview recolours exactly the stops the committed edit would. False when nothing changed.
bool set_gradient_stop_color_in_tx(const Scene& scene, Transaction& tx,
                                   const std::vector<std::uint64_t>& nids, PaintTarget target,
                                   std::int32_t index, const std::string& color);
// Moves the stop to `offset`, clamped to [0, 1] and to its neighbours.
bool set_gradient_stop_offset(Scene& scene, const std::vector<std::uint64_t>& nids,
                              PaintTarget target, std::int32_t index, double offset);
// `new_index` (may be null) receives the index of the first inserted stop; untouched otherwise.
bool insert_gradient_stop(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                          double offset, std::int32_t* new_index);
// A gradient keeps at least two stops.
bool remove_gradient_stop(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                          std::int32_t index);

}  // namespace svgscene
