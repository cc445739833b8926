#include "geometry/path_edit/resolved_segments.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

bool resolve_segments(const std::vector<PathCmd>& cmds, std::vector<ResolvedSegment>& out) {
  std::vector<ResolvedSegment> res;
  res.reserve(cmds.size());
  Point cur, start;
  bool seen_move = false;
  bool prev_drawing = false;
  char prev_kind = 0;
  Point prev_c1, prev_c2;
  for (const PathCmd& c : cmds) {
    const int need = path_cmd_arg_count(c.cmd);
    if (need < 0 || c.args.size() < static_cast<std::size_t>(need)) return false;
    ResolvedSegment r;
    const double* a = c.args.data();
    if (c.cmd == 'Z') {
      r.kind = 'Z';
      r.end = start;
      cur = start;
      prev_drawing = false;
      res.push_back(r);
      continue;
    }
    if (c.cmd == 'M') {
      r.kind = 'M';
      r.end = Point{a[0], a[1]};
      start = cur = r.end;
      prev_drawing = false;
      seen_move = true;
      res.push_back(r);
      continue;
    }
    if (!seen_move) return false;
    switch (c.cmd) {
      case 'L':
        r.kind = 'L';
        r.end = Point{a[0], a[1]};
        break;
      case 'C':
        r.kind = 'C';
        r.c1 = Point{a[0], a[1]};
        r.c2 = Point{a[2], a[3]};
        r.end = Point{a[4], a[5]};
        break;
      case 'Q':
        r.kind = 'Q';
        r.c1 = Point{a[0], a[1]};
        r.end = Point{a[2], a[3]};
        break;
      case 'A':
        r.kind = 'A';
        r.rx = a[0];
        r.ry = a[1];
        r.rotation = a[2];
        r.large_arc = a[3] != 0 ? 1 : 0;
        r.sweep = a[4] != 0 ? 1 : 0;
        r.end = Point{a[5], a[6]};
        break;
      case 'S':
        r.kind = 'C';
        r.c1 = (prev_drawing && prev_kind == 'C')
                   ? Point{2 * cur.x - prev_c2.x, 2 * cur.y - prev_c2.y}
                   : cur;
        r.c2 = Point{a[0], a[1]};
        r.end = Point{a[2], a[3]};
        break;
      case 'T':
        r.kind = 'Q';
        r.c1 = (prev_drawing && prev_kind == 'Q')
                   ? Point{2 * cur.x - prev_c1.x, 2 * cur.y - prev_c1.y}
                   : cur;
        r.end = Point{a[0], a[1]};
        break;
      default:
        return false;
    }
    cur = r.end;
    prev_drawing = true;
    prev_kind = r.kind;
    prev_c1 = r.c1;
    prev_c2 = r.c2;
    res.push_back(r);
  }
  out = std::move(res);
  return true;
}

ArcCenter arc_center(const ResolvedSegment& seg, const Point& p0) {
  ArcCenter ac;
  if (seg.rx == 0 || seg.ry == 0) return ac;
  const Point p1 = seg.end;
  if (std::fabs(p0.x - p1.x) < 1e-9 && std::fabs(p0.y - p1.y) < 1e-9) return ac;
  const double phi = kPi * seg.rotation / 180;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
  const double xp = cs * dx + sn * dy;
  const double yp = -sn * dx + cs * dy;
  double rx = std::fabs(seg.rx), ry = std::fabs(seg.ry);
  const double lambda = xp * xp / (rx * rx) + yp * yp / (ry * ry);
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double den = rx2 * yp * yp + ry2 * xp * xp;
  if (den == 0) return ac;
  double k = std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * yp * yp - ry2 * xp * xp) / den));
  if (seg.large_arc == seg.sweep) k = -k;
  const double cxp = k * rx * yp / ry;
  const double cyp = -k * ry * xp / rx;
  const double ux = (xp - cxp) / rx, uy = (yp - cyp) / ry;
  const double vx = (-xp - cxp) / rx, vy = (-yp - cyp) / ry;
  const double ulen = std::sqrt(ux * ux + uy * uy);
  const double vlen = std::sqrt(vx * vx + vy * vy);
  double theta1 = 0;
  if (ulen != 0) {
    theta1 = std::acos(std::clamp(ux / ulen, -1.0, 1.0));
    if (uy < 0) theta1 = -theta1;
  }
  double delta = 0;
  if (ulen * vlen != 0) {
    delta = std::acos(std::clamp((ux * vx + uy * vy) / (ulen * vlen), -1.0, 1.0));
    if (ux * vy - uy * vx < 0) delta = -delta;
  }
  if (seg.sweep == 0 && delta > 0) delta -= kTwoPi;
  if (seg.sweep != 0 && delta < 0) delta += kTwoPi;
  ac.center =
      Point{cs * cxp - sn * cyp + (p0.x + p1.x) / 2, sn * cxp + cs * cyp + (p0.y + p1.y) / 2};
  ac.radii = Point{rx, ry};
  ac.phi = phi;
  ac.cos_phi = cs;
  ac.sin_phi = sn;
  ac.phi_degrees = seg.rotation;
  ac.theta1 = theta1;
  ac.delta_theta = delta;
  ac.sweep = seg.sweep != 0 ? 1 : 0;
  ac.valid = std::isfinite(ac.center.x) && std::isfinite(ac.center.y) && std::isfinite(rx) &&
             std::isfinite(ry) && std::isfinite(theta1) && std::isfinite(delta) &&
             std::isfinite(phi);
  return ac;
}

Point arc_point(const ArcCenter& arc, double a) {
  const double cp = arc.cos_phi, sp = arc.sin_phi;
  const double ca = std::cos(a), sa = std::sin(a);
  return Point{arc.center.x + arc.radii.x * cp * ca - arc.radii.y * sp * sa,
               arc.center.y + arc.radii.x * sp * ca + arc.radii.y * cp * sa};
}

bool segment_point_at(const ResolvedSegment& seg, double t, const Point& s, const Point& z0,
                      const ArcCenter& arc, Point& out) {
  const double u = 1 - t;
  switch (seg.kind) {
    case 'A':
      if (!arc.valid) return false;
      out = arc_point(arc, arc.theta1 + t * arc.delta_theta);
      return true;
    case 'C': {
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      out = Point{a * s.x + b * seg.c1.x + c * seg.c2.x + d * seg.end.x,
                  a * s.y + b * seg.c1.y + c * seg.c2.y + d * seg.end.y};
      return true;
    }
    case 'Q': {
      const double a = u * u, b = 2 * u * t, c = t * t;
      out = Point{a * s.x + b * seg.c1.x + c * seg.end.x, a * s.y + b * seg.c1.y + c * seg.end.y};
      return true;
    }
    case 'L':
      out = Point{s.x + t * (seg.end.x - s.x), s.y + t * (seg.end.y - s.y)};
      return true;
    case 'Z':
      out = Point{s.x + t * (z0.x - s.x), s.y + t * (z0.y - s.y)};
      return true;
    default:
      return false;
  }
}

}  // namespace svgscene
