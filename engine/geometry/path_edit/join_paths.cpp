#include "geometry/path_edit/join_paths.h"

#include <cmath>
#include <vector>

#include "geometry/path_edit/arc_transform.h"
#include "geometry/path_edit/path_cmd.h"
#include "geometry/path_edit/path_walk.h"
#include "geometry/path_edit/resolved_segments.h"

namespace svgscene {

namespace {

using Cmds = std::vector<PathCmd>;

struct SubpathSpan {
  std::int32_t start = 0;
  std::int32_t last = 0;
  bool closed = false;
};

struct EndCandidate {
  std::size_t subpath = 0;
  bool at_start = false;
  Point point;
};

// One command of a subpath with its controls made explicit (S as C, T as Q).
using JoinSegment = ResolvedSegment;

// Spans from each M to the command before the next M (a Z included).
std::vector<SubpathSpan> list_subpaths(const Cmds& cmds) {
  std::vector<SubpathSpan> out;
  const std::int32_t n = static_cast<std::int32_t>(cmds.size());
  for (std::int32_t s = 0; s < n; ++s) {
    if (cmds[static_cast<std::size_t>(s)].cmd != 'M') continue;
    SubpathSpan span{s, s, false};
    std::int32_t k = s + 1;
    for (; k < n && cmds[static_cast<std::size_t>(k)].cmd != 'M'; ++k) {
      span.closed = span.closed || cmds[static_cast<std::size_t>(k)].cmd == 'Z';
    }
    span.last = k - 1;
    out.push_back(span);
    s = k - 1;
  }
  return out;
}

std::vector<EndCandidate> open_end_candidates(const Cmds& cmds,
                                              const std::vector<SubpathSpan>& spans) {
  std::vector<EndCandidate> out;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const SubpathSpan& s = spans[i];
    if (s.closed || s.start >= s.last) continue;
    out.push_back(EndCandidate{i, true, path_cmd_end(cmds[static_cast<std::size_t>(s.start)])});
    out.push_back(EndCandidate{i, false, path_cmd_end(cmds[static_cast<std::size_t>(s.last)])});
  }
  return out;
}

// The commands first..last (an M first) with the controls of smooth curves made explicit.
std::vector<JoinSegment> segment_records(const Cmds& cmds, std::int32_t first, std::int32_t last) {
  std::vector<JoinSegment> out;
  const Cmds span(cmds.begin() + first, cmds.begin() + last + 1);
  if (!resolve_segments(span, out)) out.clear();
  std::erase_if(out, [](const JoinSegment& r) { return r.kind == 'Z'; });
  return out;
}

std::vector<JoinSegment> reverse_segments(const std::vector<JoinSegment>& in) {
  std::vector<JoinSegment> out;
  if (in.empty()) return out;
  JoinSegment m;
  m.kind = 'M';
  m.end = in.back().end;
  out.push_back(m);
  for (std::size_t i = in.size() - 1; i >= 1; --i) {
    JoinSegment r = in[i];
    r.end = in[i - 1].end;
    if (r.kind == 'C') std::swap(r.c1, r.c2);
    if (r.kind == 'A') r.sweep = r.sweep == 0 ? 1 : 0;
    out.push_back(r);
  }
  return out;
}

void append_segments(Cmds& out, const std::vector<JoinSegment>& segs, bool with_move) {
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const JoinSegment& r = segs[i];
    if (i == 0) {
      if (with_move) out.push_back(make_cmd('M', {r.end.x, r.end.y}));
      continue;
    }
    switch (r.kind) {
      case 'A':
        out.push_back(make_cmd('A', {r.rx, r.ry, r.rotation, static_cast<double>(r.large_arc),
                                     static_cast<double>(r.sweep), r.end.x, r.end.y}));
        break;
      case 'Q':
        out.push_back(make_cmd('Q', {r.c1.x, r.c1.y, r.end.x, r.end.y}));
        break;
      case 'C':
        out.push_back(make_cmd('C', {r.c1.x, r.c1.y, r.c2.x, r.c2.y, r.end.x, r.end.y}));
        break;
      default:
        out.push_back(make_cmd('L', {r.end.x, r.end.y}));
        break;
    }
  }
}

void copy_range(Cmds& out, const Cmds& cmds, std::int32_t from, std::int32_t to_inclusive) {
  out.insert(out.end(), cmds.begin() + from, cmds.begin() + to_inclusive + 1);
}

void map_commands(Cmds& cmds, const Mat3& m) {
  auto map_at = [&](PathCmd& c, std::size_t i) {
    const Point p = m.apply(Point{c.args[i], c.args[i + 1]});
    c.args[i] = p.x;
    c.args[i + 1] = p.y;
  };
  for (PathCmd& c : cmds) {
    const std::size_t n = c.args.size();
    switch (c.cmd) {
      case 'M':
      case 'L':
      case 'T':
        if (n >= 2) map_at(c, 0);
        break;
      case 'Q':
      case 'S':
        if (n >= 4) {
          map_at(c, 0);
          map_at(c, 2);
        }
        break;
      case 'C':
        if (n >= 6) {
          map_at(c, 0);
          map_at(c, 2);
          map_at(c, 4);
        }
        break;
      case 'A':
        if (n >= 7) {
          const ArcParams mapped =
              transform_arc(ArcParams{c.args[0], c.args[1], c.args[2], c.args[3] != 0,
                                      c.args[4] != 0, Point{c.args[5], c.args[6]}},
                            m);
          c.args = {mapped.rx,
                    mapped.ry,
                    mapped.rotation,
                    mapped.large_arc ? 1.0 : 0.0,
                    mapped.sweep ? 1.0 : 0.0,
                    mapped.end.x,
                    mapped.end.y};
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::string join_anchor_points(std::string_view d, std::int32_t a, std::int32_t b,
                               std::int32_t* select) {
  if (select) *select = -1;
  const Cmds cmds = parse_path_cmds(d);
  const std::int32_t n = static_cast<std::int32_t>(cmds.size());
  if (n == 0 || a < 0 || b < 0 || a >= n || b >= n) return {};
  struct Range {
    std::int32_t start, last, end;  // end: one past the range's last command
    bool closed;
  };
  std::vector<Range> ranges;
  for (std::int32_t i = 0; i < n; ++i) {
    const char c = cmds[static_cast<std::size_t>(i)].cmd;
    if (c == 'M') {
      if (!ranges.empty()) ranges.back().end = i;
      ranges.push_back(Range{i, i, n, false});
    } else if (!ranges.empty()) {
      if (c == 'Z') {
        ranges.back().closed = true;
      } else {
        ranges.back().last = i;
      }
    }
  }
  auto find = [&](std::int32_t x) -> const Range* {
    for (const Range& r : ranges) {
      if (r.start <= x && x <= r.last) return &r;
    }
    return nullptr;
  };
  const Range* ra = find(a);
  const Range* rb = find(b);
  if (!ra || !rb || ra->closed || rb->closed || ra->start == ra->last || rb->start == rb->last) {
    return {};
  }
  if ((a != ra->start && a != ra->last) || (b != rb->start && b != rb->last)) return {};
  Cmds out;
  if (ra == rb) {
    for (const Range& r : ranges) {
      copy_range(out, cmds, r.start, r.end - 1);
      if (&r == ra) out.push_back(PathCmd{'Z', {}});
    }
  } else {
    for (const Range& r : ranges) {
      if (&r != ra && &r != rb) copy_range(out, cmds, r.start, r.end - 1);
    }
    std::vector<JoinSegment> la = segment_records(cmds, ra->start, ra->last);
    if (a == ra->start) la = reverse_segments(la);
    std::vector<JoinSegment> lb = segment_records(cmds, rb->start, rb->last);
    if (b != rb->start) lb = reverse_segments(lb);
    append_segments(out, la, true);
    const Point ea = la.back().end, sb = lb.front().end;
    if (!(std::fabs(ea.x - sb.x) < 0.5 && std::fabs(ea.y - sb.y) < 0.5)) {
      out.push_back(make_cmd('L', {sb.x, sb.y}));
    }
    append_segments(out, lb, false);
  }
  if (out.empty()) return {};
  return write_path_cmds(out);
}

std::string join_path_ends(std::string_view d, std::int32_t a, std::string_view d2, std::int32_t b,
                           const double* matrix, double tolerance, JoinEndsInfo* info) {
  if (info) *info = JoinEndsInfo{};
  const Cmds c1 = parse_path_cmds(d);
  Cmds c2 = parse_path_cmds(d2);
  if (c1.empty() || c2.empty()) return {};
  if (matrix) {
    for (int i = 0; i < 6; ++i) {
      if (!std::isfinite(matrix[i])) return {};
    }
    map_commands(c2, Mat3{matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]});
  }
  const std::vector<SubpathSpan> s1 = list_subpaths(c1), s2 = list_subpaths(c2);
  std::vector<EndCandidate> e1 = open_end_candidates(c1, s1), e2 = open_end_candidates(c2, s2);
  auto restrict = [](std::vector<EndCandidate>& cands, const std::vector<SubpathSpan>& spans,
                     std::int32_t node) {
    if (node < 0) return;
    for (const EndCandidate& c : cands) {
      const SubpathSpan& s = spans[c.subpath];
      if ((c.at_start ? s.start : s.last) == node) {
        cands = {c};
        return;
      }
    }
    cands.clear();
  };
  restrict(e1, s1, a);
  restrict(e2, s2, b);
  if (e1.empty() || e2.empty()) return {};
  const EndCandidate* best1 = nullptr;
  const EndCandidate* best2 = nullptr;
  double best = 0;
  for (const EndCandidate& x : e1) {
    for (const EndCandidate& y : e2) {
      const double dd = x.point.dist(y.point);
      if (!best1 || dd < best) {
        best = dd;
        best1 = &x;
        best2 = &y;
      }
    }
  }
  const SubpathSpan& span1 = s1[best1->subpath];
  const SubpathSpan& span2 = s2[best2->subpath];
  std::vector<JoinSegment> l1 = segment_records(c1, span1.start, span1.last);
  std::vector<JoinSegment> l2 = segment_records(c2, span2.start, span2.last);
  if (l1.size() < 2 || l2.size() < 2) return {};
  const bool rev_a = best1->at_start;
  const bool rev_b = !best2->at_start;
  if (rev_a) l1 = reverse_segments(l1);
  if (rev_b) l2 = reverse_segments(l2);
  Cmds out;
  const std::int32_t first_move1 = s1.front().start;
  out.insert(out.end(), c1.begin(), c1.begin() + first_move1);
  std::int32_t joint = -1, bridge = -1;
  for (std::size_t i = 0; i < s1.size(); ++i) {
    if (i != best1->subpath) {
      copy_range(out, c1, s1[i].start, s1[i].last);
      continue;
    }
    append_segments(out, l1, true);
    joint = static_cast<std::int32_t>(out.size()) - 1;
    const Point ea = l1.back().end, sb = l2.front().end;
    if (ea.dist(sb) > tolerance) {
      out.push_back(make_cmd('L', {sb.x, sb.y}));
      bridge = static_cast<std::int32_t>(out.size()) - 1;
    }
    append_segments(out, l2, false);
  }
  for (std::size_t i = 0; i < s2.size(); ++i) {
    if (i != best2->subpath) copy_range(out, c2, s2[i].start, s2[i].last);
  }
  if (out.empty()) return {};
  if (info) *info = JoinEndsInfo{joint, bridge, rev_a, rev_b};
  return write_path_cmds(out);
}

}  // namespace svgscene
