// The gradient that paints a node's fill or stroke, described as the gradient panel and the
// gradient tool think of it: kind, angle, spread, stops, centre, focus, radii, the span of a sweep
// and the two circles of a conical gradient. Sweep and conical gradients are linear and radial
// elements marked with "data-fnwa-gradient-type" and described by "data-fnwa-sweep" and
// "data-fnwa-conical".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "scene/scene.h"

namespace svgscene {

enum GradientKind : std::int32_t {
  kGradientLinear = 0,
  kGradientRadial = 1,
  kGradientSweep = 2,
  kGradientConical = 3,
};

// One stop as the panel edits it (the renderer's GradientStop is its resolved colour form).
struct GradientStopInfo {
  double offset = 0;   // not clamped when read
  std::string color;   // as written: "#ff0000", "red", ...
  double opacity = 1;  // a fraction
};

// Every double is finite.
struct GradientInfo {
  bool found = false;
  std::int32_t kind = kGradientLinear;
  std::vector<GradientStopInfo> stops;  // own stops, else those of the href chain
  std::string spread = "pad";
  double angle = 0;  // degrees, counter-clockwise on screen
  double cx = 0.5;
  double cy = 0.5;
  double r = 0.5;
  double fx = 0.5;
  double fy = 0.5;
  double sweep = 360;
  double startRadius = 0;
  double endRadius = 0.5;
  double focusOffset = 0;
};

// Never fails: a paint that names no linear or radial gradient gives the defaults, found false.
GradientInfo read_gradient(const Scene& scene, std::uint64_t nid, PaintTarget target);

// A leading number (SVG number grammar, leading white space allowed), then blanks and an optional
// "%" that divides it by 100; trailing text ignored. `fallback` for an empty or unreadable text or
// a value beyond the double range.
double parse_gradient_number(std::string_view text, double fallback);

// The numbers of a white-space or comma separated list, up to the first text that is no number.
std::vector<double> gradient_number_list(std::string_view text);

// The linear gradients of the document, then its radial gradients, each in pre-order: the order
// in which a paint reference is resolved (a linear gradient wins an id both kinds carry).
std::vector<const Node*> gradient_candidates(const Node& root);

// The first candidate whose id is `id`; null when there is none.
const Node* find_gradient(const std::vector<const Node*>& candidates, std::string_view id);

}  // namespace svgscene
