// The triangulation primitives under the live diffusion mesh: edge search around a vertex,
// triangle split, edge flip and constraint marking, and the tests that walk a constraint segment
// through the triangles. Triangles are counter-clockwise (positive cross product of
// (second - first) and (third - first)); slot i names the edge opposite vertex i.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/paint/diffusion_field.h"
#include "scene/geometry.h"

namespace svgscene {

struct DiffusionTriangle {
  std::array<int, 3> v{{-1, -1, -1}};
  std::array<int, 3> n{{-1, -1, -1}};  // n[i] lies across the edge opposite v[i]; -1 outside
  std::array<std::uint8_t, 3> constrained{{0, 0, 0}};
};

struct DiffusionTriangulation {
  std::vector<Point> vertices;
  std::vector<DiffusionColor> colors;  // parallel to vertices
  std::vector<DiffusionTriangle> triangles;
  std::vector<int> vertex_triangle;  // a triangle that has the vertex; may be stale
  double scale = 1;
  double eps_orient = 1e-10;  // length tolerance of the side tests
  double eps_snap = 1e-8;     // points this close are one vertex
  int last_triangle = 0;
};

// The constraint a-b being forced into the triangulation.
struct DiffusionSegment {
  Point a;
  Point b;
  double length = 0;  // positive
  Point dir;          // unit direction a -> b
};
DiffusionSegment diffusion_segment(const DiffusionTriangulation& tri, int a, int b);

// Finds the triangle holding the edge v-w and the slot of the vertex opposite it, walking the fan
// around v from its hint (repaired by a scan when stale); bounded walks.
bool diffusion_find_edge(DiffusionTriangulation& tri, int v, int w, int& triangle, int& slot);
// Replaces triangle t by three meeting at vertex p (already appended, inside t): the first reuses
// slot t, two are appended; their indices go to `out`.
void diffusion_split_triangle(DiffusionTriangulation& tri, int t, int p, std::vector<int>& out);
// Flips the edge in slot e of t with its neighbour; false, changing nothing, without a neighbour
// that names t back. Tests neither convexity nor the constrained flag: callers do.
bool diffusion_flip_edge(DiffusionTriangulation& tri, int t, int e);
// Marks the edge in slot e of t constrained, on both sides.
void diffusion_mark_constrained(DiffusionTriangulation& tri, int t, int e);
// Signed distance of the vertex from the segment's line, positive on the left of a -> b.
double diffusion_side_of_segment(const DiffusionTriangulation& tri, const DiffusionSegment& seg,
                                 int vertex);
// The vertex lies on the open segment: within 10 × eps_orient of its line, its projection more
// than eps_snap from either end.
bool diffusion_vertex_on_segment(const DiffusionTriangulation& tri, const DiffusionSegment& seg,
                                 int vertex);

struct DiffusionSegmentStep {
  enum Kind { none, on_segment, crossing } kind = none;
  int vertex = -1;    // for on_segment: the vertex on the segment
  int triangle = -1;  // for crossing: the triangle and the ends of its edge opposite a
  int left = -1;      // the previous vertex (left of a -> b)
  int right = -1;     // the next vertex (right of a -> b)
};
// For triangle t with vertex a in slot s: a vertex of t lying on the segment, or the crossing of
// the edge opposite a, or nothing.
DiffusionSegmentStep diffusion_segment_step(const DiffusionTriangulation& tri,
                                            const DiffusionSegment& seg, int t, int s);

}  // namespace svgscene
