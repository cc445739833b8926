// Art brush geometry: one piece of art stretched along each subpath and bent to follow it; and
// the bending machinery the pattern brush shares (orientation, the map from art x to arc length,
// bending an art tree onto a track).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "geometry/brushes/stroke_geometry.h"
#include "geometry/brushes/tracks.h"
#include "scene/geometry.h"

namespace svgscene::brushlib {

// Piecewise-linear map from art x (from the art's left edge) to arc length, linear on the three
// intervals between the break points and continued past the ends.
struct AlongMap {
  double art_x[4] = {0, 0, 0, 0};
  double arc_s[4] = {0, 0, 0, 0};

  // The art of width w lands on [a, b].
  static AlongMap stretch(double w, double a, double b);
  double operator()(double x) const;
};

using WidthFunction = std::function<double(double)>;

// Turns and mirrors the art into the brush's orientation (direction 0..3, others as 0); true when
// the result has a usable width. `bounds` receives its bounds.
bool orient_art(const ArtNode& source, int direction, bool flip_along, bool flip_across,
                ArtNode& out, Rect& bounds);
// Bends the art onto the track; true when `out` holds geometry. With a budget, the bent points
// count against it and nothing is produced once it is exceeded.
bool bend(const Track& track, const ArtNode& source, const Rect& bounds, const AlongMap& map,
          double across, ArtNode& out, const WidthFunction* width = nullptr,
          PointBudget* budget = nullptr);
using PointMap = std::function<Point(const Point&)>;
bool warp_node(const ArtNode& source, const PointMap& map, ArtNode& out, double tolerance,
               double step, double width_factor, PointBudget* budget = nullptr);
// The bent nodes of an art brush stroke at stroke scale k.
std::vector<ArtNode> art_brush(const ArtBrush& brush, const Along& along, double k,
                               const std::string& name, PointBudget* budget = nullptr);

}  // namespace svgscene::brushlib
