// Small walks over the editing form that the anchor and subpath editors share.
#pragma once

#include <vector>

#include "geometry/path_edit/path_cmd.h"

namespace svgscene {

// The current point after each command, as a reader of the path reaches it: a record's end point,
// or for Z the start of its subpath (the point stays where it is when no M came before).
std::vector<Point> points_after(const std::vector<PathCmd>& cmds);

// Index of the nearest M at or before `i` (walking back towards 0); -1 when there is none.
int move_at_or_before(const std::vector<PathCmd>& cmds, int i);

// Both coordinate differences below `eps`.
inline bool same_point(const Point& a, const Point& b, double eps = 1e-6) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx < eps && dx > -eps && dy < eps && dy > -eps;
}
// Either coordinate difference above `eps`.
inline bool differs(const Point& a, const Point& b, double eps = 1e-6) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx > eps || dx < -eps || dy > eps || dy < -eps;
}

inline PathCmd make_cmd(char c, std::initializer_list<double> args) { return PathCmd{c, args}; }

// Sets the last two numbers of a record.
inline void set_end(PathCmd& c, const Point& p) {
  const std::size_t n = c.args.size();
  if (n < 2) return;
  c.args[n - 2] = p.x;
  c.args[n - 1] = p.y;
}

}  // namespace svgscene
