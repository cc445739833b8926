// The selection panel JSON: one text, written by hand without white space, that describes the
// selected elements to the application's panels after every commit and change of selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/node.h"

namespace svgscene {

// The panel JSON for the elements with the given nids (selection order; repeats kept, ids that
// name no element dropped) under the scene's root. `pathEdit`: the canvas is editing the anchors
// of the selected path. Never changes the scene.
std::string selected_panel_json(const Node& root, const std::vector<std::uint64_t>& nids,
                                bool pathEdit);

// Appends the arrowhead keys ("markerEligible", then the types, scales and alignment of the
// eligible elements) for a list of elements.
void write_marker_keys(std::string& out, const std::vector<const Node*>& elements);

}  // namespace svgscene
