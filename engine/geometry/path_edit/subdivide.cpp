#include "geometry/path_edit/subdivide.h"

#include <cmath>

#include "geometry/path_edit/path_walk.h"
#include "geometry/path_edit/resolved_segments.h"

namespace svgscene {

namespace {

constexpr double kPi = 3.141592653589793;

Point mid(const Point& a, const Point& b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

void append_arc(std::vector<PathCmd>& out, const ResolvedSegment& s) {
  out.push_back(make_cmd('A', {s.rx, s.ry, s.rotation, static_cast<double>(s.large_arc),
                               static_cast<double>(s.sweep), s.end.x, s.end.y}));
}

void append_unchanged(std::vector<PathCmd>& out, const ResolvedSegment& s) {
  switch (s.kind) {
    case 'M':
    case 'L':
      out.push_back(make_cmd(s.kind, {s.end.x, s.end.y}));
      break;
    case 'C':
      out.push_back(make_cmd('C', {s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.end.x, s.end.y}));
      break;
    case 'Q':
      out.push_back(make_cmd('Q', {s.c1.x, s.c1.y, s.end.x, s.end.y}));
      break;
    case 'A':
      append_arc(out, s);
      break;
    case 'Z':
      out.push_back(PathCmd{'Z', {}});
      break;
    default:
      break;
  }
}

// `chosen` is null for every segment.
std::string subdivide_segments(std::string_view d, const std::vector<char>* chosen) {
  const std::vector<PathCmd> cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  std::vector<ResolvedSegment> segs;
  if (!resolve_segments(cmds, segs) || segs.empty()) return {};
  std::vector<PathCmd> out;
  out.reserve(segs.size() * 2);
  Point cur, start;
  bool seen_move = false;
  std::size_t split = 0;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const ResolvedSegment& s = segs[i];
    if (s.kind == 'M') {
      append_unchanged(out, s);
      start = cur = s.end;
      seen_move = true;
      continue;
    }
    if (chosen && !(*chosen)[i]) {
      append_unchanged(out, s);
      cur = s.end;
      continue;
    }
    const Point p0 = cur, p1 = s.end;
    switch (s.kind) {
      case 'L': {
        const Point m = mid(p0, p1);
        out.push_back(make_cmd('L', {m.x, m.y}));
        out.push_back(make_cmd('L', {p1.x, p1.y}));
        ++split;
        break;
      }
      case 'C': {
        const Point p01 = mid(p0, s.c1), p12 = mid(s.c1, s.c2), p23 = mid(s.c2, p1);
        const Point p012 = mid(p01, p12), p123 = mid(p12, p23), pm = mid(p012, p123);
        out.push_back(make_cmd('C', {p01.x, p01.y, p012.x, p012.y, pm.x, pm.y}));
        out.push_back(make_cmd('C', {p123.x, p123.y, p23.x, p23.y, p1.x, p1.y}));
        ++split;
        break;
      }
      case 'Q': {
        const Point k1 = mid(p0, s.c1), k2 = mid(s.c1, p1), pm = mid(k1, k2);
        out.push_back(make_cmd('Q', {k1.x, k1.y, pm.x, pm.y}));
        out.push_back(make_cmd('Q', {k2.x, k2.y, p1.x, p1.y}));
        ++split;
        break;
      }
      case 'A': {
        const ArcCenter ac = arc_center(s, p0);
        if (ac.valid) {
          const Point pm = arc_point(ac, ac.theta1 + ac.delta_theta / 2);
          ResolvedSegment half = s;
          half.rx = ac.radii.x;
          half.ry = ac.radii.y;
          half.large_arc = std::fabs(ac.delta_theta) / 2 > kPi ? 1 : 0;
          half.end = pm;
          append_arc(out, half);
          half.end = p1;
          append_arc(out, half);
          ++split;
        } else if (s.rx != 0 && s.ry != 0) {
          append_arc(out, s);
        } else {
          const Point m = mid(p0, p1);
          out.push_back(make_cmd('L', {m.x, m.y}));
          out.push_back(make_cmd('L', {p1.x, p1.y}));
          ++split;
        }
        break;
      }
      case 'Z':
        if (seen_move && cur.dist(start) > 1e-9) {
          const Point m = mid(cur, start);
          out.push_back(make_cmd('L', {m.x, m.y}));
          ++split;
        }
        out.push_back(PathCmd{'Z', {}});
        break;
      default:
        return {};
    }
    cur = s.kind == 'Z' ? start : s.end;
  }
  return split > 0 ? write_path_cmds(out) : std::string();
}

}  // namespace

std::string subdivide_path_d(std::string_view d) { return subdivide_segments(d, nullptr); }

std::string subdivide_path_d(std::string_view d, const std::vector<std::int32_t>& segments) {
  if (segments.empty()) return {};
  // Marks sized by the text's own command count, so an index beyond it costs nothing.
  std::vector<char> chosen(d.size() + 1, 0);
  bool any = false;
  for (std::int32_t i : segments) {
    if (i >= 0 && static_cast<std::size_t>(i) < chosen.size()) {
      chosen[static_cast<std::size_t>(i)] = 1;
      any = true;
    }
  }
  if (!any) return {};
  return subdivide_segments(d, &chosen);
}

}  // namespace svgscene
