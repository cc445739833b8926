// The editor's three image effects (duotone, grain, halftone) as per-pixel operations over a
// premultiplied filter image. Each reads the pixel's colour c: a transparent pixel stays
// transparent; otherwise the unpremultiplied colour u = c.rgb / c.a drives the effect and the
// pixel keeps (or, for halftone, scales) its alpha. Positions are user-space coordinates of pixel
// centres, so grain and halftone stay put when the view scrolls.
#pragma once

#include <cstdint>

#include "filter/filter_image.h"
#include "filter/row_pool.h"

namespace svgscene {

// The editor effect of a filter and its settings (stored on a `filter` element as
// "data-fnwa-sksl" and its parameter attributes).
struct SkslEffect {
  std::int32_t kind = 0;                  // 0 none, 1 duotone, 2 grain, 3 halftone
  std::uint32_t shadow = 0xFF000000u;     // duotone dark end
  std::uint32_t highlight = 0xFFFFFFFFu;  // duotone light end
  std::uint32_t ink = 0xFF000000u;        // halftone ink
  double amount = 0.35;                   // grain strength, in [0, 1]
  double seed = 0;                        // grain seed
  double cell = 6;                        // halftone cell size, at least 1
  double angle = 45;                      // halftone screen angle in degrees
  bool invalid = false;                   // the attribute named an effect that does not exist
};

// Colour arguments are non-premultiplied ARGB; their alphas are not used.
// Duotone: o = shadow + (highlight − shadow)·lum(u), lum weights (0.2126, 0.7152, 0.0722).
void apply_duotone(FilterImage& img, std::uint32_t shadow, std::uint32_t highlight,
                   const PixelRect& area, RowPool* pool);
// Grain: n = fract(sin((p + (seed, 1.7·seed)) · (12.9898, 78.233)) · 43758.5453);
// v = clamp(u + (n − 0.5)·amount, 0, 1).
void apply_grain(FilterImage& img, double amount, double seed, const FilterSpace& space,
                 int origin_x, int origin_y, const PixelRect& area, RowPool* pool);
// Halftone: dots of `ink` on a grid of `cell` user units turned by `angle_degrees`; the dot
// radius grows as the colour darkens.
void apply_halftone(FilterImage& img, double cell, double angle_degrees, std::uint32_t ink,
                    const FilterSpace& space, int origin_x, int origin_y, const PixelRect& area,
                    RowPool* pool);

// The grain noise at a user-space point, and the halftone coverage for a luminance at one, for
// tests and previews.
float grain_noise(float px, float py, float seed);
float halftone_coverage(float px, float py, float cell, float angle_degrees, float luminance);

}  // namespace svgscene
