// Helpers of the renderer's tests: images, pixels and tolerant image comparison.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "canvas/cairo_owner.h"

namespace svgscene::testing_util {

// Premultiplied ARGB of one pixel.
inline std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
}

inline int channel(std::uint32_t p, int k) { return (p >> (24 - 8 * k)) & 0xFF; }  // 0 alpha

inline bool near_pixel(std::uint32_t a, std::uint32_t b, int tol) {
  for (int k = 0; k < 4; ++k)
    if (std::abs(channel(a, k) - channel(b, k)) > tol) return false;
  return true;
}

struct ImageDiff {
  double mean = 0;          // mean absolute channel difference, 0..255
  double bad_fraction = 0;  // share of pixels with a channel off by more than `tol`
  bool same_size = false;
};

// Anti-aliasing differs between rasterisers: compare by mean difference and by the share of
// pixels that differ clearly, never byte for byte.
inline ImageDiff compare_images(cairo_surface_t* a, cairo_surface_t* b, int tol = 48) {
  ImageDiff d;
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return d;
  d.same_size = true;
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  double sum = 0;
  long bad = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t pa = pixel(a, x, y), pb = pixel(b, x, y);
      bool off = false;
      for (int k = 0; k < 4; ++k) {
        const int diff = std::abs(channel(pa, k) - channel(pb, k));
        sum += diff;
        if (diff > tol) off = true;
      }
      if (off) ++bad;
    }
  }
  const double n = static_cast<double>(w) * h;
  d.mean = n > 0 ? sum / (n * 4) : 0;
  d.bad_fraction = n > 0 ? bad / n : 0;
  return d;
}

}  // namespace svgscene::testing_util
