#include "geometry/freehand/spray_track.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace svgscene {

double spray_uniform(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

std::vector<SprayDot> spray_track_dots(const std::vector<Point>& track, double diameter,
                                       const SprayParams& params, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  const SprayRandom random = [&engine]() { return spray_uniform(engine()); };
  SprayKeys keys;
  std::vector<SprayDot> dots;
  for (const Point& p : track) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    spray_add_chunk_ex(p.x, p.y, diameter, params, random, keys, dots);
  }
  std::erase_if(dots, [](const SprayDot& d) {
    return !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.radius) ||
           !std::isfinite(d.rotation) || !std::isfinite(d.opacity);
  });
  return dots;
}

}  // namespace svgscene
