// The live diffusion mesh the renderer draws: a constrained Delaunay triangulation covering the
// element's bounds with a margin, its outline edges kept as triangle edges, every vertex coloured
// from the diffusion colour field. Built during drawing, so every size and loop is bounded.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "document/paint/diffusion_triangulation.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

struct DiffusionBuildOptions {
  int even_odd = 0;
  double margin = 0;  // added around the frame; the renderer's stroke reach for strokes
};

struct DiffusionMesh {
  std::vector<Point> vertices;
  std::vector<std::array<float, 4>> colors;  // RGBA, each 0..1
  std::vector<int> indices;                  // three per triangle
  Rect bounds;                               // the frame covered
  int boundary_count = 0;
  int interior_count = 0;
  int frame_count = 0;
  // Outline edges that could not be forced into the triangulation (diagnostics for tests).
  int refused_constraints = 0;
};

// Meshes are drawn with 16-bit indices.
inline constexpr std::size_t kMaxDiffusionMeshVertices = 65535;

// True when the mesh has at least one triangle. False (the mesh not to be drawn) when the value
// lists no valid anchor, the colour field cannot be built, more than kMaxDiffusionMeshVertices
// vertices would be needed, or nothing was triangulated.
bool build_diffusion_mesh(const Node& element, const PathData& path, const std::string& value,
                          const DiffusionBuildOptions& options, DiffusionMesh& mesh);

// Inserts a point (Lawson legalisation after the split); the index of the vertex now at the
// point, or -1 when it cannot be located. A point within eps_snap of a vertex returns that vertex.
int diffusion_insert_point(DiffusionTriangulation& tri, const Point& p, const DiffusionColor& c);
// Forces the edge a-b into the triangulation and marks it constrained; false when refused.
bool diffusion_constrain_edge(DiffusionTriangulation& tri, int a, int b, int depth);
// The tolerant in-circle test: d inside the circumcircle of the counter-clockwise a, b, c.
bool diffusion_in_circle(const DiffusionTriangulation& tri, const Point& a, const Point& b,
                         const Point& c, const Point& d);

}  // namespace svgscene
