// Stroke geometry: a brushed path turned into the pieces drawn in place of its plain stroke.
// Calligraphic, bristle and ink brushes give filled outlines in the stroke's ink; art, pattern and
// scatter brushes give their art, bent along the path or placed on it. All chance comes from
// generators seeded by the path's shape and the brush name, so a path looks the same on every
// redraw and after a move.
#pragma once

#include <string>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "scene/path_data.h"

namespace svgscene::brushlib {

// What every kind's geometry walks along.
struct Along {
  PathData source;  // the path as given: pressure lists count its anchors
  PathData normal;  // cubic_path of it: seeds and pressure-free tracks
  const std::vector<double>* pressures = nullptr;
};

// The pieces of `path` stroked with `brush` at stroke width `width` (not above 0 counts as 1).
// A width or a brush setting that is not finite gives no pieces, and so does a stroke that would
// pass the path kernel's output cap (kMaxOutputPoints): the caller then draws the plain stroke.
std::vector<Piece> stroke_geometry(const Brush& brush, const PathData& path, double width,
                                   const std::vector<double>* pressures);
std::vector<Piece> calligraphic(const Calligraphic& settings, const Along& along, double width,
                                const std::string& brush_name);
std::vector<Piece> bristle(const Bristle& settings, const Along& along, double width,
                           const std::string& brush_name);
std::vector<Piece> art(const ArtBrush& settings, const Along& along, double k,
                       const std::string& brush_name);
std::vector<Piece> pattern(const PatternBrush& settings, const Along& along, double k,
                           const std::string& brush_name);
std::vector<Piece> scatter(const ScatterBrush& settings, const Along& along, double k,
                           const std::string& brush_name);
std::vector<Piece> ink(const InkBrush& settings, const Along& along, double width,
                       const std::string& brush_name);
// Appends a piece per filled or visibly stroked leaf, opacities multiplied down the tree.
void art_pieces(const ArtNode& art, std::vector<Piece>& out, double opacity);
// True when a parameter of the brush's own kind follows pen pressure.
bool brush_uses_pressure(const Brush& brush);

}  // namespace svgscene::brushlib
