// Boolean primitives on path data: the boolean of two paths, offsetting a shape, the filled
// outline of a stroke, and the pathfinder combinations divide, crop, trim and merge. Pure
// functions; an empty result (no segments) means "no result, leave the artwork alone", whether
// the answer was empty or the geometry kernel failed. Fill rules travel as booleans: true is
// even-odd, false nonzero.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/float_path.h"
#include "scene/path_data.h"

namespace svgscene {

enum class BoolOp : int {
  unite = 0,      // area of either operand
  subtract = 1,   // first operand minus second
  intersect = 2,  // area common to both
  exclude = 3,    // area covered by exactly one
};

// Any value outside 0..3 unites.
PathData bool_op(const PathData& a, const PathData& b, BoolOp op, bool even_odd_a, bool even_odd_b);

// The same operation with failure kept apart: nullopt when the kernel failed, a path without
// segments only for a truly empty result. For callers that must not lose area to a failure.
std::optional<PathData> bool_op_checked(const PathData& a, const PathData& b, BoolOp op,
                                        bool even_odd_a, bool even_odd_b);

// Grows (distance above 0) or shrinks (below 0) a closed shape; the outline of an open path
// 2·|distance| wide. Join "round", "bevel", else miter; a miter limit not above 0 reads as 4.
PathData offset_shape(const PathData& path, double distance, std::string_view join,
                      double miter_limit, bool even_odd);

// The simplified filled outline of the path stroked with these settings (cap "round", "square",
// else butt; join "round", "bevel", else miter).
PathData stroke_outline(const PathData& path, double width, std::string_view cap,
                        std::string_view join, double miter_limit);

// a − b, b − a and a ∩ b, each only when not empty.
std::vector<PathData> divide(const PathData& a, const PathData& b, bool even_odd_a,
                             bool even_odd_b);

// Every path but the last intersected with the last; fewer than two paths give nothing.
std::vector<PathData> crop(const std::vector<PathData>& paths, const std::vector<bool>& even_odd);

// Every path minus all paths after it; pieces covered completely vanish.
std::vector<PathData> trim(const std::vector<PathData>& paths, const std::vector<bool>& even_odd);

// Union of the paths with indices from .. to−1 (a failed union skips its path).
FloatPath union_range(const std::vector<PathData>& paths, const std::vector<bool>& even_odd,
                      std::size_t from, std::size_t to);

// Trim, then unite the pieces whose source paths carry the same non-empty paint text.
std::vector<PathData> merge(const std::vector<PathData>& paths,
                            const std::vector<std::string>& paints,
                            const std::vector<bool>& even_odd);

}  // namespace svgscene
