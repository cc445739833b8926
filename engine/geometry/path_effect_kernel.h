// Path effects on the kernel's paths: roughening (discrete), rounded corners, trimming, hatching
// (2-D line lattice), stamping along a path (1-D path) and dashing. Each factory answers null for
// arguments with which the effect cannot be made; an effect's filter never throws, and answers
// too_large instead of producing more than kMaxOutputPoints points.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/float_path.h"
#include "geometry/kernel_result.h"

namespace svgscene {

class PathEffect {
 public:
  virtual ~PathEffect() = default;
  // The effect over `src` as a fill (not a stroke). An empty path with no error means the
  // effect kept nothing.
  virtual KernelResult filter(const FloatPath& src) const = 0;
};

using PathEffectRef = std::shared_ptr<const PathEffect>;

// Cuts every contour into pieces of about `segment_length` and moves their ends sideways at
// random by up to `deviation`; the same seed gives the same result.
PathEffectRef make_discrete_effect(double segment_length, double deviation, std::uint32_t seed);

// Replaces the corners between straight lines by quadratic arcs of the radius.
PathEffectRef make_corner_effect(double radius);

enum class TrimMode { normal, inverted };
// Keeps the part between the fractions start and stop of the whole path's length (normal), or
// the parts before start and after stop (inverted). Null when nothing could change in normal mode.
PathEffectRef make_trim_effect(double start, double stop, TrimMode mode);

// Fills the inside of the path with lines along the x axis of the lattice, one per lattice row;
// the lattice matrix maps lattice cells to user space.
PathEffectRef make_line2d_effect(double width, const Affine& lattice);

enum class Path1DStyle { translate, rotate, morph };
// Places copies of the stamp along every contour, `advance` apart, starting at `phase`.
PathEffectRef make_path1d_effect(const FloatPath& stamp, double advance, double phase,
                                 Path1DStyle style);

// Dashes every contour with the on/off intervals (an even count, none negative, a positive sum),
// starting `phase` into the pattern.
PathEffectRef make_dash_effect(std::vector<double> intervals, double phase);

}  // namespace svgscene
