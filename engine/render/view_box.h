// viewBox placement shared by nested viewports, markers and pattern tiles: the viewBox numbers,
// the preserveAspectRatio value and the matrix that maps the one onto a viewport.
#pragma once

#include <string_view>

#include "scene/geometry.h"

namespace svgscene {

// preserveAspectRatio: alignment fractions (0 Min, 0.5 Mid, 1 Max), none, slice.
struct AspectRatio {
  double ax = 0.5;
  double ay = 0.5;
  bool none = false;
  bool slice = false;
};
// Markers and patterns read the alignment case-sensitively ("xMidYMid").
AspectRatio parse_preserve_aspect_ratio(std::string_view text);

// The numbers of a viewBox: everything strtod reads, skipping anything else a character at a time.
// False unless there are four, with a width and a height above 0.
bool read_view_box(std::string_view text, double out[4]);

// Maps a viewBox onto a w × h viewport at the origin.
Mat3 view_box_matrix(const double vb[4], double w, double h, const AspectRatio& ar);

}  // namespace svgscene
