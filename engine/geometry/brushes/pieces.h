// What every consumer of brush pieces shares: painting them with the stroke's ink and the
// brush's colorization, their bounds, their SVG markup, and the brush preview document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene::brushlib {

// Three decimals, half away from zero, in the shortest round-trip text: how piece markup and
// expanded pieces write numbers.
std::string three_decimals(double v);
// The colorization of the brush's kind; none for calligraphic, bristle and ink brushes.
Colorization brush_colorization(const Brush& brush);
// Ink pieces take the ink colour; others are colorized when asked and the brush colorizes.
void paint_pieces(const Brush& brush, std::vector<Piece>& pieces, const RGB& ink, bool colorize);
// stroke_geometry, painted as paint_pieces paints.
std::vector<Piece> stroke_pieces(const Brush& brush, const PathData& path, double width,
                                 const RGB& ink, bool colorize,
                                 const std::vector<double>* pressures);
// Union of the pieces' path bounds, stroked pieces grown by half their stroke width.
Rect pieces_bounds(const std::vector<Piece>& pieces);
// One `path` element; an ink piece fills with `ink_paint` when it is not empty.
std::string piece_markup(const Piece& piece, std::string_view ink_paint);
// The S-shaped preview curve across a width by height box.
PathData preview_path(double width, double height);
// A standalone SVG document showing the brush along the preview curve, in black.
std::string preview_svg(const Brush& brush, double width, double height);

}  // namespace svgscene::brushlib
