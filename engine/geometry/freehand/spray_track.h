// The dots of one spray stroke: a seeded 64-bit Mersenne Twister drives the spray's chunk around
// every track point, with one set of occupied cells for the whole stroke, so equal seeds,
// parameters and tracks give equal sprays.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/freehand/spray.h"
#include "scene/geometry.h"

namespace svgscene {

// A uniform double in [0, 1) from one 64-bit output: its top 53 bits times 2^-53, never 1.
double spray_uniform(std::uint64_t bits);

// Dots for the track in order. Track points that are not finite are skipped, and so are dots
// whose centre or size came out not finite.
std::vector<SprayDot> spray_track_dots(const std::vector<Point>& track, double diameter,
                                       const SprayParams& params, std::uint64_t seed);

}  // namespace svgscene
