// The generated steps of an object blend: a blend group holds its source objects and, between
// each adjacent pair, step paths whose outline, colours, opacities and stroke width lie evenly
// between the two sources. The steps are rebuilt whole inside the caller's transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// Returns a fresh XML id on each call.
using BlendIdMaker = std::function<std::string()>;

// The most steps between one pair of sources, and the most points a resampled contour gets.
inline constexpr int kBlendMaxSteps = 256;
inline constexpr int kBlendMaxContourPoints = 400;

struct BlendContour {
  std::vector<Point> points;  // at least two
  bool closed = false;
};

// One source of a blend, read in the group's user space.
struct BlendSource {
  std::uint64_t nid = 0;
  PathData path;  // its geometry under its own transform
  std::vector<BlendContour> contours;
  bool start_applied = false;  // a start anchor rotated or reversed a contour
  std::string fill;
  std::string stroke;
  std::string fill_rule;
  std::string linecap;
  std::string linejoin;
  double stroke_width = 1;
  double opacity = 1;
  double fill_opacity = 1;
  double stroke_opacity = 1;
};

// The property as the blend reads it: the first "style" declaration of it (plain scan), trimmed;
// else the attribute unchanged; else "#000000" for fill, "none" for stroke, "1" for the stroke
// width and the three opacities, "" for anything else.
std::string blend_style_value(const Node& node, std::string_view property);

// The source as read for blending; an empty record (nid kept) when `node` is null.
BlendSource read_blend_source(const Node* node, std::uint64_t nid);

// A stroke text that is neither empty nor "none".
bool stroke_is_painted(const BlendSource& source);

// Two plain colours mix channel by channel (written "#RRGGBB"); anything else is not mixed:
// `a` below t = 0.5, else `b`.
std::string lerp_paint(std::string_view a, std::string_view b, double t);

// n points spread evenly by arc length along the contour (a closed one returns to its start).
std::vector<Point> resample_polyline(const BlendContour& contour, int n);

// The step count of smooth spacing for one pair: by the largest colour or opacity difference,
// else by how far the boxes moved; 1..256.
int blend_smooth_steps(const BlendSource& a, const BlendSource& b);

// Removes the group's old steps and inserts new ones between every adjacent pair of sources;
// `setting` 0 is smooth spacing, anything else is clamped to 1..256. Returns the number of steps
// created. Works only through `tx` and never commits. Without an id maker nothing is touched and
// the answer is 0.
int blend_regenerate_steps(Scene& scene, Transaction& tx, std::uint64_t group_nid, int setting,
                           const BlendIdMaker& make_id);

}  // namespace svgscene
