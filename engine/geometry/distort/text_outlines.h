// Create Outlines: text elements replaced by groups of their outline paths. The outlines come
// from a function the caller passes (the renderer's text_outline_pieces in the application), so
// the geometry layer does not depend on the renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/id_allocator.h"
#include "scene/scene.h"
#include "scene/text_outline_piece.h"
#include "scene/transaction.h"

namespace svgscene {

struct TextOutlineResult {
  bool ok = false;                    // at least one text was converted
  std::vector<std::uint64_t> groups;  // the new groups, in conversion order
  std::int32_t converted = 0;
  std::int32_t skipped = 0;  // texts that could not be converted
};

// Converts, inside `tx`, every text element named by `nids` or lying below a named element (each
// once, in document order); neither commits nor rolls back. Each group keeps the text's
// attributes less the text-only ones and takes its place. Refused, with nothing changed, when
// `ids` or `outline` is empty.
TextOutlineResult text_to_outlines(Scene& scene, Transaction& tx,
                                   const std::vector<std::uint64_t>& nids, const IdSource& ids,
                                   const TextOutlinePieceFn& outline);

// text_to_outlines in one transaction labelled "Create Outlines"; the selection becomes the new
// groups. No undo step when nothing was converted.
TextOutlineResult create_outlines(Scene& scene, const std::vector<std::uint64_t>& nids,
                                  const IdSource& ids, const TextOutlinePieceFn& outline);

}  // namespace svgscene
