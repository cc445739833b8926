#include "geometry/path_edit/anchor_edit.h"

#include <algorithm>
#include <cmath>

#include "geometry/path_edit/path_cmd.h"
#include "geometry/path_edit/path_walk.h"

namespace svgscene {

namespace {

Point lerp(const Point& a, const Point& b, double t, bool half) {
  if (half) return Point{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
  return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

bool in_range(std::int32_t i, const std::vector<PathCmd>& cmds) {
  return i >= 0 && static_cast<std::size_t>(i) < cmds.size();
}

// The segment leaving anchor i: command i+1 unless it is an M; across a Z only when the anchor
// lies on its subpath's start, then the first command after that subpath's M (never a Z, an M
// or command i itself). -1 when there is none.
int outgoing_segment(const std::vector<PathCmd>& cmds, int i, const Point& anchor) {
  const int next = i + 1;
  if (next >= static_cast<int>(cmds.size())) return -1;
  const char c = cmds[static_cast<std::size_t>(next)].cmd;
  if (c == 'M') return -1;
  if (c != 'Z') return next;
  const int m = move_at_or_before(cmds, i);
  if (m < 0) return -1;
  if (!same_point(anchor, path_cmd_end(cmds[static_cast<std::size_t>(m)]))) return -1;
  const int first = m + 1;
  if (first >= static_cast<int>(cmds.size()) || first == i) return -1;
  const char f = cmds[static_cast<std::size_t>(first)].cmd;
  if (f == 'Z' || f == 'M') return -1;
  return first;
}

}  // namespace

std::string path_clone_nodes(std::string_view d, const std::vector<std::int32_t>& segments,
                             double t) {
  const std::vector<PathCmd> cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  if (!std::isfinite(t)) t = 0.5;
  t = std::clamp(t, 1e-6, 0.999999);
  const bool half = t == 0.5;
  std::vector<std::int32_t> order(segments);
  std::sort(order.begin(), order.end());
  if (order.empty()) return {};
  // Built in one pass: every insertion lands just before its own segment, so the indices still
  // to be handled never move. A repeated index splits the first half of its segment again.
  const std::vector<Point> after = points_after(cmds);
  const std::int32_t n = static_cast<std::int32_t>(cmds.size());
  std::vector<PathCmd> out;
  out.reserve(cmds.size() + order.size());
  std::vector<PathCmd> pieces;  // one segment's pieces, last piece first
  bool inserted = false;
  auto next = order.begin();
  for (std::int32_t j = 0; j < n; ++j) {
    while (next != order.end() && *next < j) ++next;
    std::size_t repeats = 0;
    while (next != order.end() && *next == j) {
      ++repeats;
      ++next;
    }
    const PathCmd& c = cmds[static_cast<std::size_t>(j)];
    if (repeats == 0 || j < 1 || (c.cmd != 'C' && c.cmd != 'L' && c.cmd != 'Z')) {
      out.push_back(c);
      continue;
    }
    const Point s = after[static_cast<std::size_t>(j - 1)];
    Point close_to;
    if (c.cmd == 'Z') {
      const int m = move_at_or_before(cmds, j - 1);
      if (m < 0) {
        out.push_back(c);
        continue;
      }
      close_to = path_cmd_end(cmds[static_cast<std::size_t>(m)]);
    }
    pieces.assign(1, c);
    for (std::size_t r = 0; r < repeats; ++r) {
      PathCmd first = std::move(pieces.back());
      pieces.pop_back();
      if (first.cmd == 'C') {
        const Point p1{first.args[0], first.args[1]}, p2{first.args[2], first.args[3]},
            p3{first.args[4], first.args[5]};
        const Point q0 = lerp(s, p1, t, half), q1 = lerp(p1, p2, t, half),
                    q2 = lerp(p2, p3, t, half);
        const Point r0 = lerp(q0, q1, t, half), r1 = lerp(q1, q2, t, half);
        const Point m = lerp(r0, r1, t, half);
        pieces.push_back(make_cmd('C', {r1.x, r1.y, q2.x, q2.y, p3.x, p3.y}));
        pieces.push_back(make_cmd('C', {q0.x, q0.y, r0.x, r0.y, m.x, m.y}));
      } else {
        const Point end = first.cmd == 'Z' ? close_to : path_cmd_end(first);
        const Point m = lerp(s, end, t, half);
        pieces.push_back(std::move(first));
        pieces.push_back(make_cmd('L', {m.x, m.y}));
      }
      inserted = true;
    }
    out.insert(out.end(), std::make_move_iterator(pieces.rbegin()),
               std::make_move_iterator(pieces.rend()));
  }
  return inserted ? write_path_cmds(out) : std::string();
}

std::string path_set_segtype(std::string_view d, const std::vector<std::int32_t>& segments,
                             std::int32_t code) {
  std::vector<PathCmd> cmds = parse_path_cmds(d);
  if (cmds.empty() || segments.empty()) return {};
  if (code != 0 && code != 4 && code != 6) return {};
  const std::vector<Point> after = points_after(cmds);
  bool changed = false;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    const std::int32_t i = *it;
    if (i < 1 || i >= static_cast<std::int32_t>(cmds.size())) continue;
    PathCmd& c = cmds[static_cast<std::size_t>(i)];
    if (c.cmd != 'L' && c.cmd != 'C') continue;
    const Point s = after[static_cast<std::size_t>(i - 1)];
    const Point e = path_cmd_end(c);
    if (code == 6 || (code == 0 && c.cmd == 'L')) {
      const Point third{(e.x - s.x) / 3, (e.y - s.y) / 3};
      c = make_cmd('C', {s.x + third.x, s.y + third.y, e.x - third.x, e.y - third.y, e.x, e.y});
      code = 6;
    } else {
      c = make_cmd('L', {e.x, e.y});
      code = 4;
    }
    changed = true;
  }
  return changed ? write_path_cmds(cmds) : std::string();
}

std::string path_corner_anchor(std::string_view d, std::int32_t anchor) {
  std::vector<PathCmd> cmds = parse_path_cmds(d);
  if (!in_range(anchor, cmds) || cmds[static_cast<std::size_t>(anchor)].cmd == 'Z') return {};
  PathCmd& here = cmds[static_cast<std::size_t>(anchor)];
  const Point a = path_cmd_end(here);
  bool changed = false;
  if (here.cmd == 'C' && differs(Point{here.args[2], here.args[3]}, a)) {
    here.args[2] = a.x;
    here.args[3] = a.y;
    changed = true;
  }
  const int out = outgoing_segment(cmds, anchor, a);
  if (out >= 0) {
    PathCmd& next = cmds[static_cast<std::size_t>(out)];
    if (next.cmd == 'C' && differs(Point{next.args[0], next.args[1]}, a)) {
      next.args[0] = a.x;
      next.args[1] = a.y;
      changed = true;
    }
  }
  return changed ? write_path_cmds(cmds) : std::string();
}

std::string path_pull_anchor_handles(std::string_view d, std::int32_t anchor, double dx,
                                     double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return {};
  std::vector<PathCmd> cmds = parse_path_cmds(d);
  if (!in_range(anchor, cmds) || cmds[static_cast<std::size_t>(anchor)].cmd == 'Z') return {};
  if (dx == 0 && dy == 0) return {};
  const std::vector<Point> after = points_after(cmds);
  const Point a = path_cmd_end(cmds[static_cast<std::size_t>(anchor)]);
  bool changed = false;
  if (anchor >= 1) {
    PathCmd& in = cmds[static_cast<std::size_t>(anchor)];
    if (in.cmd == 'L') {
      const Point p = after[static_cast<std::size_t>(anchor - 1)];
      in = make_cmd('C', {p.x, p.y, a.x, a.y, a.x, a.y});
    }
    if (in.cmd == 'C') {
      in.args[2] = a.x - dx;
      in.args[3] = a.y - dy;
      changed = true;
    }
  }
  const int out = outgoing_segment(cmds, anchor, a);
  if (out >= 0) {
    PathCmd& next = cmds[static_cast<std::size_t>(out)];
    if (next.cmd == 'L') {
      const Point e = path_cmd_end(next);
      next = make_cmd('C', {a.x, a.y, e.x, e.y, e.x, e.y});
    }
    if (next.cmd == 'C') {
      next.args[0] = a.x + dx;
      next.args[1] = a.y + dy;
      changed = true;
    }
  }
  return changed ? write_path_cmds(cmds) : std::string();
}

std::string path_retract_handle(std::string_view d, std::int32_t segment, std::int32_t handle,
                                bool* became_line) {
  if (became_line) *became_line = false;
  std::vector<PathCmd> cmds = parse_path_cmds(d);
  if (segment < 1 || !in_range(segment, cmds) || (handle != 1 && handle != 2)) return {};
  PathCmd& c = cmds[static_cast<std::size_t>(segment)];
  if (c.cmd != 'C') return {};
  const Point s = points_after(cmds)[static_cast<std::size_t>(segment - 1)];
  const Point e = path_cmd_end(c);
  if (handle == 1) {
    c.args[0] = s.x;
    c.args[1] = s.y;
  } else {
    c.args[2] = e.x;
    c.args[3] = e.y;
  }
  if (same_point(Point{c.args[0], c.args[1]}, s) && same_point(Point{c.args[2], c.args[3]}, e)) {
    c = make_cmd('L', {e.x, e.y});
    if (became_line) *became_line = true;
  }
  return write_path_cmds(cmds);
}

}  // namespace svgscene
