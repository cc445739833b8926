// Plays a recorded picture back into a new bitmap: premultiplied BGRA (cairo's ARGB32 on
// little-endian hosts), cleared to transparent, sRGB. The asset and artboard pictures share it.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "facade/preview_renderer.h"
#include "scene/geometry.h"

namespace fenwa {

inline constexpr std::int64_t kFNWAMaxBitmapSide = 8192;

// `m` maps the picture's space to pixels. Null for sizes outside 1..kFNWAMaxBitmapSide, an
// invalid picture, or when the pixels cannot be allocated.
PreviewImagePtr fnwa_render_picture_pixels(const svgscene::Picture& picture, std::int64_t width,
                                           std::int64_t height, const svgscene::Mat3& m);

}  // namespace fenwa
