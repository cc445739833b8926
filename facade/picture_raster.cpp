#include "facade/picture_raster.h"

#include <cairo.h>

#include <memory>
#include <new>

#include "canvas/cairo_owner.h"

namespace fenwa {

PreviewImagePtr fnwa_render_picture_pixels(const svgscene::Picture& picture, std::int64_t width,
                                           std::int64_t height, const svgscene::Mat3& m) {
  if (!picture.valid() || width < 1 || height < 1 || width > kFNWAMaxBitmapSide ||
      height > kFNWAMaxBitmapSide)
    return nullptr;
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  if (stride <= 0) return nullptr;
  auto pixels = std::make_shared<PreviewPixels>();
  pixels->width = w;
  pixels->height = h;
  pixels->row_bytes = static_cast<std::size_t>(stride);
  try {
    pixels->data.assign(pixels->byte_size(), 0);  // transparent black
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  cairo_surface_t* raw =
      cairo_image_surface_create_for_data(pixels->data.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
  svgscene::CairoSurface surface(raw);
  if (cairo_surface_status(raw) != CAIRO_STATUS_SUCCESS) return nullptr;
  {
    svgscene::CairoContext cr(cairo_create(raw));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    svgscene::CairoCanvas canvas(cr.get());
    canvas.concat(m);
    canvas.draw_picture(picture);
  }
  cairo_surface_flush(raw);
  return pixels;
}

}  // namespace fenwa
