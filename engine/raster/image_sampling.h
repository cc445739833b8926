// Reading the pixels of placed images: decoding an image element's reference into straight RGBA,
// a small process-wide cache of the last bitmaps, the placement of bitmap pixels in document
// space, and pixel and region queries (the mosaic's sampler and the script host's raster queries).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "image/image_decode.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

// Immutable once decoded; shared freely between threads.
using ImageBitmap = std::shared_ptr<const StraightImage>;

struct ImageSample {
  bool ok = false;
  std::int32_t r = 0;
  std::int32_t g = 0;
  std::int32_t b = 0;
  double alpha = 0;
  std::uint64_t count = 0;  // pixels sampled
};

struct ImagePlacement {
  bool ok = false;
  Mat3 forward;  // bitmap pixels to document space
  Mat3 inverse;  // document space to bitmap pixels
};

struct ImagePixelSize {
  bool ok = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A reference (base64 "data:" URL or file) decoded into a new bitmap, or null. Relative paths are
// joined to `base_directory`, or to "." when it is empty. Files are read only when regular and
// within the size cap; pictures over the pixel caps give null.
ImageBitmap decode_image_href(std::string_view href, std::string_view base_directory);

// The element's bitmap through the process-wide cache (keyed by nid and href; failures are
// remembered too), or null. A node without a nid is decoded without touching the cache.
ImageBitmap image_bitmap(const Node& node, std::string_view base_directory);

// Empties the cache.
void clear_image_bitmaps();

ImagePixelSize image_pixel_size(const Node& node, std::string_view base_directory);

ImageSample bitmap_pixel_at(const StraightImage& bitmap, std::int64_t x, std::int64_t y);
ImageSample image_pixel_at(const Node& node, std::int64_t x, std::int64_t y,
                           std::string_view base_directory);

// The bitmap's pixel grid in the element's own user space: x, y, width, height and
// preserveAspectRatio. Not ok when a size is not positive.
struct LocalPlacement {
  bool ok = false;
  Mat3 matrix;
};
LocalPlacement image_local_placement(const Node& node, std::int32_t bitmap_width,
                                     std::int32_t bitmap_height);

// The local placement under the element's absolute transform (from `root`), and its inverse.
ImagePlacement image_placement(const Node& root, const Node& node, std::string_view base_directory);

// The alpha-weighted average of the pixels whose centres lie inside `region` (document space),
// about `samples` per axis (below 1: 32). A region thinner than one sampling step yields the
// pixel under its centre.
ImageSample image_average_in_region(const Node& root, const Node& node, const PathData& region,
                                    bool even_odd, std::int32_t samples,
                                    std::string_view base_directory);

}  // namespace svgscene
