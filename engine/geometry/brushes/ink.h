// Ink brush geometry: a nib whose size follows pressure, chance or a fixed value, thinning over
// tapers at the ends of an open stroke and optionally split into parallel ribbons. Unlike the
// nib sweep, offset segments meet with real corners: inner sides are trimmed where the offsets
// cross, outer sides are rounded by the nib, so the outline has no loops at turns.
#pragma once

#include <vector>

#include "geometry/brushes/brush.h"
#include "geometry/brushes/tracks.h"
#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene::brushlib {

struct Ribbon {
  double offset = 0;   // centre across the stroke, in half-widths
  double width = 1;    // fraction of the stroke width
  double opacity = 1;  // of the ribbon's piece
};

struct InkDraws {
  double size_draw = 0;
  double roundness_draw = 0;
  double angle_draw = 0;
  std::vector<Ribbon> ribbons;  // one to five
};

struct InkTapers {
  double taper_in_length = 0;
  double taper_out_length = 0;
  double drawn_before = 0;  // arc length of the stroke before the tracks handed in
};

struct InkStation {
  Point centre;
  Point axis_u{1, 0};
  Point axis_v{0, 1};
  double radius_u = 0;
  double radius_v = 0;
  bool chisel = false;
};

struct InkJoin {
  double turn = 0;
  int inner = -1;  // 0, 1, or -1 when the outline does not turn there
  bool trimmed = false;
  double t = 0;
  double u = 0;
  Point trim;
};

// The offset from the station's centre of its extreme point in direction d.
Point ink_support(const InkStation& station, const Point& d);
// The points of one side (0 or 1) of one ribbon's outline on one track; `joins` has one record per
// station and `ring` says the segments wrap round.
std::vector<Point> ink_side_outline(const std::vector<InkStation>& stations,
                                    const std::vector<InkJoin>& joins, bool ring, int side);
// Appends the outline of every track to the path of each ribbon (`paths` has one per ribbon).
// With a budget, stops once the outlines would pass it (the budget is then exceeded).
void ink_outline(const InkBrush& brush, const std::vector<Track>& tracks, const InkDraws& draws,
                 const InkTapers& tapers, std::vector<PathData>& paths, double w,
                 PointBudget* budget = nullptr);
// The per-stroke draws of an ink brush: dynamics from the "#dyn" generator, then the ribbons
// from the generator of the name, both seeded by `normal`.
InkDraws ink_draws(const InkBrush& brush, const PathData& normal, const std::string& name);
// The tapers of a whole stroke at width w.
InkTapers ink_tapers(const InkBrush& brush, double w);
// The flattening tolerance of an ink stroke at width w.
double ink_tolerance(const InkBrush& brush, double w);

}  // namespace svgscene::brushlib
