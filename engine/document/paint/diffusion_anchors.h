// Diffusion-curve paint on an element: colours pinned to the anchor points of its own outline.
// The anchor numbering, the text of the editor attribute that lists the colours, and the move of
// those colours to new anchor numbers after an outline edit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

inline constexpr const char* kDiffuseFillAttr = "data-fnwa-diffuse";
inline constexpr const char* kDiffuseStrokeAttr = "data-fnwa-diffuse-stroke";

struct DiffusionAnchor {
  std::int32_t index = 0;
  std::string color = "#808080";  // "#rrggbb", lower case, in every value made here
  double opacity = 1;             // 0..1
};

// The editor attribute holding the paint of a target: the stroke's for 1, the fill's otherwise.
const char* diffusion_attr_name(int target);

// "#rgb" or "#rrggbb" (either case, white space around allowed) into channels on 0..1; anything
// else is refused.
bool parse_hex_rgb(const std::string& text, double& r, double& g, double& b);
// "#rrggbb" in lower case from channels on 0..255, each rounded half up and limited to 0..255.
std::string hex_from_rgb(double r, double g, double b);

// The valid entries "index:colour[:opacity]" of a value, one per index (the last wins),
// ascending. Bad entries are skipped; never fails.
std::vector<DiffusionAnchor> diffusion_parse(const std::string& value);
// The canonical text of the anchors: ascending, duplicates resolved to the last, invalid ones
// dropped, opacity written only below 1 (three decimals). "" for nothing valid.
std::string diffusion_serialize(std::vector<DiffusionAnchor> anchors);

// The outline the anchors sit on: the sharp-corner outline (live-corner source or unrounded
// rectangle) unless the element's corner source is stale, then its plain geometry.
PathData diffusion_outline(const Node& element);
// The anchor points of the element's outline in anchor order; empty for non-elements and
// elements without an outline.
std::vector<Point> diffusion_anchor_points(const Node& element);
// The value re-numbered onto the new anchor points, each colour moving to the new point nearest
// its old one; "" when nothing can be carried over.
std::string diffusion_reanchor(const std::string& value, const std::vector<Point>& old_points,
                               const std::vector<Point>& new_points);

}  // namespace svgscene
