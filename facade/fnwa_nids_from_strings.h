// Element marks (the values of "data-fnwa-nid") to node ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/node.h"

namespace fenwa {

// In the marks' order; empty marks and marks no element bears are skipped.
std::vector<std::uint64_t> fnwa_nids_from_strings(const std::vector<std::string>& marks,
                                                  const svgscene::Node& root);

}  // namespace fenwa
