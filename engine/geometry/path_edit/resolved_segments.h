// Path segments with every control point written out, for measuring, sampling and splitting.
#pragma once

#include <vector>

#include "geometry/path_edit/path_cmd.h"

namespace svgscene {

// One per command of the editing form, at the same index. S becomes C and T becomes Q with
// their reflected controls; a Z ends at its subpath's start.
struct ResolvedSegment {
  char kind = 'M';  // M, L, C, Q, A or Z
  Point end;
  Point c1;
  Point c2;
  double rx = 0;
  double ry = 0;
  double rotation = 0;  // degrees, as written
  int large_arc = 0;
  int sweep = 0;
};

// The centre form of an arc segment; `valid` clear means the other fields mean nothing.
struct ArcCenter {
  Point center;
  Point radii;  // corrected for radii too small to reach the end point
  double phi = 0;
  double phi_degrees = 0;
  double theta1 = 0;
  double delta_theta = 0;
  int sweep = 0;
  bool valid = false;
  double cos_phi = 1;  // of `phi`, kept so that sampling an arc costs one sine and cosine a point
  double sin_phi = 0;
};

// False (and `out` untouched) when a drawing command comes before the first M or a letter is not
// a path command.
bool resolve_segments(const std::vector<PathCmd>& cmds, std::vector<ResolvedSegment>& out);

// Endpoint-to-centre conversion of an arc segment starting at `start`. Not valid for a zero
// radius, end points within 1e-9 of each other, no solution, or any result that is not finite.
ArcCenter arc_center(const ResolvedSegment& seg, const Point& start);

// The point at parameter t of one segment from `start`; `subpath_start` closes a Z, `arc` (valid)
// serves kind A. False for kinds without a segment.
bool segment_point_at(const ResolvedSegment& seg, double t, const Point& start,
                      const Point& subpath_start, const ArcCenter& arc, Point& out);

// The point of an arc's ellipse at angle `theta`.
Point arc_point(const ArcCenter& arc, double theta);

}  // namespace svgscene
