// The document's artwork roots: the top-level objects of the artwork, i.e. the direct children of
// the layers and the direct children of the root svg element outside any layer, without
// definitions, metadata, style sheets, scripts and the guides layer.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace fenwa {

// Not an element; defs; title, desc, metadata, style, namedview, script, document, comment; or
// the guides layer.
bool fnwa_is_non_artwork(const svgscene::Node& node);
// The layers' nids, the guides layer's left out.
std::unordered_set<std::uint64_t> fnwa_layer_nid_set(const svgscene::Scene& scene);
// Document order.
std::vector<std::uint64_t> fnwa_artwork_root_nids(const svgscene::Scene& scene,
                                                  const std::unordered_set<std::uint64_t>& layers);

}  // namespace fenwa
