// Encoders for the image tests and the cache benchmark: a picture as PNG, JPEG, WebP or BMP bytes.
#pragma once

#include <cairo.h>
#include <jpeglib.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "canvas/cairo_owner.h"

namespace svgscene::testing_util {

using Bytes = std::vector<unsigned char>;

// An opaque gradient picture with a red top-left pixel.
inline CairoSurface test_picture(int w, int h) {
  CairoSurface s = make_image_surface(w, h);
  unsigned char* d = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = reinterpret_cast<std::uint32_t*>(d + y * stride) + x;
      *p = 0xFF000000u | ((x * 255 / std::max(1, w - 1)) << 8) | (y * 255 / std::max(1, h - 1));
    }
  *reinterpret_cast<std::uint32_t*>(d) = 0xFFFF0000u;
  cairo_surface_mark_dirty(s.get());
  return s;
}

inline Bytes encode_png(cairo_surface_t* s) {
  Bytes out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int n) {
        auto* o = static_cast<Bytes*>(closure);
        o->insert(o->end(), data, data + n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

inline Bytes encode_jpeg(cairo_surface_t* s, int quality = 90) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = cairo_image_surface_get_width(s);
  c.image_height = cairo_image_surface_get_height(s);
  c.input_components = 4;
  c.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  const int stride = cairo_image_surface_get_stride(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = d + static_cast<std::size_t>(c.next_scanline) * stride;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buf, buf + size);
  std::free(buf);
  return out;
}

inline Bytes encode_webp(cairo_surface_t* s) {
  uint8_t* out = nullptr;
  const std::size_t n = WebPEncodeLosslessBGRA(
      cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
      cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s), &out);
  Bytes b(out, out + n);
  WebPFree(out);
  return b;
}

inline void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

// A 24-bit bottom-up BMP of the picture.
inline Bytes encode_bmp24(cairo_surface_t* s) {
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int row = (w * 3 + 3) / 4 * 4;
  Bytes b{'B', 'M'};
  put32(b, 54 + row * h);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(w));
  put32(b, static_cast<std::uint32_t>(h));
  put16(b, 1);
  put16(b, 24);
  for (int i = 0; i < 6; ++i) put32(b, 0);
  const unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = d + y * stride + 4 * x;
      b.insert(b.end(), {p[0], p[1], p[2]});
    }
    for (int k = w * 3; k < row; ++k) b.push_back(0);
  }
  return b;
}

inline std::string to_base64(const Bytes& b) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < b.size(); i += 3) {
    const std::uint32_t v = b[i] << 16 | b[i + 1] << 8 | b[i + 2];
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += a[(v >> 6) & 63];
    out += a[v & 63];
  }
  if (i + 1 == b.size()) {
    const std::uint32_t v = b[i] << 16;
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == b.size()) {
    const std::uint32_t v = b[i] << 16 | b[i + 1] << 8;
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += a[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

inline bool write_file(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

}  // namespace svgscene::testing_util
