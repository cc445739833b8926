#include "geometry/distort/distort_functions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace svgscene {

namespace {

Point add(Point a, Point b) { return Point{a.x + b.x, a.y + b.y}; }
Point sub(Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; }
Point mul(Point a, double k) { return Point{a.x * k, a.y * k}; }
bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Cubic line_piece(Point a, Point b) {
  const Point d = sub(b, a);
  return Cubic{a, add(a, mul(d, 1.0 / 3.0)), add(a, mul(d, 2.0 / 3.0)), b};
}

// Whether a piece is a straight run from p0 to p3: both controls on the chord, inside it.
bool straight_piece(const Cubic& c) {
  const Point chord = sub(c.p3, c.p0);
  const double len = chord.length();
  if (len < 1e-9) return false;
  for (const Point& ctl : {c.c1, c.c2}) {
    const Point rel = sub(ctl, c.p0);
    const double dist = std::fabs(-chord.y * rel.x + chord.x * rel.y) / len;
    const double along = (rel.x * chord.x + rel.y * chord.y) / (len * len);
    if (!(dist <= 1e-6) || !(along > -1e-6 && along < 1.000001)) return false;
  }
  return true;
}

// De Casteljau split at t: the first part into `left`, the rest into `right`.
void split_cubic(const Cubic& c, double t, Cubic& left, Cubic& right) {
  const auto lerp = [t](Point a, Point b) { return add(a, mul(sub(b, a), t)); };
  const Point ab = lerp(c.p0, c.c1), bc = lerp(c.c1, c.c2), cd = lerp(c.c2, c.p3);
  const Point abc = lerp(ab, bc), bcd = lerp(bc, cd);
  const Point mid = lerp(abc, bcd);
  left = Cubic{c.p0, ab, abc, mid};
  right = Cubic{mid, bcd, cd, c.p3};
}

Point cubic_at(const Cubic& c, double t) {
  const double u = 1 - t;
  return add(add(mul(c.p0, u * u * u), mul(c.c1, 3 * u * u * t)),
             add(mul(c.c2, 3 * u * t * t), mul(c.p3, t * t * t)));
}

Point cubic_tangent(const Cubic& c, double t) {
  const double u = 1 - t;
  return add(add(mul(sub(c.c1, c.p0), 3 * u * u), mul(sub(c.c2, c.c1), 6 * u * t)),
             mul(sub(c.p3, c.c2), 3 * t * t));
}

double rect_diagonal(const Rect& r) { return std::hypot(r.x1 - r.x0, r.y1 - r.y0); }

// Marsaglia's 32-bit xorshift: the same seed gives the same offsets on every run.
struct XorShift32 {
  std::uint32_t state;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

}  // namespace

std::vector<CubicSubpath> to_cubic_subpaths(const PathData& path) {
  std::vector<CubicSubpath> out;
  CubicSubpath current;
  Point cur{}, start{};
  bool started = false;
  auto add_line = [&](Point p) {
    if (cur.dist(p) > 1e-9) current.pieces.push_back(line_piece(cur, p));
    cur = p;
  };
  for (const PathSeg& seg : path.segs) {
    if (seg.kind != SegKind::MoveTo && seg.kind != SegKind::Close && !started) start = cur;
    switch (seg.kind) {
      case SegKind::MoveTo:
        if (started && !current.pieces.empty()) out.push_back(std::move(current));
        current = CubicSubpath{};
        cur = start = seg.pts[0];
        started = false;
        continue;
      case SegKind::LineTo:
        add_line(seg.pts[0]);
        break;
      case SegKind::QuadTo: {
        const Point q = seg.pts[0], p = seg.pts[1];
        current.pieces.push_back(Cubic{cur, add(cur, mul(sub(q, cur), 2.0 / 3.0)),
                                       add(p, mul(sub(q, p), 2.0 / 3.0)), p});
        cur = p;
        break;
      }
      case SegKind::CubicTo:
        current.pieces.push_back(Cubic{cur, seg.pts[0], seg.pts[1], seg.pts[2]});
        cur = seg.pts[2];
        break;
      case SegKind::ArcTo:
        arc_to_cubics(cur, seg.rx, seg.ry, seg.rotation, seg.large_arc, seg.sweep, seg.pts[0],
                      current.pieces);
        cur = seg.pts[0];
        break;
      case SegKind::Close:
        if (started) {
          add_line(start);
          current.closed = true;
          if (!current.pieces.empty()) out.push_back(std::move(current));
        }
        current = CubicSubpath{};
        cur = start;
        started = false;
        continue;
    }
    started = true;
  }
  if (started && !current.pieces.empty()) out.push_back(std::move(current));
  return out;
}

PathData from_cubic_subpaths(const std::vector<CubicSubpath>& subpaths) {
  PathData out;
  for (const CubicSubpath& sp : subpaths) {
    if (sp.pieces.empty()) continue;
    const Point first = sp.pieces.front().p0;
    if (!finite(first)) return PathData{};
    PathSeg move;
    move.kind = SegKind::MoveTo;
    move.pts[0] = first;
    out.segs.push_back(move);
    for (std::size_t i = 0; i < sp.pieces.size(); ++i) {
      const Cubic& c = sp.pieces[i];
      if (!finite(c.c1) || !finite(c.c2) || !finite(c.p3)) return PathData{};
      const bool straight = straight_piece(c);
      if (straight && sp.closed && i + 1 == sp.pieces.size() && c.p3.dist(first) <= 1e-9) continue;
      PathSeg seg;
      if (straight) {
        seg.kind = SegKind::LineTo;
        seg.pts[0] = c.p3;
      } else {
        seg.kind = SegKind::CubicTo;
        seg.pts = {c.c1, c.c2, c.p3};
      }
      out.segs.push_back(seg);
    }
    if (sp.closed) {
      PathSeg close;
      close.kind = SegKind::Close;
      out.segs.push_back(close);
    }
  }
  return out;
}

std::vector<CubicSubpath> map_cubic_subpaths(const std::vector<CubicSubpath>& subpaths,
                                             const DistortPointMap& map, double tolerance) {
  std::vector<CubicSubpath> out;
  out.reserve(subpaths.size());
  for (const CubicSubpath& sp : subpaths) {
    CubicSubpath mapped;
    mapped.closed = sp.closed;
    auto push = [&](const Cubic& c) {
      mapped.pieces.push_back(Cubic{map(c.p0), map(c.c1), map(c.c2), map(c.p3)});
    };
    for (const Cubic& c : sp.pieces) {
      int n = 1;
      if (tolerance > 1e-9) {
        const double len = c.p0.dist(c.p3) + c.c1.dist(c.p0) + c.c2.dist(c.c1) + c.p3.dist(c.c2);
        // Clamped in double first: a huge or non-finite length must not reach the int cast.
        const double parts = std::ceil(len / tolerance);
        n = parts >= 64 ? 64 : (parts >= 1 ? static_cast<int>(parts) : 1);
      }
      if (n < 2) {
        push(c);
        continue;
      }
      Cubic rest = c;
      for (int k = n; k > 1; --k) {
        Cubic left, right;
        split_cubic(rest, 1.0 / k, left, right);
        push(left);
        rest = right;
      }
      push(rest);
    }
    if (!mapped.pieces.empty()) out.push_back(std::move(mapped));
  }
  return out;
}

DistortPathFn makePunkBloat(double k) {
  return [k](const PathData& path, const Rect&) -> PathData {
    std::vector<CubicSubpath> subs = to_cubic_subpaths(path);
    if (subs.empty()) return {};
    const Rect box = path.bbox();
    if (box.empty()) return {};
    const Point centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    for (CubicSubpath& sp : subs) {
      for (Cubic& c : sp.pieces) {
        const Point mid =
            add(add(mul(c.p0, 0.125), mul(c.c1, 0.375)), add(mul(c.c2, 0.375), mul(c.p3, 0.125)));
        const Point target = add(centre, mul(sub(mid, centre), 1 + k));
        const Point u =
            mul(sub(mul(sub(sub(mul(target, 8), c.p0), c.p3), 1.0 / 3.0), add(c.c1, c.c2)), 0.5);
        c.c1 = add(c.c1, u);
        c.c2 = add(c.c2, u);
      }
    }
    return from_cubic_subpaths(subs);
  };
}

DistortPathFn makeTwirl(double turn) {
  return [turn](const PathData& path, const Rect& rect) -> PathData {
    const std::vector<CubicSubpath> subs = to_cubic_subpaths(path);
    if (subs.empty() || rect.empty()) return {};
    const double radius = 0.5 * rect_diagonal(rect);
    if (!(radius >= 1e-9)) return {};
    const Point centre{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
    const DistortPointMap map = [centre, radius, turn](const Point& p) {
      const Point d = sub(p, centre);
      const double w = 1 - d.length() / radius;
      if (!(w > 0)) return p;
      const double theta = w * turn;
      const double cs = std::cos(theta), sn = std::sin(theta);
      return Point{centre.x + d.x * cs - d.y * sn, centre.y + d.x * sn + d.y * cs};
    };
    return from_cubic_subpaths(map_cubic_subpaths(subs, map, radius / 12));
  };
}

DistortPathFn makeZigZag(double size, int ridges, bool smooth) {
  return [size, ridges, smooth](const PathData& path, const Rect&) -> PathData {
    const std::vector<CubicSubpath> subs = to_cubic_subpaths(path);
    if (subs.empty()) return {};
    std::vector<CubicSubpath> out;
    for (const CubicSubpath& sp : subs) {
      std::vector<Point> pts{sp.pieces.front().p0};
      std::uint64_t counter = 0;
      for (const Cubic& c : sp.pieces) {
        for (int i = 1; i <= ridges; ++i) {
          const double t = static_cast<double>(i) / (ridges + 1);
          Point tan = cubic_tangent(c, t);
          if (tan.length() < 1e-9) tan = sub(c.p3, c.p0);
          const double len = tan.length();
          if (!(len >= 1e-9)) continue;
          const double s = counter % 2 == 0 ? size : -size;
          pts.push_back(add(cubic_at(c, t), mul(Point{-tan.y, tan.x}, s / len)));
          ++counter;
        }
        pts.push_back(c.p3);
      }
      if (sp.closed && pts.size() > 1 && pts.back().dist(pts.front()) <= 1e-9) pts.pop_back();
      if (pts.size() < 2) continue;
      CubicSubpath built;
      built.closed = sp.closed;
      const std::size_t n = pts.size();
      const std::size_t pairs = sp.closed ? n : n - 1;
      for (std::size_t k = 0; k < pairs; ++k) {
        const Point a = pts[k], b = pts[(k + 1) % n];
        if (!smooth) {
          built.pieces.push_back(line_piece(a, b));
          continue;
        }
        Point before, after;
        if (sp.closed) {
          before = pts[(k + n - 1) % n];
          after = pts[(k + 2) % n];
        } else {
          before = k == 0 ? pts[0] : pts[k - 1];
          after = k + 2 < n ? pts[k + 2] : pts[n - 1];
        }
        built.pieces.push_back(Cubic{a, add(a, mul(sub(b, before), 1.0 / 6.0)),
                                     sub(b, mul(sub(after, a), 1.0 / 6.0)), b});
      }
      out.push_back(std::move(built));
    }
    return from_cubic_subpaths(out);
  };
}

DistortPathFn makeTweak(double h, double v, bool anchors, bool in, bool out_handles,
                        std::uint32_t seed) {
  return [=](const PathData& path, const Rect&) -> PathData {
    std::vector<CubicSubpath> subs = to_cubic_subpaths(path);
    if (subs.empty()) return {};
    XorShift32 rng{seed == 0 ? 2654435769u : seed};
    auto draw = [&] {
      const double a = rng.next();
      const double b = rng.next();
      return Point{(2 * a / 4294967295.0 - 1) * h, (2 * b / 4294967295.0 - 1) * v};
    };
    for (CubicSubpath& sp : subs) {
      const std::size_t pieces = sp.pieces.size();
      std::vector<Point> anchor_pts;
      anchor_pts.reserve(pieces + 1);
      for (const Cubic& c : sp.pieces) anchor_pts.push_back(c.p0);
      if (!sp.closed) anchor_pts.push_back(sp.pieces.back().p3);
      std::vector<Point> outs(pieces), ins(pieces);
      for (std::size_t i = 0; i < pieces; ++i) {
        outs[i] = sub(sp.pieces[i].c1, sp.pieces[i].p0);
        ins[i] = sub(sp.pieces[i].c2, sp.pieces[i].p3);
      }
      if (anchors)
        for (Point& p : anchor_pts) p = add(p, draw());
      if (out_handles)
        for (Point& p : outs) p = add(p, draw());
      if (in)
        for (Point& p : ins) p = add(p, draw());
      const std::size_t count = anchor_pts.size();
      for (std::size_t i = 0; i < pieces; ++i) {
        const Point a = anchor_pts[i], b = anchor_pts[(i + 1) % count];
        sp.pieces[i] = Cubic{a, add(a, outs[i]), add(b, ins[i]), b};
      }
    }
    return from_cubic_subpaths(subs);
  };
}

DistortPathFn makeFreeDistort(const std::array<double, 8>& o) {
  return [o](const PathData& path, const Rect& rect) -> PathData {
    const std::vector<CubicSubpath> subs = to_cubic_subpaths(path);
    if (subs.empty() || rect.empty()) return {};
    const double w = rect.x1 - rect.x0, hgt = rect.y1 - rect.y0;
    if (!(w >= 1e-9) || !(hgt >= 1e-9)) return {};
    const Point p0{rect.x0 + o[0] * w, rect.y0 + o[1] * hgt};
    const Point p1{rect.x1 + o[2] * w, rect.y0 + o[3] * hgt};
    const Point p2{rect.x1 + o[4] * w, rect.y1 + o[5] * hgt};
    const Point p3{rect.x0 + o[6] * w, rect.y1 + o[7] * hgt};
    // Heckbert's square-to-quadrilateral map.
    const double sx = p0.x - p1.x + p2.x - p3.x;
    const double sy = p0.y - p1.y + p2.y - p3.y;
    double a, b, d, e, g, h;
    if (std::fabs(sx) < 1e-12 && std::fabs(sy) < 1e-12) {
      a = p1.x - p0.x;
      b = p2.x - p1.x;
      d = p1.y - p0.y;
      e = p2.y - p1.y;
      g = h = 0;
    } else {
      const double dx1 = p1.x - p2.x, dx2 = p3.x - p2.x;
      const double dy1 = p1.y - p2.y, dy2 = p3.y - p2.y;
      const double den = dx1 * dy2 - dx2 * dy1;
      if (!(std::fabs(den) >= 1e-12)) return {};
      g = (sx * dy2 - dx2 * sy) / den;
      h = (dx1 * sy - sx * dy1) / den;
      a = p1.x - p0.x + g * p1.x;
      b = p3.x - p0.x + h * p3.x;
      d = p1.y - p0.y + g * p1.y;
      e = p3.y - p0.y + h * p3.y;
    }
    const double c = p0.x, f = p0.y;
    for (double q : {g + 1, h + 1, g + h + 1})
      if (!(std::fabs(q) >= 1e-6)) return {};
    const double x0 = rect.x0, y0 = rect.y0;
    const DistortPointMap map = [=](const Point& p) {
      const double u = (p.x - x0) / w, v = (p.y - y0) / hgt;
      double q = g * u + h * v + 1;
      if (std::fabs(q) < 1e-9) q = q < 0 ? -1e-9 : 1e-9;
      return Point{(a * u + b * v + c) / q, (d * u + e * v + f) / q};
    };
    return from_cubic_subpaths(map_cubic_subpaths(subs, map, 0.05 * rect_diagonal(rect)));
  };
}

}  // namespace svgscene
