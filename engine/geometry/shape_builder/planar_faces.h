// The planar map of a set of straight segments: the bounded faces they divide the plane into,
// each with its holes, and which stretches of each boundary run along cut lines only. The shape
// builder hands it the flattened operands when some of them are open lines.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene {

struct PMEdgeIn {
  Point a;
  Point b;
  bool open = false;  // from a cut line
};

struct PMRing {
  std::vector<Point> points;             // closes from the last point back to the first
  std::vector<std::uint8_t> open_edges;  // edge i runs from point i to i+1: on cut lines only
};

struct PMFace {
  PMRing outer;  // positive shoelace area: the face lies left of each edge
  std::vector<PMRing> holes;
  double area = 0;  // of the outer ring; holes not subtracted
  Rect bounds;
  bool touches_open = false;
};

// Replaces `faces` with the bounded faces of the segments. Points closer than `eps` merge.
// False (and no faces) when there are more than `max_faces` bounded faces, or when the segments
// cross or touch so often that the work would pass its cap (a drawing the caller cannot use
// anyway); true otherwise, also when too few segments remain.
bool planar_faces(std::vector<PMEdgeIn> segments, double eps, std::uint64_t max_faces,
                  std::vector<PMFace>& faces);

// Inside the outer ring and inside no hole, each by the even-odd rule.
bool face_contains(const PMFace& face, const Point& p);

// The outer ring and every hole as closed polygons, each edge that is not a cut line moved
// outward (away from the face) by `d`.
PathData face_path(const PMFace& face, double d);
void append_face_ring(const PMRing& ring, PathData& out, double d);

}  // namespace svgscene
