// SVG 2 mesh gradients read into a grid of cubic control points and corner colours fitted to the
// box of the element they paint, and the renderer's Coons patches taken from that grid.
#pragma once

#include <array>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// Channels on 0..255; red, green and blue are not clamped.
struct MeshRGBA {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 0;
};

struct MeshGrid {
  std::vector<std::vector<Point>> points;            // 3R+1 rows of 3C+1 points
  std::vector<std::vector<MeshRGBA>> corner_colors;  // R+1 rows of C+1 colours
  bool ok = false;
  int rows() const { return points.empty() ? 0 : static_cast<int>(points.size() - 1) / 3; }
  int cols() const { return points.empty() ? 0 : static_cast<int>(points[0].size() - 1) / 3; }
};

// One cell: the twelve boundary points clockwise from the top left corner (top edge, right edge
// down, bottom edge right to left, left edge up) and the corner colours top left, top right,
// bottom right, bottom left.
struct MeshPatch {
  std::array<Point, 12> points;
  std::array<MeshRGBA, 4> colors;
};

// A grid with more patches than this is refused: the document sets the size, and a mesh is
// drawn patch by patch.
inline constexpr long long kMaxMeshPatches = 65536;

// Reads the meshgradient fitted to `box`, points relative to the box's top left corner. False on
// an empty box, a mesh without rows or patches, more than kMaxMeshPatches patches, a stop with
// too few points for its edge, or a point that ends up non-finite.
bool readMeshGrid(const Node& mesh, const Rect& box, MeshGrid& grid);

// The R × C patches in the painted element's coordinates, row by row; false (and empty) when the
// read fails.
bool meshPatches(const Node& mesh, const Rect& box, std::vector<MeshPatch>& out);

}  // namespace svgscene
