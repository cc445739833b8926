// Finding where on a path a point lies, and cutting the path there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/path_edit/resolved_segments.h"

namespace svgscene {

struct ScissorsHit {
  bool found = false;
  std::int32_t segment = 0;  // node index of the command whose segment holds the point
  double t = 0;
  double x = 0;
  double y = 0;
};

struct ScissorsSplit {
  bool ok = false;
  bool closed = false;  // the cut subpath was closed and has been opened at the cut
  std::string first;    // for the cut element
  std::string second;   // for a new element; empty when the cut makes no new piece
  bool ring_in_second = false;
};

// The nearest of 35 samples per segment (end points never sampled; an earlier sample wins a tie).
ScissorsHit scissors_nearest(std::string_view d, double x, double y);
// The same, with the parameter improved by a golden-section search around the sample.
ScissorsHit scissors_nearest_refined(std::string_view d, double x, double y);
// Cuts segment `segment` at t. Every number of the result is truncated toward zero to a multiple
// of 1/scale; a scale that is not finite or not above 0, or a t that is not finite, fails.
ScissorsSplit scissors_split(std::string_view d, std::int32_t segment, double t, double scale);

std::string write_cut_segment(const ResolvedSegment& seg, double scale);
std::string cut_number(double v, double scale);

}  // namespace svgscene
