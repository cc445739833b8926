// Stamp placement for art and pattern brushes: where the copies of a brush's artwork go along a
// spine, and how each is turned, sized and faded. Pure functions; the random source is a
// 32-bit xorshift seeded from the definition, so equal inputs give equal placements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/path_effects.h"  // ArcSampler

namespace svgscene {

enum class BrushSpace : std::int32_t { fixed = 0, count, fit, scale, fit_rand, scale_rand };
enum class BrushCycle : std::int32_t { all = 0, random, cycle };
enum class BrushRot : std::int32_t { off = 0, rotate, vibra };

struct BrushDef {
  std::string markup;                // SVG markup of the artwork
  double spacing = 0;                // 0 or less: from the artwork box
  double scale = 1;                  // 0 or less counts as 1
  bool follow = true;                // turn stamps to the spine's direction
  std::vector<std::string> markups;  // several artworks; a non-empty entry replaces markup
  BrushSpace space_type = BrushSpace::fixed;
  int count = 12;
  double adjust_fit = 0;  // percent added to the spacing before fitting
  BrushCycle cycle = BrushCycle::all;
  double fade_start = 1;
  double fade_end = 1;
  BrushRot rot_style = BrushRot::off;
  double rot_step = 0;
  double rot_jitter = 0;
  double rot_center_x = 50;  // percent of the box width from its left
  double rot_center_y = 50;  // percent of the box height up from its bottom
  double offset_jitter = 0;
  double scale_jitter = 0;
  double opacity_jitter = 0;
  double size_velocity = 0;
  double opacity_velocity = 0;
  double spacing_velocity = 0;
  std::uint32_t seed = 0;  // 0: 0x9E3779B9
};

struct BrushBBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// Drawing speed (0..1) at increasing fractions of the spine; usable with two or more positions
// and as many values.
struct BrushVelocity {
  std::vector<double> positions;
  std::vector<double> values;
  bool usable() const { return positions.size() >= 2 && values.size() == positions.size(); }
  double sample(double t) const;
};

struct BrushPlacement {
  std::string transform;
  double opacity = 1;
  int art = -1;  // index into the artworks; -1 for all of them
};

// No space type, not even "fixed" or "count", places more stamps than this.
inline constexpr std::size_t kMaxBrushStamps = 500000;

std::string brush_space_name(BrushSpace v);
std::string brush_cycle_name(BrushCycle v);
std::string brush_rot_name(BrushRot v);
BrushSpace brush_space_from_name(const std::string& name);
BrushCycle brush_cycle_from_name(const std::string& name);
BrushRot brush_rot_from_name(const std::string& name);  // also "step" and "vibrate"

// Every non-empty entry of markups; else markup when non-empty; else nothing.
std::vector<std::string> brush_artworks(const BrushDef& def);

// One placement per stamp in spine order; none for an unmeasurable spine or a 0 x 0 box. No
// space type gives more than `max_stamps` (the fitting ones stop at 100,001 by themselves).
std::vector<BrushPlacement> brush_stamp_placements(const ArcSampler& spine, const BrushBBox& box,
                                                   const BrushDef& def,
                                                   const BrushVelocity* velocity,
                                                   std::size_t max_stamps = kMaxBrushStamps);
std::vector<std::string> brush_stamp_transforms(const ArcSampler& spine, const BrushBBox& box,
                                                const BrushDef& def);

}  // namespace svgscene
