// A mesh gradient turned into pixels, one per user unit over the painted element's box, by
// subdividing each patch until its pieces are smaller than a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/paint/mesh_gradient.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// Boxes larger than this a side are refused: the buffer follows the box at one pixel per unit.
inline constexpr int kMaxMeshRasterSide = 4096;

// The sixteen points of one grid block (row-major) and its corner colours top left, top right,
// bottom left, bottom right.
struct MeshRasterPatch {
  std::array<Point, 16> p;
  std::array<MeshRGBA, 4> colors;
};

// Straight RGBA, rows from the top; pixels no patch reaches stay transparent. False, leaving the
// outputs untouched, when the mesh cannot be read or the box exceeds kMaxMeshRasterSide.
bool rasterizeMeshBuffer(const Node& mesh, const Rect& box, std::vector<std::uint8_t>& pixels,
                         int& width, int& height);

void rasterizeMeshPatch(const MeshRasterPatch& patch, std::vector<std::uint8_t>& pixels, int width,
                        int height);
void rasterizeMeshCurve(const std::array<Point, 4>& q, const MeshRGBA& start, const MeshRGBA& end,
                        std::vector<std::uint8_t>& pixels, int width, int height);

}  // namespace svgscene
