// PNG output of rendered images: rows are filtered and deflated in strips on several threads and
// joined into one zlib stream, so large rasters are written in a fraction of the serial time.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace svgscene {

// Encodes an ARGB32 image surface (premultiplied, as cairo keeps it) as an 8-bit RGBA PNG.
// `level` is the zlib level (0..9, -1 default). False when the surface is not ARGB32.
bool encode_png(cairo_surface_t* image, std::vector<std::uint8_t>& out, int threads,
                int level = -1);
// encode_png into a file; false when encoding or writing fails.
bool write_png_file(cairo_surface_t* image, const std::string& path, int threads, int level = -1);

}  // namespace svgscene
