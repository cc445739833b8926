// The curvature pen's node model: one path as a chain of nodes through which a smooth curve
// runs. The handles of every node the user has not fixed are worked out from its neighbours;
// nodes are placed, moved, converted between smooth and corner, and deleted; the path is read
// from and written to "d" text (one subpath, no arcs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"

namespace svgscene {

struct CurvatureNode {
  Point position;
  bool corner = false;  // the curve may turn sharply here
  bool fixed = false;   // the automatic pass leaves the handles alone
  bool has_in = false;
  bool has_out = false;
  Point handle_in;   // control point of the segment arriving here
  Point handle_out;  // control point of the segment leaving
};

struct CurvaturePath {
  std::vector<CurvatureNode> nodes;
  bool closed = false;
};

struct CurvatureSegmentHit {
  bool hit = false;
  std::int32_t seg = -1;
  double t = 0;
  Point point;
  double distance = 0;
};

std::int32_t curvature_prev_index(const CurvaturePath& path, std::int32_t i);
std::int32_t curvature_next_index(const CurvaturePath& path, std::int32_t i);
void curvature_auto_handles(CurvaturePath& path);
// The path's text before it is put in the editing form: "M x y", " C ..." or " L ..." per
// segment, " Z" when closed; numbers in their shortest round-trip form.
std::string curvature_path_text(const CurvaturePath& path);
// curvature_path_text in the editing form (node_edit_d); empty below two nodes.
std::string curvature_path_d(const CurvaturePath& path);
void curvature_append_segment(std::string& text, const CurvatureNode& a, const CurvatureNode& b);
// False for text the model cannot hold (arcs, a second subpath, anything after a close but a
// final move, unreadable numbers); `out` is then emptied or partly filled.
bool curvature_load_d(std::string_view d, CurvaturePath& out);
// Skips blanks and commas, then reads one finite number in the C locale.
bool curvature_read_number(std::string_view text, std::size_t& pos, double& out);
CurvatureSegmentHit curvature_segment_hit(const CurvaturePath& path, const Point& probe);
// The index of the new node, or -1 (t must lie in (1e-4, 0.9999)).
std::int32_t curvature_insert_node(CurvaturePath& path, std::int32_t seg, double t);
void curvature_move_node(CurvaturePath& path, std::int32_t i, const Point& p);
void curvature_toggle_corner(CurvaturePath& path, std::int32_t i);
void curvature_delete_node(CurvaturePath& path, std::int32_t i);

}  // namespace svgscene
