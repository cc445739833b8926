// The outline (and stroke spine) of one element written as absolute path data text in the
// element's own user space; the transform attribute is not applied. Empty text means the element
// has no outline of its own.
#pragma once

#include <string>

#include "scene/node.h"

namespace svgscene {

// path: its "d" as stored; rect, circle, ellipse, polyline, polygon: their outline; anything
// else (line included) empty.
std::string shape_to_path_d(const Node& node);
// The geometry a stroke runs along: a line's segment, otherwise shape_to_path_d; empty for
// non-elements.
std::string shape_to_spine_d(const Node& node);
// Rounded to three decimals, then written as the shortest round-trip text.
std::string format_js_number_3(double value);

}  // namespace svgscene
