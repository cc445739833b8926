// The exact image of an SVG elliptical arc under an affine matrix.
#pragma once

#include "scene/geometry.h"

namespace svgscene {

struct ArcParams {
  double rx = 0;
  double ry = 0;
  double rotation = 0;  // degrees
  bool large_arc = false;
  bool sweep = false;
  Point end;
};

// The arc that draws the image under `m` of the arc `a` (from the image of its start point):
// radii and rotation are the axes of the mapped ellipse, the large-arc flag is kept, the sweep
// flag is turned when `m` mirrors (negative determinant), and the end point is mapped. Under a
// rotation with uniform scale the rotation simply grows by the matrix's angle. A singular matrix
// gives a zero radius, which SVG draws as a straight line. Non-finite input gives non-finite
// output; callers check.
ArcParams transform_arc(const ArcParams& a, const Mat3& m);

}  // namespace svgscene
