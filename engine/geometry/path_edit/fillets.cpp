#include "geometry/path_edit/fillets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "geometry/path_edit/path_cmd.h"
#include "geometry/path_edit/path_walk.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

using Cmds = std::vector<PathCmd>;

struct FilletPlan {
  std::int32_t at = 0;
  std::int32_t insert_at = 0;
  std::int32_t move_start = -1;
  bool closing = false;
  Point p1, p2, control;
  bool curved = false;
  char in_kind = 0;
  char out_kind = 0;
  Point p1_shift, p2_shift;
};

Point sub(const Point& a, const Point& b) { return Point{a.x - b.x, a.y - b.y}; }
Point add(const Point& a, const Point& b) { return Point{a.x + b.x, a.y + b.y}; }
Point scaled(const Point& a, double k) { return Point{a.x * k, a.y * k}; }

bool straight_plan(const Point& v, const Point& a_pt, const Point& b_pt, double radius,
                   FilletPlan& plan) {
  const Point a = sub(a_pt, v), b = sub(b_pt, v);
  const double la = a.length(), lb = b.length();
  if (la < 1e-6 || lb < 1e-6) return false;
  const double s = std::min({lb / 2, la / 2, radius});
  plan.p1 = add(v, scaled(a, s / la));
  plan.p2 = add(v, scaled(b, s / lb));
  plan.control = v;
  return true;
}

bool is_clq(char c) { return c == 'C' || c == 'L' || c == 'Q'; }

// Appends a number with "%.3f" in the C locale; a non-finite number is written "0", as everywhere
// else in path data, never as "inf" or "nan".
void append_fixed3(std::string& out, double v) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  if (res.ec != std::errc() || !std::isfinite(v)) {
    out += '0';
    return;
  }
  out.append(buf, res.ptr);
}

void append_xy3(std::string& out, const Point& p) {
  append_fixed3(out, p.x);
  out += ',';
  append_fixed3(out, p.y);
}

void round_ring(std::vector<Point>& pts, bool& closed, double radius, std::string& out,
                bool& changed) {
  if (closed && pts.size() >= 3) {
    // A last point on the first one is the same anchor; a ring left with fewer than three is
    // written as it came, that point included.
    std::size_t d = pts.size();
    if (std::fabs(pts.back().x - pts.front().x) < 1e-9 &&
        std::fabs(pts.back().y - pts.front().y) < 1e-9) {
      --d;
    }
    if (d >= 3) {
      for (std::size_t h = 0; h < d; ++h) {
        const Point prev = pts[(h + d - 1) % d], cur = pts[h], next = pts[(h + 1) % d];
        const Point a = sub(prev, cur), b = sub(next, cur);
        double la = a.length(), lb = b.length();
        if (la == 0) la = 1;
        if (lb == 0) lb = 1;
        const double s = std::min({lb / 2, la / 2, radius});
        out += h == 0 ? 'M' : 'L';
        append_xy3(out, add(cur, scaled(a, s / la)));
        out += 'Q';
        append_xy3(out, cur);
        out += ' ';
        append_xy3(out, add(cur, scaled(b, s / lb)));
      }
      out += 'Z';
      changed = true;
      pts.clear();
      closed = false;
      return;
    }
  }
  for (std::size_t i = 0; i < pts.size(); ++i) {
    out += i == 0 ? 'M' : 'L';
    out += js_number_to_string(pts[i].x);
    out += ',';
    out += js_number_to_string(pts[i].y);
  }
  if (closed && !pts.empty()) out += 'Z';
  pts.clear();
  closed = false;
}

}  // namespace

std::string fillet_corners(std::string_view d, const std::vector<std::int32_t>& anchors,
                           double radius, std::vector<std::int32_t>* select) {
  if (select) select->clear();
  if (!(radius > 0)) return {};
  Cmds cmds = parse_path_cmds(d);
  if (cmds.empty() || anchors.empty()) return {};
  const std::int32_t n = static_cast<std::int32_t>(cmds.size());
  auto cmd = [&](std::int32_t i) -> const PathCmd& { return cmds[static_cast<std::size_t>(i)]; };
  auto pt = [&](std::int32_t i) { return path_cmd_end(cmd(i)); };
  std::vector<char> done(cmds.size(), 0);
  std::vector<FilletPlan> plans;

  // A general anchor j (not the start of a subpath).
  auto plan_general = [&](std::int32_t j) {
    if (done[static_cast<std::size_t>(j)]) return;
    done[static_cast<std::size_t>(j)] = 1;
    if (cmd(j).cmd == 'M' || j == 0) return;
    const std::int32_t o = j + 1 < n ? j + 1 : -1;
    const char in = cmd(j).cmd;
    const char out = o >= 0 ? cmd(o).cmd : 0;
    if (is_clq(in) && o >= 0 && is_clq(out) && (in != 'L' || out != 'L')) {
      if (cmd(j - 1).cmd == 'Z') return;
      const Point r = pt(j), p = pt(j - 1), nx = pt(o);
      Point tin = in == 'Q'   ? Point{cmd(j).args[0], cmd(j).args[1]}
                  : in == 'C' ? Point{cmd(j).args[2], cmd(j).args[3]}
                              : p;
      if (tin.dist(r) <= 1e-6) tin = p;
      Point tout = out == 'L' ? nx : Point{cmd(o).args[0], cmd(o).args[1]};
      if (tout.dist(r) <= 1e-6) tout = nx;
      const Point din = sub(tin, r), dout = sub(tout, r);
      const double lin = din.length(), lout = dout.length();
      if (lin < 1e-6 || lout < 1e-6 || p.dist(r) < 1e-6 || nx.dist(r) < 1e-6) return;
      const double s = std::min({nx.dist(r) / 2, p.dist(r) / 2, radius});
      if (!(s > 1e-6)) return;
      FilletPlan plan;
      plan.at = j;
      plan.insert_at = j + 1;
      plan.p1 = add(r, scaled(din, s / lin));
      plan.p2 = add(r, scaled(dout, s / lout));
      plan.control = r;
      plan.curved = true;
      plan.in_kind = in;
      plan.out_kind = out;
      plan.p1_shift = sub(plan.p1, r);
      plan.p2_shift = sub(plan.p2, r);
      plans.push_back(plan);
      return;
    }
    if (in != 'L' || cmd(j - 1).cmd == 'Z' || o < 0) return;
    const Point v = pt(j), a = pt(j - 1);
    FilletPlan plan;
    plan.at = j;
    plan.insert_at = j + 1;
    if (out == 'L') {
      if (straight_plan(v, a, pt(o), radius, plan)) plans.push_back(plan);
    } else if (out == 'Z') {
      std::int32_t m = move_at_or_before(cmds, j);
      if (m < 0) m = 0;
      if (cmd(m).cmd != 'M') return;
      if (v.dist(pt(m)) > 1e-6) {
        if (straight_plan(v, a, pt(m), radius, plan)) plans.push_back(plan);
      } else {
        if (m + 1 >= n || cmd(m + 1).cmd != 'L') return;
        plan.move_start = m;
        if (straight_plan(v, a, pt(m + 1), radius, plan)) plans.push_back(plan);
      }
    }
  };

  for (std::int32_t idx : anchors) {
    if (idx < 0 || idx >= n) continue;
    if (cmd(idx).cmd == 'M') {
      std::int32_t z = -1;
      for (std::int32_t k = idx + 1; k < n; ++k) {
        if (cmd(k).cmd == 'M') break;
        if (cmd(k).cmd == 'Z') {
          z = k;
          break;
        }
      }
      if (z < 0 || !(idx < z - 1)) continue;
      if (pt(z - 1).dist(pt(idx)) <= 1e-6) {
        if (cmd(z - 1).cmd == 'L') plan_general(z - 1);
        continue;
      }
      if (done[static_cast<std::size_t>(idx)]) continue;
      done[static_cast<std::size_t>(idx)] = 1;
      if (cmd(idx + 1).cmd != 'L') continue;
      FilletPlan plan;
      plan.at = idx;
      plan.insert_at = z;
      plan.closing = true;
      if (straight_plan(pt(idx), pt(z - 1), pt(idx + 1), radius, plan)) plans.push_back(plan);
    } else {
      plan_general(idx);
    }
  }
  if (plans.empty()) return {};
  std::vector<std::int32_t> work;
  if (select) {
    for (std::int32_t idx : anchors) {
      if (idx >= 0 && idx < n) work.push_back(idx);
    }
  }
  std::stable_sort(plans.begin(), plans.end(), [](const FilletPlan& a, const FilletPlan& b) {
    if (a.insert_at != b.insert_at) return a.insert_at > b.insert_at;
    return a.closing && !b.closing;
  });
  auto shift = [&](std::int32_t from, std::int32_t by) {
    for (std::int32_t& w : work) {
      if (w >= from) w += by;
    }
  };
  for (const FilletPlan& p : plans) {
    const auto ins = cmds.begin() + p.insert_at;
    if (p.closing) {
      cmds[static_cast<std::size_t>(p.at)] = make_cmd('M', {p.p2.x, p.p2.y});
      cmds.insert(ins, make_cmd('Q', {p.control.x, p.control.y, p.p2.x, p.p2.y}));
      cmds.insert(cmds.begin() + p.insert_at, make_cmd('L', {p.p1.x, p.p1.y}));
      shift(p.insert_at, 2);
      work.push_back(p.insert_at);
      work.push_back(p.insert_at + 1);
      continue;
    }
    PathCmd& at = cmds[static_cast<std::size_t>(p.at)];
    if (p.curved) {
      if (p.in_kind == 'Q') {
        at.args[0] += p.p1_shift.x;
        at.args[1] += p.p1_shift.y;
        set_end(at, p.p1);
      } else if (p.in_kind == 'C') {
        at.args[2] += p.p1_shift.x;
        at.args[3] += p.p1_shift.y;
        set_end(at, p.p1);
      } else {
        set_end(at, p.p1);
      }
      if (p.out_kind == 'Q' || p.out_kind == 'C') {
        PathCmd& o = cmds[static_cast<std::size_t>(p.at) + 1];
        o.args[0] += p.p2_shift.x;
        o.args[1] += p.p2_shift.y;
      }
    } else {
      at = make_cmd('L', {p.p1.x, p.p1.y});
      if (p.move_start != -1) {
        cmds[static_cast<std::size_t>(p.move_start)] = make_cmd('M', {p.p2.x, p.p2.y});
      }
    }
    cmds.insert(cmds.begin() + p.insert_at,
                make_cmd('Q', {p.control.x, p.control.y, p.p2.x, p.p2.y}));
    shift(p.insert_at, 1);
    work.push_back(p.at);
    work.push_back(p.insert_at);
  }
  if (select) {
    std::sort(work.begin(), work.end());
    work.erase(std::unique(work.begin(), work.end()), work.end());
    for (std::int32_t w : work) {
      if (w >= 0 && static_cast<std::size_t>(w) < cmds.size()) select->push_back(w);
    }
  }
  return write_path_cmds(cmds);
}

std::string round_corners_whole(std::string_view d, double radius) {
  if (!(radius > 0)) return {};
  const Cmds cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  for (const PathCmd& c : cmds) {
    if (c.cmd != 'M' && c.cmd != 'L' && c.cmd != 'Z') return {};
  }
  std::vector<Point> pts;
  bool closed = false;
  bool changed = false;
  std::string out;
  for (const PathCmd& c : cmds) {
    if (c.cmd == 'L') {
      pts.push_back(path_cmd_end(c));
    } else if (c.cmd == 'Z') {
      closed = true;
    } else {
      round_ring(pts, closed, radius, out, changed);
      pts.push_back(path_cmd_end(c));
    }
  }
  round_ring(pts, closed, radius, out, changed);
  return changed ? out : std::string();
}

}  // namespace svgscene
