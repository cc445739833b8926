// Decoding of encoded pictures (PNG, JPEG, WebP, GIF, BMP) into premultiplied ARGB32 cairo image
// surfaces, and the Mitchell cubic downscale used when a picture is drawn well below its size.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace svgscene {

using SharedImage = std::shared_ptr<cairo_surface_t>;

// Pictures larger than this (in pixels) are refused before any pixel memory is taken: a small
// file can claim an enormous canvas.
inline constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;
inline constexpr int kMaxImageSide = 32768;

enum class ImageFormat { unknown, png, jpeg, webp, gif, bmp };

// The format named by the leading bytes; the file name plays no part.
ImageFormat sniff_image_format(const unsigned char* data, std::size_t size);

// Why a decode gave no picture. `too_large` is also the answer when pixel memory could not be had.
enum class ImageDecodeStatus { ok, empty, unrecognised, damaged, zero_size, too_large };

// The first frame of the picture, premultiplied; null for unrecognised, damaged or oversized
// data (`max_pixels` caps width × height). `status`, when given, says which failure happened.
SharedImage decode_image(const unsigned char* data, std::size_t size,
                         std::uint64_t max_pixels = kMaxImagePixels,
                         ImageDecodeStatus* status = nullptr);

// A picture as straight (not premultiplied) 8-bit R, G, B, A, rows from the top.
struct StraightImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // width × height × 4
};

// An ARGB32 surface un-premultiplied into R, G, B, A rows: colour c under alpha a becomes
// c × 255 / a rounded half up and capped at 255; a fully transparent pixel becomes four zeros.
// False (and `out` empty) for a surface of another kind or when the memory cannot be had.
bool unpremultiply_to_rgba(cairo_surface_t* src, std::vector<unsigned char>& out);

// The first frame of the picture as straight RGBA (PNG read straight, without passing through
// premultiplied form); `out` stays empty unless the answer is ok.
ImageDecodeStatus decode_image_rgba(const unsigned char* data, std::size_t size, StraightImage& out,
                                    std::uint64_t max_pixels = kMaxImagePixels);

// A copy of an ARGB32 image resampled to width × height with the Mitchell–Netravali cubic
// (B = C = 1/3); null when either size is below 1 or the source is not an ARGB32 image.
SharedImage resample_mitchell(cairo_surface_t* src, int width, int height);

}  // namespace svgscene
