// The one undo step every freehand tool ends with: a new node in, the node it supersedes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/node.h"

namespace svgscene {

class Scene;

// Inserts `node` as child `index` of `parent` (past the end appends) in one transaction labelled
// `label`, removes `replace` when it is not 0, selects the new node when asked, and commits.
// Returns the new nid; 0, with the transaction rolled back, when no element carries `parent` or
// the removal took the new node along (it was inside `replace`).
std::uint64_t insert_step(Scene& scene, const std::string& label, std::uint64_t parent,
                          std::size_t index, Node node, std::uint64_t replace, bool select);

}  // namespace svgscene
