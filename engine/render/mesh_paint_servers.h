// What mesh and diffusion paint drawing needs of the paint servers: the Coons patches of SVG 2 mesh
// gradients (read by the paint module), their rasterisation, and a slot for the diffusion mesh
// builder (installed at start-up by the diffusion-paint code; without it no diffusion mesh
// is built and shapes fall back to their mesh gradient).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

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

struct DiffusionBuildOptions {
  bool even_odd = false;
  double width_scale = 0;  // 0 for fills; a power of two for strokes
};

struct DiffusionMesh {
  std::vector<Point> positions;
  std::vector<std::array<float, 4>> colors;  // RGBA, 0..1
  std::vector<std::uint32_t> indices;        // three per triangle
  Rect bounds;
};

using DiffusionMeshBuilder = std::function<bool(const Node&, const PathData&, std::string_view,
                                                const DiffusionBuildOptions&, DiffusionMesh&)>;
// Start-up hook slot, set once by the diffusion-paint subsystem before rendering starts.
void set_diffusion_mesh_builder(DiffusionMeshBuilder builder);
bool build_diffusion_mesh(const Node& element, const PathData& geometry, std::string_view paint,
                          const DiffusionBuildOptions& options, DiffusionMesh& out);

}  // namespace svgscene
