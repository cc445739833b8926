// Moving selected elements by a document offset: the offset is written into each element's
// geometry where the bake can do it; elsewhere a translation goes in front of its transform.
// Afterwards the user-space gradients and patterns of the baked elements follow the move. All
// writes go through the caller's open transaction, so previews and commits share it.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/transaction.h"

namespace svgscene {

enum class OffsetFrame {
  kPage,    // the translation is mapped into the parent's coordinates: a page-exact move
  kParent,  // the offset is written as it is (a duplicate's placement)
};

// Moves each nid in order and then lets the paint servers of the baked ones follow. A zero or
// non-finite offset moves nothing. Returns the baked nids.
std::vector<std::uint64_t> move_by_offset(const Node& root, Transaction& tx,
                                          const std::vector<std::uint64_t>& nids,
                                          const Point& offset, OffsetFrame frame);

// "translate(x,y)" in front of the element's transform, the numbers as written; nothing for a
// non-finite offset or what is not an element.
void prepend_raw_translate(const Node& root, Transaction& tx, std::uint64_t nid,
                           const Point& offset);

// Moves one element by a document offset, as paste placement does: a group always gets the
// page-exact translation and is never baked; anything else is baked where it can be (its
// user-space paint following) and translated otherwise. Zero or non-finite: nothing.
void fnwa_translate_node_in_tx(const Node& root, Transaction& tx, std::uint64_t nid,
                               const Point& offset);

}  // namespace svgscene
