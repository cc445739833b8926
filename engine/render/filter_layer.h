// The filter layer: a node whose `filter` names a `filter` element is drawn offscreen, the chain
// runs over those pixels, and the result is drawn back (applyFilter, declared with the node walk
// in render_context.h). Also the conservative filter region for the bounds computation.
#pragma once

#include "render/filter_layer_readers.h"
#include "render/render_context.h"

namespace svgscene {

// x, y, width and height (defaults applied) to a region: percentages of the viewport in user
// space, fractions of the box in bounding-box units. Rounded to float.
Rect regionFromUnits(const LengthValue& x, const LengthValue& y, const LengthValue& width,
                     const LengthValue& height, bool bbox_units, const Rect& box,
                     double viewport_width, double viewport_height);

// 0: the filter does not affect the bounds; 1: `out` holds the filter region in the node's local
// coordinates (possibly empty); 2: unbounded.
int filterRegionLocal(Ctx& ctx, const Node& node, Rect& out);

}  // namespace svgscene
