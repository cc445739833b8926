// The engine side of the gradient tool: a new linear gradient from a drawn axis (for one element
// in its bounding-box units, or shared by several in user-space units) and new coordinates for the
// handles of an existing linear or radial gradient. One "Gradient Tool" undo step each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "document/paint/gradient_authoring.h"
#include "scene/scene.h"

namespace svgscene {

// Coordinate text: rounded to 5 decimals with halves going up, no exponent, no trailing zeros,
// "0" for zero (never "-0") and for NaN and infinities. Magnitudes beyond 9e13, which the
// rounding integer cannot hold, are written in the shortest round-trip form.
std::string gradAxisStr(double x);

// What an axis drag changes; an absent field leaves its attribute alone.
struct GradientAxisEdit {
  std::optional<double> x1, y1, x2, y2;
  std::optional<double> cx, cy, r, fx, fy;
  std::optional<std::string> units;  // gradientUnits, written as given
  bool drop_transform = false;       // removes gradientTransform
};

// True when committed; false (nothing changed) for a node that is no linear or radial gradient
// or an edit that writes nothing.
bool edit_gradient_axis(Scene& scene, std::uint64_t gradient_nid, const GradientAxisEdit& edit);

// A new objectBoundingBox linear gradient from (x1, y1) to (x2, y2), `color` (else "#808080") to
// white, painting the element. Errors: "bad element", "insertDef failed".
SetGradientResult create_gradient_axis(Scene& scene, std::uint64_t nid, PaintTarget target,
                                       const std::string& color, double x1, double y1, double x2,
                                       double y2, const std::string& id);

// The same in userSpaceOnUse units, shared by every listed element (groups get the paint
// themselves). Errors: "multi gradient needs >= 2 elements", "insertDef failed".
SetGradientResult create_gradient_axis_multi(Scene& scene, const std::vector<std::uint64_t>& nids,
                                             PaintTarget target, const std::string& color,
                                             double x1, double y1, double x2, double y2,
                                             const std::string& id);

}  // namespace svgscene
