// Small RGBA bitmaps for the tracer's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tracetest {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  Bitmap(int w, int h, std::uint32_t fill = 0xFFFFFFFF)
      : width(w), height(h), rgba(std::size_t(w) * h * 4) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) set(x, y, fill);
  }
  // 0xRRGGBBAA
  void set(int x, int y, std::uint32_t c) {
    std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    p[0] = c >> 24, p[1] = (c >> 16) & 255, p[2] = (c >> 8) & 255, p[3] = c & 255;
  }
  void rect(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  // Rows of characters, one per pixel: '#' black, '.' white, ' ' transparent.
  static Bitmap from_rows(const std::vector<std::string>& rows) {
    Bitmap b(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        b.set(x, y, rows[y][x] == '#' ? 0x000000FF : rows[y][x] == '.' ? 0xFFFFFFFF : 0);
    return b;
  }
  const std::uint8_t* data() const { return rgba.data(); }
};

}  // namespace tracetest
