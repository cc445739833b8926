// A gradient described by the panel, the script runner or the gradient authoring turned into a
// complete linearGradient or radialGradient element with its stops, in one fixed attribute order
// and number format, so that equal descriptions give equal elements and an existing one is reused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/paint/gradient_read.h"
#include "scene/node.h"

namespace svgscene {

// The description of a gradient to write. (The renderer's GradientSpec is its resolved form of an
// element, hence the name.)
struct GradientDefSpec {
  std::int32_t kind = kGradientLinear;  // GradientKind; any other value is written as linear
  std::vector<GradientStopInfo> stops;
  bool userSpace = false;                // "userSpaceOnUse", else "objectBoundingBox"
  std::string spread;                    // spreadMethod; not written when empty
  std::string transform;                 // gradientTransform; not written when empty
  double angle = 0;                      // degrees: linear and sweep axis, conical focus direction
  std::optional<double> x1, y1, x2, y2;  // an explicit axis, used only when all four are given
  std::optional<double> cx, cy;          // 0.5
  std::optional<double> r;               // 0.5
  std::optional<double> fx, fy;          // cx, cy
  std::optional<double> sweep;           // 360
  std::optional<double> startRadius;     // 0
  std::optional<double> endRadius;       // 0.5
  std::optional<double> focusOffset;     // 0
};

// The element (nid 0, no id attribute). Numbers by fmt_num4; stops clamped to [0, 1] (NaN to 1),
// one stop doubled at offset 1, none replaced by two black stops, then stably sorted.
Node build_gradient_element(const GradientDefSpec& spec);

}  // namespace svgscene
