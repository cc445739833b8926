// Clip paths and masks (applyClip, beginMask and endMask are declared with the node walk in
// render_context.h), and the clip reach the bounds computation asks for.
#pragma once

#include "render/render_context.h"

namespace svgscene {

// True, with `out` the reach of the node's clip path in its local coordinates, when the node's
// `clip-path` names a user-space `clipPath` that reaches something; false means no bounded clip
// is known.
bool clipRegionLocal(Ctx& ctx, const Node& node, Rect& out);

// translate(x0, y0) · scale(w, h) of a box, a side of 0 or less counting as 1.
Mat3 bounding_box_matrix(const Rect& box);

}  // namespace svgscene
