// Brush and pressure strokes: their pieces as paths, kept per node and rebuilt only when the
// geometry, width, pressure samples or the brush's definition change.
#pragma once

#include "render/brush_sync.h"

namespace svgscene {

struct Ctx;

// The node's brush or pressure stroke pieces, or null when the node strokes normally (no brush
// found, pressure all full or switched off, no library state, node id 0, or no pieces). The
// entry stays owned by the cache.
const BrushStrokeEntry* brushStrokeGeometry(Ctx& ctx, const Node& node, const PathData& geometry,
                                            double width);

}  // namespace svgscene
