// Conversion of the scene's double-precision path data and matrices to the canvas's forms.
#pragma once

#include <cairo.h>

#include "canvas/canvas.h"
#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene {

// Every segment in order: quadratics become cubics, SVG endpoint arcs become cubic pieces
// (radii 0 a straight line), unknown kinds are skipped. Even-odd fill when `even_odd`.
CanvasPath to_canvas_path(const PathData& path, bool even_odd);
// (a, b, c, d, e, f) as cairo's (xx, yx, xy, yy, x0, y0).
cairo_matrix_t to_cairo_matrix(const Mat3& m);

}  // namespace svgscene
