// Element marks handed out by the object commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace fenwa {

// The element's mark; an element without one, or with an empty one (which names nothing), gets
// the next counter value, written directly on the node outside any transaction.
std::string fnwa_mark_of(svgscene::Node& node, std::uint64_t& counter);
// The nids the marks name, or the scene's selection when they name none.
std::vector<std::uint64_t> fnwa_current_or_scene_selection(const svgscene::Node& root,
                                                           const std::vector<std::string>& marks,
                                                           const svgscene::Scene& scene);

}  // namespace fenwa
