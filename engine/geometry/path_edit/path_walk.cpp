#include "geometry/path_edit/path_walk.h"

namespace svgscene {

std::vector<Point> points_after(const std::vector<PathCmd>& cmds) {
  std::vector<Point> out;
  out.reserve(cmds.size());
  Point cur;
  Point start;
  bool seen_move = false;
  for (const PathCmd& c : cmds) {
    if (c.cmd == 'Z') {
      if (seen_move) cur = start;
    } else if (c.args.size() >= 2) {
      cur = path_cmd_end(c);
      if (c.cmd == 'M') {
        start = cur;
        seen_move = true;
      }
    }
    out.push_back(cur);
  }
  return out;
}

int move_at_or_before(const std::vector<PathCmd>& cmds, int i) {
  if (i >= static_cast<int>(cmds.size())) i = static_cast<int>(cmds.size()) - 1;
  for (; i >= 0; --i) {
    if (cmds[static_cast<std::size_t>(i)].cmd == 'M') return i;
  }
  return -1;
}

}  // namespace svgscene
