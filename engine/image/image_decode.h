// Decoding of encoded pictures (PNG, JPEG, WebP, GIF, BMP) into premultiplied ARGB32 cairo image
// surfaces, and the Mitchell cubic downscale used when a picture is drawn well below its size.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace svgscene {

using SharedImage = std::shared_ptr<cairo_surface_t>;

// Pictures larger than this (in pixels) are refused before any pixel memory is taken: a small
// file can claim an enormous canvas.
inline constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;
inline constexpr int kMaxImageSide = 32768;

enum class ImageFormat { unknown, png, jpeg, webp, gif, bmp };

// The format named by the leading bytes; the file name plays no part.
ImageFormat sniff_image_format(const unsigned char* data, std::size_t size);

// The first frame of the picture, premultiplied; null for unrecognised, damaged or oversized
// data (`max_pixels` caps width × height).
SharedImage decode_image(const unsigned char* data, std::size_t size,
                         std::uint64_t max_pixels = kMaxImagePixels);

// A copy of an ARGB32 image resampled to width × height with the Mitchell–Netravali cubic
// (B = C = 1/3); null when either size is below 1 or the source is not an ARGB32 image.
SharedImage resample_mitchell(cairo_surface_t* src, int width, int height);

}  // namespace svgscene
