#include "geometry/path_edit/scissors.h"

#include <cmath>
#include <vector>

#include "scene/writer.h"

namespace svgscene {

namespace {

constexpr double kStep = 1.0 / 36;
constexpr double kPi = 3.141592653589793;

bool load(std::string_view d, std::vector<ResolvedSegment>& segs) {
  return resolve_segments(parse_path_cmds(d), segs);
}

double dist(const Point& a, double x, double y) {
  const double dx = a.x - x, dy = a.y - y;
  return std::sqrt(dx * dx + dy * dy);
}

Point lerp(const Point& a, const Point& b, double t) {
  return Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

void put_xy(std::string& out, const Point& p, double scale) {
  out += cut_number(p.x, scale);
  out += ',';
  out += cut_number(p.y, scale);
}

}  // namespace

std::string cut_number(double v, double scale) {
  if (!std::isfinite(v)) return "0";
  const double scaled = v * scale;
  // Beyond the range where truncation can matter, the number stands as it is.
  if (!std::isfinite(scaled)) return js_number_to_string(v);
  return js_number_to_string(std::trunc(scaled) / scale);
}

std::string write_cut_segment(const ResolvedSegment& s, double scale) {
  std::string out;
  switch (s.kind) {
    case 'M':
    case 'L':
      out += s.kind;
      put_xy(out, s.end, scale);
      break;
    case 'C':
      out += 'C';
      put_xy(out, s.c1, scale);
      out += ' ';
      put_xy(out, s.c2, scale);
      out += ' ';
      put_xy(out, s.end, scale);
      break;
    case 'Q':
      out += 'Q';
      put_xy(out, s.c1, scale);
      out += ' ';
      put_xy(out, s.end, scale);
      break;
    case 'A':
      out += 'A';
      out += cut_number(s.rx, scale);
      out += ',';
      out += cut_number(s.ry, scale);
      out += ' ';
      out += cut_number(s.rotation, scale);
      out += ' ';
      out += s.large_arc != 0 ? '1' : '0';
      out += ',';
      out += s.sweep != 0 ? '1' : '0';
      out += ' ';
      put_xy(out, s.end, scale);
      break;
    case 'Z':
      out += 'Z';
      break;
    default:
      break;
  }
  return out;
}

namespace {

ScissorsHit nearest_on(const std::vector<ResolvedSegment>& segs, double x, double y) {
  ScissorsHit hit;
  double best = 1e300;
  Point cur, start;
  bool have_start = false;
  auto sample = [&](const ResolvedSegment& seg, std::size_t index, const Point& from,
                    const ArcCenter& arc) {
    for (int k = 1; k <= 35; ++k) {
      const double t = k / 36.0;
      Point p;
      if (!segment_point_at(seg, t, from, start, arc, p)) return;
      const double dd = dist(p, x, y);
      if (dd < best) {
        best = dd;
        hit = ScissorsHit{true, static_cast<std::int32_t>(index), t, p.x, p.y};
      }
    }
  };
  const ArcCenter no_arc;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const ResolvedSegment& s = segs[i];
    switch (s.kind) {
      case 'M':
        cur = start = s.end;
        have_start = true;
        break;
      case 'Z':
        if (have_start) sample(s, i, cur, no_arc);
        cur = start;
        break;
      case 'A': {
        const ArcCenter ac = arc_center(s, cur);
        if (ac.valid) sample(s, i, cur, ac);
        cur = s.end;
        break;
      }
      default:
        sample(s, i, cur, no_arc);
        cur = s.end;
        break;
    }
  }
  return hit;
}

}  // namespace

ScissorsHit scissors_nearest(std::string_view d, double x, double y) {
  std::vector<ResolvedSegment> segs;
  if (!load(d, segs)) return ScissorsHit{};
  return nearest_on(segs, x, y);
}

ScissorsHit scissors_nearest_refined(std::string_view d, double x, double y) {
  // One parse serves both the sampling and the refinement.
  std::vector<ResolvedSegment> segs;
  if (!load(d, segs)) return ScissorsHit{};
  ScissorsHit hit = nearest_on(segs, x, y);
  if (!hit.found) return hit;
  const std::int32_t g = hit.segment;
  if (g < 1 || static_cast<std::size_t>(g) >= segs.size()) return hit;
  const ResolvedSegment& seg = segs[static_cast<std::size_t>(g)];
  const Point s = segs[static_cast<std::size_t>(g - 1)].end;
  Point z0;
  for (std::int32_t k = g - 1; k >= 0; --k) {
    if (segs[static_cast<std::size_t>(k)].kind == 'M') {
      z0 = segs[static_cast<std::size_t>(k)].end;
      break;
    }
  }
  ArcCenter ac;
  if (seg.kind == 'A') {
    ac = arc_center(seg, s);
    if (!ac.valid) return hit;
  }
  auto f = [&](double u) {
    Point p;
    if (!segment_point_at(seg, u, s, z0, ac, p)) return 1e300;
    return dist(p, x, y);
  };
  double lo = std::fmax(1e-6, hit.t - kStep);
  double hi = std::fmin(0.999999, hit.t + kStep);
  const double g_ratio = 0.6180339887498949;
  double x1 = hi - g_ratio * (hi - lo), x2 = lo + g_ratio * (hi - lo);
  double f1 = f(x1), f2 = f(x2);
  for (int iter = 0; hi - lo > 1e-12 && iter < 60; ++iter) {
    if (f2 < f1) {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g_ratio * (hi - lo);
      f2 = f(x2);
    } else {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g_ratio * (hi - lo);
      f1 = f(x1);
    }
  }
  const double u = (lo + hi) / 2;
  const double fu = f(u);
  Point p;
  if (dist(Point{hit.x, hit.y}, x, y) >= fu && segment_point_at(seg, u, s, z0, ac, p)) {
    hit.t = u;
    hit.x = p.x;
    hit.y = p.y;
  }
  return hit;
}

ScissorsSplit scissors_split(std::string_view d, std::int32_t g, double t, double scale) {
  ScissorsSplit fail;
  if (!std::isfinite(scale) || !(scale > 0) || !std::isfinite(t)) return fail;
  std::vector<ResolvedSegment> r;
  if (!load(d, r)) return fail;
  const std::int32_t n = static_cast<std::int32_t>(r.size());
  if (g <= 0 || g >= n) return fail;
  auto at = [&](std::int32_t i) -> const ResolvedSegment& {
    return r[static_cast<std::size_t>(i)];
  };
  std::int32_t s = -1;
  for (std::int32_t k = g; k >= 1; --k) {
    if (at(k).kind == 'M') {
      s = k;
      break;
    }
  }
  if (s < 0) {
    if (at(0).kind != 'M') return fail;
    s = 0;
  }
  std::int32_t e = n;
  for (std::int32_t k = s + 1; k < n; ++k) {
    if (at(k).kind == 'M') {
      e = k;
      break;
    }
  }
  const ResolvedSegment& rec = at(g);
  const Point p0 = at(g - 1).end;
  const Point sub_start = at(s).end;
  ResolvedSegment h1 = rec, h2 = rec;
  Point p;
  switch (rec.kind) {
    case 'L':
    case 'Z': {
      const Point end = rec.kind == 'Z' ? sub_start : rec.end;
      p = lerp(p0, end, t);
      h1 = ResolvedSegment{};
      h1.kind = 'L';
      h1.end = p;
      h2 = h1;
      h2.end = end;
      break;
    }
    case 'Q': {
      const Point a = lerp(p0, rec.c1, t), b = lerp(rec.c1, rec.end, t);
      p = lerp(a, b, t);
      h1.c1 = a;
      h1.end = p;
      h2.c1 = b;
      break;
    }
    case 'C': {
      const Point a = lerp(p0, rec.c1, t), b = lerp(rec.c1, rec.c2, t),
                  c = lerp(rec.c2, rec.end, t);
      const Point dd = lerp(a, b, t), ee = lerp(b, c, t);
      p = lerp(dd, ee, t);
      h1.c1 = a;
      h1.c2 = dd;
      h1.end = p;
      h2.c1 = ee;
      h2.c2 = c;
      break;
    }
    case 'A': {
      const ArcCenter ac = arc_center(rec, p0);
      if (!ac.valid) return fail;
      p = arc_point(ac, ac.theta1 + t * ac.delta_theta);
      h1.rx = h2.rx = ac.radii.x;
      h1.ry = h2.ry = ac.radii.y;
      h1.rotation = h2.rotation = ac.phi_degrees;
      h1.large_arc = std::fabs(t * ac.delta_theta) > kPi ? 1 : 0;
      h2.large_arc = std::fabs((1 - t) * ac.delta_theta) > kPi ? 1 : 0;
      h1.end = p;
      break;
    }
    default:
      return fail;
  }
  auto write_range = [&](std::string& out, std::int32_t from, std::int32_t to, bool skip_z,
                         Point* last) {
    for (std::int32_t k = from; k < to; ++k) {
      if (skip_z && at(k).kind == 'Z') continue;
      out += write_cut_segment(at(k), scale);
      if (last) *last = at(k).end;
    }
  };
  auto head = [&] {
    std::string m = "M";
    put_xy(m, p, scale);
    return m;
  };
  bool closed = false;
  for (std::int32_t k = s; k < e; ++k) closed = closed || at(k).kind == 'Z';
  ScissorsSplit out;
  out.ok = true;
  if (!closed) {
    write_range(out.first, 0, g, false, nullptr);
    out.first += write_cut_segment(h1, scale);
    write_range(out.first, e, n, false, nullptr);
    out.second = head() + write_cut_segment(h2, scale);
    write_range(out.second, g + 1, e, false, nullptr);
    return out;
  }
  out.closed = true;
  std::string ring = head() + write_cut_segment(h2, scale);
  Point last = h2.end;
  write_range(ring, g + 1, e, true, &last);
  if (rec.kind != 'Z' && last.dist(sub_start) > 0.001) {
    ring += 'L';
    put_xy(ring, sub_start, scale);
  }
  write_range(ring, s + 1, g, false, nullptr);
  ring += write_cut_segment(h1, scale);
  if (s == 0 && e == n) {
    out.first = std::move(ring);
    return out;
  }
  write_range(out.first, 0, s, false, nullptr);
  write_range(out.first, e, n, false, nullptr);
  out.second = std::move(ring);
  out.ring_in_second = true;
  return out;
}

}  // namespace svgscene
