// Conversions the model's drawing-tool families share.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/geometry.h"
#include "scene/scene.h"

namespace fenwa {

// One point per entry; an entry that is not [x, y] with two numbers gives a NaN point, which
// the tools skip.
std::vector<svgscene::Point> fnwa_points_from_json(const nlohmann::json& points);
// The marks of the nodes, in order; a node without one first gets the next free number (one
// above the largest in use), written outside any transaction. Missing nodes are skipped.
std::vector<std::string> fnwa_nid_strings_for_nodes(svgscene::Scene& scene,
                                                    const std::vector<std::uint64_t>& nids);

}  // namespace fenwa
