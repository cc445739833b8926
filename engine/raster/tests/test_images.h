// Small pictures made by the tests: straight RGBA pixels written as PNG through cairo.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/base64.h"

namespace rastertest {

struct Rgba {
  std::uint8_t r, g, b, a;
};

inline cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// PNG bytes of a width × height picture; `at(x, y)` gives each pixel.
template <class F>
std::string png_bytes(int width, int height, F at) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgba c = at(x, y);
      unsigned char* p = data + y * stride + x * 4;
      auto pm = [&](unsigned v) { return static_cast<unsigned char>((v * c.a + 127) / 255); };
      p[0] = pm(c.b);
      p[1] = pm(c.g);
      p[2] = pm(c.r);
      p[3] = c.a;
    }
  cairo_surface_mark_dirty(s);
  std::string out;
  cairo_surface_write_to_png_stream(s, append_png, &out);
  cairo_surface_destroy(s);
  return out;
}

inline std::string data_url(const std::string& png) {
  return "data:image/png;base64," + svgscene::base64_encode(png);
}

inline std::string solid_png(int width, int height, Rgba c) {
  return png_bytes(width, height, [c](int, int) { return c; });
}

}  // namespace rastertest
