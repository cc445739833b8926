// Colour quantisation: an RGBA bitmap becomes per-pixel palette labels over a palette of black
// and white, grey levels or colours; small same-label specks fold into their neighbours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trace/records.h"

namespace svgtrace {

// Pixels are straight RGBA bytes, width * height of them; A >= 128 is opaque.
QuantizedImage quantize_black_white(const std::uint8_t* rgba, std::size_t width, std::size_t height,
                                    std::uint8_t threshold);
QuantizedImage quantize_gray(const std::uint8_t* rgba, std::size_t width, std::size_t height,
                             std::uint32_t colors);
QuantizedImage quantize_color(const std::uint8_t* rgba, std::size_t width, std::size_t height,
                              std::uint32_t colors);
// Drops unused palette entries and merges equal colours, keeping first-seen order.
QuantizedImage compact_palette(std::vector<std::uint16_t> labels, const std::vector<Rgb>& palette);
// Regions of fewer than `noise` pixels take the label they border most.
void merge_speckles(QuantizedImage& image, std::size_t width, std::size_t height,
                    std::uint32_t noise);

// (299 R + 587 G + 114 B + 500) / 1000.
inline std::uint32_t luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (299u * r + 587u * g + 114u * b + 500u) / 1000u;
}

}  // namespace svgtrace
