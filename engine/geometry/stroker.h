// The fill outline of a stroke: the region a pen of the given width covers along every contour,
// with caps on open ends and joins at corners, as a path to be filled with the nonzero rule.
// Curves are flattened (within the tolerance, also bounding the error of their offset), round
// caps and joins come out as cubic arcs. The outline is not simplified: its pieces overlap, and
// it is exact under the nonzero rule because every piece winds the same way.
#pragma once

#include <string_view>

#include "geometry/float_path.h"
#include "geometry/kernel_result.h"

namespace svgscene {

enum class StrokeCap { butt, round, square };
enum class StrokeJoin { miter, round, bevel };

struct StrokeParams {
  double width = 1;
  StrokeCap cap = StrokeCap::butt;
  StrokeJoin join = StrokeJoin::miter;
  double miter_limit = 4;  // ratio of miter length to width; at or below 1 every miter is bevelled
  double tolerance = 0;    // 0 or less: chosen from the width
};

// bad_argument for a width that is not positive and finite; non_finite for such a path;
// too_large past kMaxOutputPoints.
KernelResult stroke_to_fill(const FloatPath& path, const StrokeParams& params);

// Reads "round" / "square" (else butt) and "round" / "bevel" (else miter).
StrokeCap stroke_cap_from_text(std::string_view text);
StrokeJoin stroke_join_from_text(std::string_view text);

}  // namespace svgscene
