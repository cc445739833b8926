// The scissors' document edit: one path or basic shape cut at a point on one of its segments,
// an open contour falling apart into two paths and a closed one opened, in one undo step.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/path_ops/convert.h"
#include "scene/scene.h"

namespace svgscene {

struct ScissorsCutResult {
  bool ok = false;
  std::vector<std::uint64_t> ids;  // the pieces, in selection order
  std::uint64_t second = 0;        // the new piece; 0 when the cut only opened a contour
};

// `segment`, `t` and `zoom` go to scissors_split unchanged. Nothing changes unless ok.
ScissorsCutResult scissors_cut(Scene& scene, std::uint64_t nid, std::int32_t segment, double t,
                               double zoom, const IdSource& next_id);

}  // namespace svgscene
