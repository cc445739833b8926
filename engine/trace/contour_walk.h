// The pixel-edge walk shared by both tracing engines: 4-connected regions of a byte mask and
// the closed boundary polygons around them, outer boundaries clockwise on screen, holes the
// other way. Linear in the pixel count, with explicit stacks only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "trace/fit.h"

namespace svgtrace {

// Numbers the 4-connected regions of the non-zero mask pixels 0, 1, 2, ... in the order their
// first pixel is met in row-major order; `region` gets one id per pixel (max of Id: none) and
// `counts` one pixel count per region.
template <class Id>
void label_regions(const std::uint8_t* mask, std::size_t width, std::size_t height,
                   std::vector<Id>& region, std::vector<std::uint64_t>& counts) {
  constexpr Id kNone = std::numeric_limits<Id>::max();
  const std::size_t n = width * height;
  region.assign(n, kNone);
  counts.clear();
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (!mask[start] || region[start] != kNone) continue;
    const Id id = static_cast<Id>(counts.size());
    std::uint64_t count = 0;
    region[start] = id;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      ++count;
      const std::size_t x = p % width, y = p / width;
      auto claim = [&](std::size_t q) {
        if (mask[q] && region[q] == kNone) {
          region[q] = id;
          stack.push_back(q);
        }
      };
      if (x > 0) claim(p - 1);
      if (x + 1 < width) claim(p + 1);
      if (y > 0) claim(p - width);
      if (y + 1 < height) claim(p + width);
    }
    counts.push_back(count);
  }
}

// Calls fn(points, doubled_area, start_pixel) for every boundary contour, in row-major order
// of the start corners; the start corner is the top-left corner of start_pixel.
template <class Fn>
void walk_contours(const std::uint8_t* mask, std::size_t width, std::size_t height, Fn&& fn) {
  const std::size_t cw = width + 1, ch = height + 1;
  std::vector<std::uint8_t> edges(cw * ch, 0);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t p = y * width + x;
      if (!mask[p]) continue;
      if (y == 0 || !mask[p - width]) edges[y * cw + x] |= 1;
      if (x + 1 == width || !mask[p + 1]) edges[y * cw + x + 1] |= 2;
      if (y + 1 == height || !mask[p + width]) edges[(y + 1) * cw + x + 1] |= 4;
      if (x == 0 || !mask[p - 1]) edges[(y + 1) * cw + x] |= 8;
    }
  }
  auto right_of = [](unsigned d) -> unsigned { return d == 8 ? 1 : d << 1; };
  auto left_of = [](unsigned d) -> unsigned { return d == 1 ? 8 : d >> 1; };
  std::vector<IntPoint> points;
  for (std::size_t sy = 0; sy < ch; ++sy) {
    for (std::size_t sx = 0; sx < cw; ++sx) {
      const std::size_t start = sy * cw + sx;
      while (edges[start] & 1) {
        points.clear();
        edges[start] &= ~1u;
        points.push_back({static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)});
        std::int64_t x = static_cast<std::int64_t>(sx), y = static_cast<std::int64_t>(sy);
        std::int64_t area = 0;
        unsigned dir = 1;
        auto step = [&](unsigned d) {
          std::int64_t nx = x + (d == 1) - (d == 4), ny = y + (d == 2) - (d == 8);
          area += x * ny - nx * y;
          x = nx, y = ny;
        };
        step(1);
        for (;;) {
          const std::size_t corner = static_cast<std::size_t>(y) * cw + static_cast<std::size_t>(x);
          const bool at_start = corner == start;
          unsigned set = edges[corner] | (at_start ? 1u : 0u);
          unsigned chosen = 0;
          if (set == 0) break;
          if (std::popcount(set) == 1) {
            if (at_start) break;
            chosen = set;
          } else {
            for (unsigned d : {right_of(dir), dir, left_of(dir)})
              if (set & d) {
                chosen = d;
                break;
              }
            if (chosen == 0 || (at_start && chosen == 1)) break;
            if (!(edges[corner] & chosen)) break;
          }
          edges[corner] &= static_cast<std::uint8_t>(~chosen);
          if (chosen != dir)
            points.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
          dir = chosen;
          step(chosen);
        }
        fn(points, area, sy * width + sx);
      }
    }
  }
}

}  // namespace svgtrace
