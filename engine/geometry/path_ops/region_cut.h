// The shape builder's removal of a region from open (stroked) paths: the eraser's open-path cut
// with an inside test that spares points within a margin of the region's outline, so that a
// stroke running along the region's border survives.
#pragma once

#include <vector>

#include "geometry/path_ops/eraser.h"
#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene {

// Status 0 untouched, 1 the pieces replace the target, 2 nothing remains.
CutResult cut_open_by_region(const PathData& target, const PathData& region, double margin);

// Inside the polylines (nonzero, all together) and farther than `margin` from every edge.
bool inside_beyond_margin(const Rect& box, double margin, const std::vector<Polyline>& polylines,
                          const Point& p);

}  // namespace svgscene
