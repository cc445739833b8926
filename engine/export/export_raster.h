// Raster export: SVG text to pixels (an image surface), PNG with an optional density chunk, and
// TIFF with its resolution. Every call parses its own copy of the text and keeps no shared state.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "canvas/cairo_owner.h"
#include "render/scene_renderer.h"

namespace svgexport {

struct RasterParams {
  double dpi = 0;            // scale = dpi / 72 when no sizing field below applies
  double scale = 0;          // pixels per user unit, when > 0 and no fit box
  double pixel_width = 0;    // wanted width in pixels, when > 0 and no fit box or scale
  bool opaque = false;       // white background instead of transparent
  bool normalize = false;    // run the style normaliser over the text first
  bool png_density = false;  // PNG: write a pHYs chunk of 72 × scale dots per inch
  double fit_width = 0;      // with fit_height: fit the page inside this many pixels
  double fit_height = 0;
};

// The largest image side cairo can hold.
inline constexpr int kMaxRasterSide = 32767;

// Makes the surface to draw on for a width and height in pixels (ARGB32, premultiplied); null
// when it cannot.
using SurfaceFactory = std::function<svgscene::CairoSurface(int width, int height)>;

// Draws the document; null on failure with the reason in `error`. The pixel size is stored in
// every case (0 × 0 when the document could not be prepared).
svgscene::CairoSurface render_surface(const std::string& svg, const std::string& base_directory,
                                      const RasterParams& params, const SurfaceFactory& factory,
                                      svgscene::RenderStats* stats, int* width, int* height,
                                      std::string* error);

// PNG file bytes in `out` (untouched on failure).
bool render_png(const std::string& svg, const std::string& base_directory,
                const RasterParams& params, std::string& out, svgscene::RenderStats* stats,
                int* width, int* height, std::string* error);

// Inserts a pHYs chunk of `dpi` right after IHDR. False (bytes unchanged) for bytes that are no
// PNG, already state a density, or a dpi that is not finite and positive.
bool png_set_density(std::string& png, double dpi);

// TIFF file bytes (LZW, resolution in inches, unassociated alpha) in `out`.
bool render_tiff(const std::string& svg, const std::string& base_directory,
                 const RasterParams& params, std::string& out, svgscene::RenderStats* stats,
                 int* width, int* height, std::string* error);

// 8-bit RGBA pixels with unpremultiplied alpha, rows `row_bytes` apart.
bool encode_tiff_to_memory(const unsigned char* pixels, int width, int height,
                           unsigned long row_bytes, double dpi, std::string& out,
                           std::string* error);
bool encode_tiff(const std::string& path, const unsigned char* pixels, int width, int height,
                 unsigned long row_bytes, double dpi, std::string* error);

}  // namespace svgexport
