// Node paint bounds: a conservative rectangle, in a node's own user space (before its own
// transform), that holds every pixel its drawing can touch, or "unbounded".
#pragma once

#include "render/render_bounds.h"

namespace svgscene {

// Top-level results (depth 0, non-zero id) are kept in the context's paint-bounds table.
BoundsResult node_paint_bounds(Ctx& ctx, const Node& node, const StrokeState& inherited, int depth);
StrokeState stroke_facts_of(const ComputedStyle& style);

}  // namespace svgscene
