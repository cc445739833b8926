// Copies of selected elements placed on top of their parents, as duplicate and the copying
// moves and transforms make them: fresh ids, marks stripped, area-text and thread links pointed
// at the copies, clip paths and masks from outside the copies copied too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/id_allocator.h"
#include "scene/node.h"
#include "scene/transaction.h"

namespace fenwa {

struct CopiesInParents {
  std::vector<std::uint64_t> inserted;  // every copy, in work-list order
  std::vector<std::uint64_t> selected;  // copies of the given nids; all copies when none
};

// Copies the nids and their area-text partners (each beside its partner) and inserts each copy
// as the last child of its source's parent. All copies are made before any is inserted, so their
// links see the whole rename map.
CopiesInParents fnwa_copy_into_parents(const svgscene::Node& root, svgscene::Transaction& tx,
                                       svgscene::IdAllocator& ids,
                                       const std::vector<std::uint64_t>& nids);

}  // namespace fenwa
