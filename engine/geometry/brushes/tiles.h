// Pattern and scatter brush geometry: tiles bent along each run of a path between its corners,
// with corner, start and end tiles; and copies of one art placed rigidly along the path.
#pragma once

#include <string>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "geometry/brushes/stroke_geometry.h"
#include "geometry/brushes/tracks.h"

namespace svgscene::brushlib {

struct PatternTile {
  bool present = false;
  ArtNode node;
  Rect bounds;
};

struct TileRun {
  double start = 0;
  double end = 0;
  bool corner_at_start = false;
  bool corner_at_end = false;
};

// Orients a tile with the brush's flips; `out` is left as it was when the tile has no width.
void prepare_tile(const PatternBrush& brush, const ArtNode& tile, PatternTile& out);
// The finished tile nodes of a pattern stroke at stroke scale k: per track its corner tiles, then
// per run its start, end and side tiles. Empty once the budget is exceeded.
std::vector<ArtNode> pattern_brush(const PatternBrush& brush, const Along& along, double k,
                                   const std::string& name, PointBudget* budget = nullptr);
// The placed copies of a scatter stroke at stroke scale k, in track and arc order. Empty once the
// budget is exceeded.
std::vector<ArtNode> scatter_brush(const ScatterBrush& brush, const Along& along, double k,
                                   const std::string& name, PointBudget* budget = nullptr);
// The points an art tree holds (every segment's end point).
std::size_t art_point_count(const ArtNode& art);

}  // namespace svgscene::brushlib
