// The shaper: a rough hand-drawn stroke read as a line, a rectangle or square, an ellipse or
// circle, or a convex polygon of three to six corners (regularised when nearly regular); and the
// scribble test (a stroke that zigzags back and forth). Pure computation on point lists.
// Lengths are multiples of `unit`, the document length of one screen point.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/geometry.h"

namespace svgscene {

enum class ShaperKind : std::int32_t { none = 0, line = 1, rect = 2, ellipse = 3, polygon = 4 };

struct ShaperShape {
  ShaperKind kind = ShaperKind::none;
  double center_x = 0;
  double center_y = 0;
  double radius_x = 0;  // half width of a rectangle, radius of an ellipse (before rotation)
  double radius_y = 0;
  double rotation_deg = 0;
  bool uniform = false;  // square or circle
  std::vector<Point> points;
  bool regular = false;
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double error = 0;
};

struct ShaperEllipse {
  double center_x = 0;
  double center_y = 0;
  double radius_u = 0;  // along the axis
  double radius_v = 0;  // across it
  double angle = 0;     // radians
  bool valid = false;
};

ShaperShape shaper_recognize(const std::vector<Point>& stroke, double unit);
bool shaper_is_scribble(const std::vector<Point>& stroke, double unit);
// Points every `spacing` along the stroke; segments whose length is not finite add nothing.
std::vector<Point> shaper_densify(const std::vector<Point>& stroke, double spacing);

// The steps, exposed for tests.
std::vector<Point> shaper_clean_points(const std::vector<Point>& stroke, double min_gap);
double shoelace_sum(const std::vector<Point>& closed);
std::vector<Point> shaper_resample(const std::vector<Point>& pts, int count);
std::vector<Point> shaper_resample_closed(const std::vector<Point>& closed);
std::vector<double> shaper_turn_angles(const std::vector<Point>& pts, bool closed);
std::vector<int> shaper_corners(const std::vector<double>& angles, bool closed,
                                double threshold_deg);
ShaperEllipse shaper_fit_ellipse(const std::vector<Point>& pts);
std::vector<Point> shaper_ellipse_outline(const ShaperEllipse& e);
std::vector<Point> shaper_polygon_vertices(const std::vector<Point>& loop,
                                           const std::vector<int>& corners, double diagonal);
bool shaper_is_convex(const std::vector<Point>& poly);
double shaper_polygon_error(const std::vector<Point>& loop, const std::vector<Point>& poly);
ShaperShape shaper_fit_rect(const std::vector<Point>& quad, const std::vector<Point>& loop);
bool shaper_regularize(std::vector<Point>& poly);
ShaperShape shaper_ellipse_result(const ShaperEllipse& e, double error);

}  // namespace svgscene
