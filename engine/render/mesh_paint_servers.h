// What mesh and diffusion paint drawing needs of the paint servers: the Coons patches of SVG 2 mesh
// gradients and the live diffusion mesh (both built by the paint module), and the mesh raster as
// a cairo image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/paint/diffusion_mesh.h"
#include "document/paint/mesh_gradient.h"
#include "image/image_decode.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

// meshgradient, meshrow and meshpatch: a mesh paint server and its parts, which never draw by
// themselves.
bool is_mesh_kind(ElementKind kind);

struct MeshRaster {
  SharedImage image;
  std::int32_t width = 0;
  std::int32_t height = 0;
};
// The mesh gradient over the box at one pixel per user unit (box size rounded up, at least 1);
// null image on failure or when the raster would exceed 4096 pixels a side.
MeshRaster rasterizeMesh(const Node& mesh, const Rect& box);

}  // namespace svgscene
