// Element marks handed out by the object commands.
#pragma once

#include <cstdint>
#include <string>

#include "scene/node.h"

namespace fenwa {

// The element's mark; an element without one, or with an empty one (which names nothing), gets
// the next counter value, written directly on the node outside any transaction.
std::string fnwa_mark_of(svgscene::Node& node, std::uint64_t& counter);

}  // namespace fenwa
