// The colour field of a diffusion paint: listed anchor colours spread along the element's
// flattened outline and, by mean-value coordinates, into its interior. Built per use and
// thrown away; both the baked mesh gradient and the live triangle mesh sample it.
#pragma once

#include <cstdint>
#include <vector>

#include "document/paint/diffusion_anchors.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

// Channels on 0..1.
struct DiffusionColor {
  double r = 0.5;
  double g = 0.5;
  double b = 0.5;
  double a = 1;
};

struct DiffusionStop {
  double arc = 0;
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;
};

struct DiffusionFieldAnchor {
  int index = 0;
  Point position;
  int hit_ring = -1;
  double arc = 0;
  DiffusionColor color{0, 0, 0, 1};
  bool has_color = false;
};

struct DiffusionField {
  std::vector<std::vector<Point>> rings;  // closed implicitly
  std::vector<std::vector<DiffusionColor>> ring_colors;
  std::vector<std::vector<double>> arc;  // n + 1 per ring, the last the full length
  std::vector<std::vector<DiffusionStop>> stops;
  std::vector<bool> ring_sides;  // set: walk the ring backwards for interior colours
  std::vector<DiffusionFieldAnchor> anchors;
  int even_odd = 0;
  Rect bounds;
  double size = 0;
};

// More flattened outline points than this refuse the field: every later query visits them all.
inline constexpr std::size_t kMaxDiffusionRingPoints = 12000;

// False when no listed anchor has a valid colour in range, the path's bounds are empty or of zero
// size, flattening leaves no ring, or the rings exceed kMaxDiffusionRingPoints; the field is
// then partly filled and must be discarded.
bool build_diffusion_field(const Node& element, const PathData& path,
                           const std::vector<DiffusionAnchor>& anchors, int even_odd,
                           DiffusionField& field);
DiffusionColor diffusion_color_at_arc(const DiffusionField& field, int ring, double arc);
// The colour of the nearest point on any ring; neutral grey without rings.
DiffusionColor diffusion_color_near(const DiffusionField& field, const Point& p);
bool diffusion_inside(const DiffusionField& field, const Point& p);
DiffusionColor diffusion_interior_color(const DiffusionField& field, const Point& p);

}  // namespace svgscene
