// What follows a bake besides the geometry: stroke widths after a scale, the tiles of user-space
// patterns after a scale, and user-space gradients and patterns after a move. Servers shared
// with elements that did not take part get a copy of their own for the baked ones, so nothing
// else changes look. All writes go through the caller's open transaction.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/transaction.h"

namespace svgscene {

// Process-wide switches the callers consult before a scale bake's follow-ups. Strokes scale by
// default; pattern tiles do not.
void set_scale_strokes_enabled(bool enabled);
bool scale_strokes_enabled();
void set_transform_pattern_tiles_enabled(bool enabled);
bool transform_pattern_tiles_enabled();

// Multiplies "stroke-width" (default 1 when the node is visibly stroked) by k. Nothing for a
// non-finite k or one within 1e-6 of 1; nodes with a non-scaling stroke are skipped.
void scale_strokes_on_baked(const Node& root, Transaction& tx,
                            const std::vector<std::uint64_t>& ids, double k);

// Puts the bake matrix in front of the "patternTransform" of each userSpaceOnUse pattern that
// fills a baked node (once per pattern). A pattern that also fills nodes outside `ids` is copied
// (a fresh id, inserted after the original) and the baked referrers are pointed at the copy.
void transform_pattern_tiles_on_baked(const Node& root, Transaction& tx,
                                      const std::vector<std::uint64_t>& ids, const Mat3& m);

// Translates the userSpaceOnUse gradients and patterns that fill moved nodes by the offset in
// their referrers' coordinates. Referrers that need another local offset than the server's (it
// also fills nodes that did not move, or the moved ones sit under other transforms) get their
// own translated copy. One walk finds the referrers of every server.
void follow_move_paint_servers(const Node& root, Transaction& tx,
                               const std::vector<std::uint64_t>& ids, const Point& offset);

// The first pattern element in pre-order from `start` whose "id" equals `id`.
const Node* find_pattern_by_id(const Node& start, std::string_view id);

// Appends, in pre-order, every element whose "fill" references `id`.
void collect_fill_referrers(const Node& start, std::string_view id,
                            std::vector<std::uint64_t>& out);

}  // namespace svgscene
