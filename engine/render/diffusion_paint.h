// Our triangle rasteriser for diffusion meshes: thousands of vertex-coloured triangles filled
// into one image with Gouraud shading, far cheaper than as many cairo mesh patches.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image_decode.h"
#include "scene/geometry.h"

namespace svgscene {

// Fills the triangles (positions in the image's pixel space, colours premultiplied ARGB, three
// indices per triangle) into a transparent width × height image. Pixel centres decide coverage
// and shared edges belong to one triangle only (top-left rule), so a mesh shows no seams.
SharedImage rasterize_triangles(const std::vector<Point>& positions,
                                const std::vector<std::uint32_t>& premul_colors,
                                const std::vector<std::uint16_t>& indices, int width, int height);

}  // namespace svgscene
