#include "geometry/path_edit/smooth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "geometry/freehand/outline_fit.h"
#include "geometry/path_edit/path_walk.h"
#include "geometry/path_edit/resolved_segments.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

using Cmds = std::vector<PathCmd>;

double round3(double v) {
  if (!std::isfinite(v)) return 0;
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  if (res.ec != std::errc()) return 0;
  double out = 0;
  std::from_chars(buf, res.ptr, out);
  return out;
}

struct Subpath {
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t end = 0;  // one past its last command (the next M, or the end)
  bool closed = false;
};

void flatten(const std::vector<ResolvedSegment>& segs, const Subpath& sp,
             std::vector<FitPoint>& poly) {
  const Point start = segs[sp.first].end;
  poly.push_back(FitPoint{start.x, start.y});
  Point cur = start;
  for (std::size_t i = sp.first + 1; i <= sp.last; ++i) {
    const ResolvedSegment& s = segs[i];
    if (s.kind == 'Z') continue;
    if (s.kind == 'C' || s.kind == 'Q') {
      for (int m = 1; m <= 24; ++m) {
        Point p;
        segment_point_at(s, m / 24.0, cur, start, ArcCenter{}, p);
        poly.push_back(FitPoint{p.x, p.y});
      }
    } else if (s.kind == 'A') {
      const ArcCenter ac = arc_center(s, cur);
      if (ac.valid) {
        const double steps = std::ceil(std::fabs(ac.delta_theta) / 0.09817477042468103);
        const int n = std::max(2, static_cast<int>(std::min(steps, 1e6)));
        for (int k = 1; k <= n; ++k) {
          const Point p = arc_point(ac, ac.theta1 + (static_cast<double>(k) / n) * ac.delta_theta);
          poly.push_back(FitPoint{p.x, p.y});
        }
      } else {
        poly.push_back(FitPoint{s.end.x, s.end.y});
      }
    } else {
      poly.push_back(FitPoint{s.end.x, s.end.y});
    }
    cur = s.end;
  }
  if (sp.closed && std::hypot(poly.back().x - start.x, poly.back().y - start.y) > 1e-9) {
    poly.push_back(FitPoint{start.x, start.y});
  }
}

struct Tables {
  std::vector<Point> from, to;
  std::vector<std::int32_t> move;
};

Tables anchor_tables(const Cmds& cmds) {
  Tables t;
  t.from.reserve(cmds.size());
  t.to.reserve(cmds.size());
  t.move.reserve(cmds.size());
  Point prev, move_pt;
  std::int32_t move = -1;
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    const PathCmd& c = cmds[i];
    t.from.push_back(prev);
    if (c.cmd == 'M') {
      move = static_cast<std::int32_t>(i);
      move_pt = path_cmd_end(c);
    }
    t.move.push_back(move);
    const Point to = c.cmd == 'M' ? move_pt : c.cmd == 'Z' ? move_pt : path_cmd_end(c);
    t.to.push_back(to);
    prev = to;
  }
  return t;
}

// The control point of a Q or T; a run of T reflects back to the Q or the plain T that starts
// it. Walked as a loop, so a long run cannot exhaust the stack.
std::optional<Point> quad_control(const Cmds& cmds, std::size_t i, const std::vector<Point>& from) {
  if (cmds[i].cmd != 'Q' && cmds[i].cmd != 'T') return std::nullopt;
  std::size_t k = i;
  while (cmds[k].cmd == 'T' && k > 0 && (cmds[k - 1].cmd == 'T' || cmds[k - 1].cmd == 'Q')) --k;
  Point ctrl = cmds[k].cmd == 'Q' ? Point{cmds[k].args[0], cmds[k].args[1]} : from[k];
  for (std::size_t j = k + 1; j <= i; ++j) {
    ctrl = Point{2 * from[j].x - ctrl.x, 2 * from[j].y - ctrl.y};
  }
  return ctrl;
}

void to_cubic(Cmds& cmds, std::size_t i, const std::vector<Point>& from) {
  PathCmd& c = cmds[i];
  const Point p0 = from[i];
  const Point p1 = path_cmd_end(c);
  switch (c.cmd) {
    case 'L': {
      const Point third{(p1.x - p0.x) / 3, (p1.y - p0.y) / 3};
      c = make_cmd('C',
                   {p0.x + third.x, p0.y + third.y, p1.x - third.x, p1.y - third.y, p1.x, p1.y});
      break;
    }
    case 'Q':
    case 'T': {
      const std::optional<Point> k = quad_control(cmds, i, from);
      if (!k) break;
      c = make_cmd('C',
                   {p0.x + 2.0 / 3 * (k->x - p0.x), p0.y + 2.0 / 3 * (k->y - p0.y),
                    p1.x + 2.0 / 3 * (k->x - p1.x), p1.y + 2.0 / 3 * (k->y - p1.y), p1.x, p1.y});
      break;
    }
    case 'S': {
      Point first = p0;
      if (i > 0 && (cmds[i - 1].cmd == 'S' || cmds[i - 1].cmd == 'C')) {
        const PathCmd& prev = cmds[i - 1];
        const Point last_ctrl =
            prev.cmd == 'S' ? Point{prev.args[0], prev.args[1]} : Point{prev.args[2], prev.args[3]};
        first = Point{2 * p0.x - last_ctrl.x, 2 * p0.y - last_ctrl.y};
      }
      c = make_cmd('C', {first.x, first.y, c.args[0], c.args[1], p1.x, p1.y});
      break;
    }
    default:
      break;
  }
}

bool smoothable(char c) { return c == 'C' || c == 'L' || c == 'Q' || c == 'S' || c == 'T'; }

}  // namespace

std::string point_text3(double x, double y) {
  return js_number_to_string(round3(x)) + "," + js_number_to_string(round3(y));
}

std::string smooth_path_d(std::string_view d) {
  const Cmds cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  std::vector<ResolvedSegment> segs;
  if (!resolve_segments(cmds, segs) || segs.empty()) return {};
  std::vector<Subpath> subs;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    if (segs[i].kind == 'M') {
      if (!subs.empty()) subs.back().end = i;
      subs.push_back(Subpath{i, i, segs.size(), false});
    } else if (!subs.empty()) {
      if (segs[i].kind == 'Z') {
        subs.back().closed = true;
      } else {
        subs.back().last = i;
      }
    }
  }
  if (subs.empty()) return {};
  std::vector<std::vector<FitPoint>> polys(subs.size());
  Rect box;
  for (std::size_t k = 0; k < subs.size(); ++k) {
    flatten(segs, subs[k], polys[k]);
    for (const FitPoint& p : polys[k]) box.add(p.x, p.y);
  }
  const double diag = box.empty() ? 0 : std::hypot(box.x1 - box.x0, box.y1 - box.y0);
  const double h = std::max(0.005 * diag, 1.0);
  const double spacing = std::max(1e-6, 0.5 * h);
  const double min_step = 0.02 * h;
  std::string out;
  bool fitted_any = false;
  for (std::size_t k = 0; k < subs.size(); ++k) {
    const std::vector<FitPoint>& poly = polys[k];
    double length = 0;
    for (std::size_t i = 1; i < poly.size(); ++i) {
      length += std::hypot(poly[i].x - poly[i - 1].x, poly[i].y - poly[i - 1].y);
    }
    bool fitted = false;
    if (poly.size() >= 2 && length > 0 && std::isfinite(length) && std::isfinite(h)) {
      const FitPathResult fit =
          simplify_path(resample_for_fit(poly, spacing, min_step), h, subs[k].closed, 30);
      if (fit.ok && !fit.segs.empty()) {
        out += 'M';
        out += point_text3(fit.segs.front().p0.x, fit.segs.front().p0.y);
        for (const CubicSeg& s : fit.segs) {
          out += 'C';
          out += point_text3(s.c1.x, s.c1.y);
          out += ' ';
          out += point_text3(s.c2.x, s.c2.y);
          out += ' ';
          out += point_text3(s.p3.x, s.p3.y);
        }
        if (fit.closed) out += 'Z';
        fitted = fitted_any = true;
      }
    }
    if (!fitted) {
      // Kept as it was rather than dropped from the path.
      out += write_path_cmds(Cmds(cmds.begin() + static_cast<std::ptrdiff_t>(subs[k].first),
                                  cmds.begin() + static_cast<std::ptrdiff_t>(subs[k].end)));
    }
  }
  return fitted_any ? out : std::string();
}

std::string smooth_anchors(std::string_view d, const std::vector<std::int32_t>& selected,
                           std::vector<std::int32_t>* nodes) {
  if (nodes) nodes->clear();
  Cmds cmds = parse_path_cmds(d);
  if (cmds.empty() || selected.empty()) return {};
  const std::string before = write_path_cmds(cmds);
  Tables tab = anchor_tables(cmds);
  const std::int32_t old_count = static_cast<std::int32_t>(cmds.size());
  auto find_close = [&](std::int32_t m) -> std::int32_t {
    for (std::int32_t k = m + 1; k < static_cast<std::int32_t>(cmds.size()); ++k) {
      const char c = cmds[static_cast<std::size_t>(k)].cmd;
      if (c == 'M') return -1;
      if (c == 'Z') return k;
    }
    return -1;
  };
  // Closing lines that the Z draws become explicit where a selected anchor needs them.
  std::vector<char> noted(cmds.size(), 0);
  bool any_noted = false;
  for (std::int32_t s : selected) {
    if (s < 0 || s >= old_count || cmds[static_cast<std::size_t>(s)].cmd == 'Z') continue;
    const std::int32_t m = tab.move[static_cast<std::size_t>(s)];
    if (m < 0) continue;
    const std::int32_t z = find_close(m);
    if (z < 0) continue;
    const std::int32_t i = z - 1;
    if (i <= m) continue;
    const Point mp = path_cmd_end(cmds[static_cast<std::size_t>(m)]);
    if (tab.to[static_cast<std::size_t>(i)].dist(mp) <= 1e-6) continue;
    if (s != m && s != i) continue;
    noted[static_cast<std::size_t>(z)] = 1;
    any_noted = true;
  }
  std::vector<std::int32_t> new_index(cmds.size());
  if (any_noted) {
    Cmds rebuilt;
    rebuilt.reserve(cmds.size() + 4);
    for (std::size_t k = 0; k < cmds.size(); ++k) {
      if (noted[k]) {
        const std::int32_t m = tab.move[k];
        const Point mp = path_cmd_end(cmds[static_cast<std::size_t>(m)]);
        rebuilt.push_back(make_cmd('L', {mp.x, mp.y}));
      }
      new_index[k] = static_cast<std::int32_t>(rebuilt.size());
      rebuilt.push_back(cmds[k]);
    }
    cmds = std::move(rebuilt);
    tab = anchor_tables(cmds);
  } else {
    for (std::size_t k = 0; k < cmds.size(); ++k) new_index[k] = static_cast<std::int32_t>(k);
  }
  const std::int32_t count = static_cast<std::int32_t>(cmds.size());
  auto cmd = [&](std::int32_t i) -> const PathCmd& { return cmds[static_cast<std::size_t>(i)]; };
  std::vector<std::int32_t> list;
  for (std::int32_t s : selected) {
    if (s < 0 || s >= old_count) continue;
    std::int32_t n = new_index[static_cast<std::size_t>(s)];
    if (cmd(n).cmd == 'Z') continue;
    if (cmd(n).cmd == 'M') {
      const std::int32_t z = find_close(n);
      if (z >= 0 && n < z - 1 &&
          tab.to[static_cast<std::size_t>(z - 1)].dist(path_cmd_end(cmd(n))) <= 1e-6) {
        n = z - 1;
      }
    }
    if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
  }
  if (nodes) *nodes = list;
  if (list.empty()) return {};
  struct HandleRec {
    std::int32_t node, next;
    Point point, tangent;
    double in_len, out_len;
  };
  std::vector<HandleRec> recs;
  for (std::int32_t n : list) {
    if (n < 1 || cmd(n).cmd == 'M' || cmd(n).cmd == 'Z') continue;
    std::int32_t next = n + 1;
    if (next >= count || cmd(next).cmd == 'M') continue;
    if (cmd(next).cmd == 'Z') {
      const std::int32_t m = tab.move[static_cast<std::size_t>(n)];
      if (m < 0 || tab.to[static_cast<std::size_t>(n)].dist(path_cmd_end(cmd(m))) > 1e-6) continue;
      next = m + 1;
      if (next == n || next >= count || cmd(next).cmd == 'M' || cmd(next).cmd == 'Z') continue;
    }
    if (!smoothable(cmd(n).cmd) || !smoothable(cmd(next).cmd)) continue;
    const Point a = tab.from[static_cast<std::size_t>(n)];
    const Point p = tab.to[static_cast<std::size_t>(n)];
    const Point b = tab.to[static_cast<std::size_t>(next)];
    const double chord = b.dist(a);
    if (!(chord > 1e-6)) continue;
    const double in_len = p.dist(a) / 3, out_len = b.dist(p) / 3;
    if (!(in_len > 1e-6 && out_len > 1e-6)) continue;
    recs.push_back(
        HandleRec{n, next, p, Point{(b.x - a.x) / chord, (b.y - a.y) / chord}, in_len, out_len});
  }
  if (recs.empty()) return {};
  std::vector<std::int32_t> touched;
  for (const HandleRec& r : recs) {
    touched.push_back(r.node);
    touched.push_back(r.next);
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  // Smooth shorthands first, from the highest down, so each still reflects its unconverted
  // predecessor; then everything else that is not yet a cubic.
  for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
    const char c = cmd(*it).cmd;
    if (c == 'S' || c == 'T') to_cubic(cmds, static_cast<std::size_t>(*it), tab.from);
  }
  for (std::int32_t i : touched) {
    if (cmd(i).cmd != 'C') to_cubic(cmds, static_cast<std::size_t>(i), tab.from);
  }
  for (const HandleRec& r : recs) {
    PathCmd& a = cmds[static_cast<std::size_t>(r.node)];
    PathCmd& b = cmds[static_cast<std::size_t>(r.next)];
    if (a.cmd != 'C' || b.cmd != 'C') continue;
    a.args[2] = r.point.x - r.tangent.x * r.in_len;
    a.args[3] = r.point.y - r.tangent.y * r.in_len;
    b.args[0] = r.point.x + r.tangent.x * r.out_len;
    b.args[1] = r.point.y + r.tangent.y * r.out_len;
  }
  std::string out = write_path_cmds(cmds);
  return out == before ? std::string() : out;
}

}  // namespace svgscene
