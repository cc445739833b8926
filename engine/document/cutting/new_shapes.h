// New shapes from numbers: the outlines of regular polygons and stars, the fit of an outline to
// a size at the page centre, and the insertion of one new element on top of a layer as one undo
// step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"

namespace svgscene {

// More vertices than this are refused: each is text in the document.
constexpr std::int64_t kMaxShapeVertices = 10000;

// "M x,y L x,y ... Z" without blanks, coordinates rounded to three decimals (half away from
// zero); n vertices on the circle, the first at angle `rot` (radians). Empty for fewer than 3 or
// more than kMaxShapeVertices vertices, or numbers that are not finite.
std::string polygon_path_d(double cx, double cy, double r, std::int64_t n, double rot);
// 2n vertices alternating between radii r1 and r2, the first on r1 at `rot`.
std::string star_path_d(double cx, double cy, double r1, double r2, std::int64_t n, double rot);

// The transform that scales a box so that its larger side is `size` (150 when not above 0;
// sides under 1 count as 1) and moves its centre to the page centre (200 for a page dimension
// not above 0).
Mat3 fit_and_centre(const Rect& box, double size, double page_width, double page_height);

// Inserts the element as the last child of `layer` in one step labelled `label`, selecting it
// when asked; the new nid, or 0 when the layer is missing.
std::uint64_t insert_new_shape(Scene& scene, std::uint64_t layer, Node element,
                               const std::string& label, bool select);

}  // namespace svgscene
