// Path effect primitives on path data (roughen, round corners, trim, hatch, pattern along a
// path) and the arc-length samplers that walk along a path. Each primitive checks its arguments,
// runs one kernel effect over the path and converts the result back; an empty result (no
// segments) means "no result, leave the artwork alone". Results hold only move, line, quadratic,
// cubic and close segments (arcs come back as quadratics, eight per conic piece).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "geometry/contour_measure.h"
#include "geometry/path_effect_kernel.h"
#include "scene/path_data.h"

namespace svgscene {

enum class StampStyle : int {
  translate = 0,  // moved to its place, keeping its orientation
  rotate = 1,     // moved and turned to the path's direction
  morph = 2,      // bent to follow the path
};

PathData path_roughen(const PathData& path, double segment_length, double deviation,
                      std::uint32_t seed);
PathData path_round_corners(const PathData& path, double radius);
// Start and stop are fractions of the whole path's length; complement keeps the parts outside.
PathData path_trim(const PathData& path, double start, double stop, bool complement);
// Lines at the angle (degrees), spacing apart, over the inside of the path.
PathData path_hatch(const PathData& path, double angle_degrees, double spacing, bool even_odd);
// Copies of the stamp (anchored at its own origin) every spacing along every contour.
PathData path_pattern_along(const PathData& path, const PathData& stamp, double spacing,
                            double phase, StampStyle style, bool even_odd);
// Total length of all contours; 0 for an empty path or a non-finite sum.
double path_arc_length(const PathData& path);

// Runs an effect (may be null) over a path; its output as path data, or empty.
PathData apply_path_effect(const PathEffectRef& effect, const FloatPath& source);

class ArcSampler {
 public:
  virtual ~ArcSampler() = default;
  virtual double length() const = 0;
  virtual Point pointAt(double distance) const = 0;
};

// Measures a path contour by contour; contours without positive finite length take no arc
// length, so the gap between contours never counts.
class ContourSampler final : public ArcSampler {
 public:
  explicit ContourSampler(const PathData& path);
  explicit ContourSampler(std::string_view d);
  double length() const override { return total_; }
  Point pointAt(double distance) const override;
  bool tangentAt(double distance, double& tx, double& ty) const;

  struct Entry {
    std::shared_ptr<const ContourMeasure> measure;
    double start;  // arc length at which the contour starts
  };

 private:
  const Entry* locate(double distance, double& local) const;
  std::unique_ptr<std::vector<Entry>> contours_;
  double total_ = 0;
};

// Fills `entries` with the measured contours of the path (resolution scale 64) and returns the
// total length; 0 and no entries for an empty path or a non-finite total.
double measure_contours(const PathData& path, std::vector<ContourSampler::Entry>& entries);

// The sampler for path data text: a ContourSampler when the path holds a curve or an arc (null
// when it measures nothing), else a PolylineSampler over the flattened points with exact repeats
// left out (null with fewer than two), which joins the contours: the jump from one contour's end
// to the next one's start counts as arc length there. Null for empty or segment-less text.
std::unique_ptr<ArcSampler> make_arc_sampler(std::string_view d);

}  // namespace svgscene
