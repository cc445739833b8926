#include "geometry/path_ops/knife.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "geometry/freehand/path_cleanup.h"
#include "geometry/path_boolean.h"

namespace svgscene {
namespace {

bool finite_positive(double v) { return v > 0 && std::isfinite(v); }

double dist(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point lerp(const Point& a, const Point& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

PathSeg make_seg(SegKind kind, Point a = {}, Point b = {}, Point c = {}) {
  PathSeg s;
  s.kind = kind;
  s.pts = {a, b, c};
  return s;
}

Point piece_at(const CurvePiece& p, double u) {
  if (p.line) return lerp(p.p0, p.p3, u);
  return split_piece(p, u).first.p3;
}

Rect points_box(const std::vector<Point>& pts) {
  Rect r;
  for (const Point& p : pts) r.add(p);
  return r;
}

bool boxes_overlap(const Rect& a, const Rect& b) {
  return !(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0);
}

bool one_side_of_line(const CurvePiece& p, const Point& q0, const Point& q1) {
  const double dx = q1.x - q0.x, dy = q1.y - q0.y;
  if (dx == 0 && dy == 0) return false;
  int below = 0, above = 0;
  for (const Point& pt : {p.p0, p.c1, p.c2, p.p3}) {
    const double side = dx * (pt.y - q0.y) - dy * (pt.x - q0.x);
    if (side < 0) ++below;
    if (side > 0) ++above;
  }
  return below == 4 || above == 4;
}

struct ContourRecord {
  Point start;
  std::vector<CurvePiece> pieces;
  bool closed = false;
  PathData copy;
};

std::vector<ContourRecord> read_records(const PathData& target) {
  std::vector<ContourRecord> records;
  Point cur{};
  for (const PathSeg& s : target.segs) {
    if (s.kind == SegKind::MoveTo) {
      records.emplace_back();
      records.back().start = s.pts[0];
      records.back().copy.segs.push_back(s);
      cur = s.pts[0];
      continue;
    }
    if (records.empty()) continue;
    ContourRecord& rec = records.back();
    rec.copy.segs.push_back(s);
    switch (s.kind) {
      case SegKind::LineTo:
        rec.pieces.push_back({true, cur, cur, s.pts[0], s.pts[0]});
        cur = s.pts[0];
        break;
      case SegKind::QuadTo: {
        const Point q = s.pts[0], e = s.pts[1];
        rec.pieces.push_back({false, cur, lerp(cur, q, 2.0 / 3), lerp(e, q, 2.0 / 3), e});
        cur = e;
        break;
      }
      case SegKind::CubicTo:
        rec.pieces.push_back({false, cur, s.pts[0], s.pts[1], s.pts[2]});
        cur = s.pts[2];
        break;
      case SegKind::ArcTo: {
        std::vector<Cubic> cubics;
        arc_to_cubics(cur, s.rx, s.ry, s.rotation, s.large_arc, s.sweep, s.pts[0], cubics);
        for (const Cubic& c : cubics) rec.pieces.push_back({false, c.p0, c.c1, c.c2, c.p3});
        cur = s.pts[0];
        break;
      }
      case SegKind::Close:
        if (cur.x != rec.start.x || cur.y != rec.start.y) {
          rec.pieces.push_back({true, cur, cur, rec.start, rec.start});
        }
        rec.closed = true;
        cur = rec.start;
        break;
      default:
        break;
    }
  }
  return records;
}

}  // namespace

PathData knife_region(const std::vector<Point>& stroke, double extension, double closing) {
  if (!finite_positive(extension)) return {};
  std::vector<Point> pts;
  for (const Point& p : stroke) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (!pts.empty() && dist(p, pts.back()) < 1e-6) continue;
    pts.push_back(p);
  }
  if (pts.size() < 2) return {};
  PathData out;
  const std::size_t n = pts.size();
  if (closing > 0 && n >= 4 && dist(pts.front(), pts.back()) <= closing) {
    for (std::size_t i = 0; i < n; ++i) {
      out.segs.push_back(make_seg(i == 0 ? SegKind::MoveTo : SegKind::LineTo, pts[i]));
    }
    out.segs.push_back(make_seg(SegKind::Close));
    return out;
  }
  const auto unit = [](const Point& from, const Point& to, Point fallback) {
    const double len = dist(from, to);
    if (!(len > 1e-9)) return fallback;
    return Point{(to.x - from.x) / len, (to.y - from.y) / len};
  };
  const Point e = unit(pts[n - 2], pts[n - 1], {1, 0});
  const Point s = unit(pts[1], pts[0], {-1, 0});
  const double cdx = pts[n - 1].x - pts[0].x, cdy = pts[n - 1].y - pts[0].y;
  const double clen = std::hypot(cdx, cdy);
  const Point nrm = clen > 1e-9 ? Point{-cdy / clen, cdx / clen} : Point{0, 1};
  const double a = extension;
  const Point S{pts[0].x + a * s.x, pts[0].y + a * s.y};
  const Point E{pts[n - 1].x + a * e.x, pts[n - 1].y + a * e.y};
  out.segs.push_back(make_seg(SegKind::MoveTo, S));
  for (const Point& p : pts) out.segs.push_back(make_seg(SegKind::LineTo, p));
  out.segs.push_back(make_seg(SegKind::LineTo, E));
  out.segs.push_back(make_seg(SegKind::LineTo, {E.x + 2 * a * nrm.x, E.y + 2 * a * nrm.y}));
  out.segs.push_back(make_seg(SegKind::LineTo, {S.x + 2 * a * nrm.x, S.y + 2 * a * nrm.y}));
  out.segs.push_back(make_seg(SegKind::Close));
  return out;
}

double segment_hit(const Point& p0, const Point& p1, const Point& q0, const Point& q1) {
  const double rx = p1.x - p0.x, ry = p1.y - p0.y;
  const double sx = q1.x - q0.x, sy = q1.y - q0.y;
  const double lr = std::hypot(rx, ry), ls = std::hypot(sx, sy);
  if (lr == 0 || ls == 0) return -1;
  const double cross = rx * sy - ry * sx;
  if (!(std::abs(cross) > 1e-12 * lr * ls)) return -1;
  const double qpx = q0.x - p0.x, qpy = q0.y - p0.y;
  const double t = (qpx * sy - qpy * sx) / cross;
  const double u = (qpx * ry - qpy * rx) / cross;
  constexpr double lo = -1e-12, hi = 1.000000000001;
  if (t >= lo && t <= hi && u >= lo && u <= hi) return std::clamp(t, 0.0, 1.0);
  return -1;
}

double chord_distance(const Point& p, const Point& start, const Point& dir, double len) {
  if (!(len > 1e-12)) return dist(p, start);
  return std::abs(dir.x * (p.y - start.y) - dir.y * (p.x - start.x)) / len;
}

std::pair<CurvePiece, CurvePiece> split_piece(const CurvePiece& piece, double u) {
  if (piece.line) {
    const Point m = lerp(piece.p0, piece.p3, u);
    return {{true, piece.p0, piece.p0, m, m}, {true, m, m, piece.p3, piece.p3}};
  }
  const Point a = lerp(piece.p0, piece.c1, u), b = lerp(piece.c1, piece.c2, u),
              c = lerp(piece.c2, piece.p3, u);
  const Point ab = lerp(a, b, u), bc = lerp(b, c, u);
  const Point m = lerp(ab, bc, u);
  return {{false, piece.p0, a, ab, m}, {false, m, bc, c, piece.p3}};
}

void curve_hits(const CurvePiece& piece, const Point& q0, const Point& q1, int depth,
                std::vector<double>& out, double t0, double t1, double tolerance) {
  // Explicit stack: the subdivision is bounded at 24 levels but may branch widely.
  struct Item {
    CurvePiece piece;
    int depth;
    double t0, t1;
  };
  std::vector<Item> stack{{piece, depth, t0, t1}};
  Rect seg_box;
  seg_box.add(q0);
  seg_box.add(q1);
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    const CurvePiece& p = it.piece;
    Rect box;
    for (const Point& pt : {p.p0, p.c1, p.c2, p.p3}) box.add(pt);
    box.x0 -= tolerance;
    box.y0 -= tolerance;
    box.x1 += tolerance;
    box.y1 += tolerance;
    if (!boxes_overlap(box, seg_box)) continue;
    // The piece lies in the hull of its four points: when they all lie strictly on one side of
    // the knife's line, no part of it can cross. Without this, a knife segment whose box covers
    // the curve would send a fine tolerance through all 2^24 subdivisions.
    if (one_side_of_line(p, q0, q1)) continue;
    if (it.depth < 24) {
      const Point dir{p.p3.x - p.p0.x, p.p3.y - p.p0.y};
      const double len = std::hypot(dir.x, dir.y);
      if (chord_distance(p.c1, p.p0, dir, len) > tolerance ||
          chord_distance(p.c2, p.p0, dir, len) > tolerance) {
        const auto [a, b] = split_piece(p, 0.5);
        const double tm = (it.t0 + it.t1) / 2;
        // Second half pushed first so the first half is searched first.
        stack.push_back({b, it.depth + 1, tm, it.t1});
        stack.push_back({a, it.depth + 1, it.t0, tm});
        continue;
      }
    }
    const double s = segment_hit(p.p0, p.p3, q0, q1);
    if (s >= 0) out.push_back(it.t0 + (it.t1 - it.t0) * s);
  }
}

bool knife_touches(const PathData& path, const std::vector<Point>& stroke, bool filled,
                   bool even_odd, double margin) {
  if (path.segs.empty() || stroke.size() < 2) return false;
  Rect pbox = path.bbox();
  const Rect sbox = points_box(stroke);
  if (pbox.empty() || sbox.empty()) return false;
  const double diag = std::hypot(pbox.x1 - pbox.x0, pbox.y1 - pbox.y0);
  Rect grown = pbox;
  grown.x0 -= margin;
  grown.y0 -= margin;
  grown.x1 += margin;
  grown.y1 += margin;
  if (!boxes_overlap(grown, sbox)) return false;
  const double tol = finite_positive(margin) ? margin : std::max(1e-6, 0.0001 * diag);
  for (const Polyline& poly : path.flatten(tol)) {
    if (poly.size() < 2) continue;
    const std::size_t edges = filled ? poly.size() : poly.size() - 1;
    for (std::size_t i = 0; i < edges; ++i) {
      const Point& a = poly[i];
      const Point& b = poly[(i + 1) % poly.size()];
      for (std::size_t k = 0; k + 1 < stroke.size(); ++k) {
        if (segment_hit(a, b, stroke[k], stroke[k + 1]) >= 0) return true;
      }
    }
  }
  return filled && path.contains(stroke.front(), even_odd);
}

void tidy_pieces(const PathData& piece, std::vector<PathData>& out, double tolerance) {
  if (piece.segs.empty()) return;
  PathData p = piece;
  if (tolerance > 0) {
    p = drop_small_contours(p, tolerance * tolerance);
    if (p.segs.empty()) return;
  }
  const std::string cleaned =
      clean_path_d(p.toDString(), tolerance > 0 ? std::min(tolerance, 0.1) : 0.1);
  if (!cleaned.empty()) {
    PathData parsed = parse_path_d(cleaned);
    if (parsed.ok && !parsed.segs.empty()) p = std::move(parsed);
  }
  for (PathData& shape : separate_shapes(p)) {
    if (!shape.segs.empty()) out.push_back(std::move(shape));
  }
}

CutResult knife_cut_filled(const PathData& target, const PathData& region, bool even_odd,
                           double tolerance) {
  CutResult result;
  if (target.segs.empty() || region.segs.empty()) return result;
  // An empty answer, failed or true, leaves the target alone here.
  const PathData inside = bool_op(target, region, BoolOp::intersect, even_odd, false);
  if (inside.segs.empty()) return result;
  const PathData outside = bool_op(target, region, BoolOp::subtract, even_odd, false);
  if (outside.segs.empty()) return result;
  if (!finite_positive(tolerance)) {
    const Rect b = target.bbox();
    tolerance = b.empty() ? 0 : 0.002 * std::min(b.x1 - b.x0, b.y1 - b.y0);
  }
  tidy_pieces(inside, result.pieces, tolerance);
  tidy_pieces(outside, result.pieces, tolerance);
  if (result.pieces.size() < 2) {
    result.pieces.clear();
    return result;
  }
  result.status = kEraseChanged;
  return result;
}

std::vector<PathData> knife_cut_open(const PathData& target, const std::vector<Point>& stroke,
                                     double tolerance) {
  std::vector<PathData> out;
  if (target.segs.empty() || stroke.size() < 2) return out;
  if (!finite_positive(tolerance)) {
    const Rect b = target.bbox();
    tolerance = b.empty() ? 0.001 : std::max(1e-6, 1e-5 * std::hypot(b.x1 - b.x0, b.y1 - b.y0));
  }
  const double t = tolerance;
  bool any_cut = false;
  for (const ContourRecord& rec : read_records(target)) {
    if (rec.closed || rec.pieces.empty() || dist(rec.pieces.back().p3, rec.start) <= t) {
      out.push_back(rec.copy);
      continue;
    }
    const Point last = rec.pieces.back().p3;
    std::vector<std::vector<double>> params(rec.pieces.size());
    std::vector<double> found;
    for (std::size_t i = 0; i < rec.pieces.size(); ++i) {
      const CurvePiece& piece = rec.pieces[i];
      for (std::size_t k = 0; k + 1 < stroke.size(); ++k) {
        found.clear();
        if (piece.line) {
          const double h = segment_hit(piece.p0, piece.p3, stroke[k], stroke[k + 1]);
          if (h >= 0) found.push_back(h);
        } else {
          curve_hits(piece, stroke[k], stroke[k + 1], 0, found, 0, 1, t);
        }
        for (const double u : found) {
          const Point at = piece_at(piece, u);
          if (dist(at, rec.start) <= t || dist(at, last) <= t) continue;
          if (u >= 0.999999999 && i + 1 < rec.pieces.size()) {
            params[i + 1].push_back(0);
          } else {
            params[i].push_back(u <= 1e-9 ? 0 : u);
          }
        }
      }
    }
    bool has_cut = false;
    for (std::size_t i = 0; i < params.size(); ++i) {
      std::vector<double>& ps = params[i];
      std::sort(ps.begin(), ps.end());
      std::vector<double> kept;
      for (const double u : ps) {
        if (!kept.empty() &&
            dist(piece_at(rec.pieces[i], u), piece_at(rec.pieces[i], kept.back())) <= t) {
          continue;
        }
        kept.push_back(u);
      }
      ps = std::move(kept);
      has_cut = has_cut || !ps.empty();
    }
    if (!has_cut) {
      out.push_back(rec.copy);
      continue;
    }
    any_cut = true;
    PathData cur;
    cur.segs.push_back(make_seg(SegKind::MoveTo, rec.start));
    const auto flush = [&out, &cur](const Point& at) {
      if (cur.segs.size() > 1) out.push_back(std::move(cur));
      cur = PathData{};
      cur.segs.push_back(make_seg(SegKind::MoveTo, at));
    };
    const auto emit = [&cur](const CurvePiece& p) {
      if (p.line) {
        cur.segs.push_back(make_seg(SegKind::LineTo, p.p3));
      } else {
        cur.segs.push_back(make_seg(SegKind::CubicTo, p.c1, p.c2, p.p3));
      }
    };
    for (std::size_t i = 0; i < rec.pieces.size(); ++i) {
      CurvePiece rest = rec.pieces[i];
      double h = 0;
      for (const double u : params[i]) {
        if (u == 0) {
          flush(rest.p0);
          continue;
        }
        const double local = std::clamp((u - h) / (1 - h), 0.0, 1.0);
        auto [before, after] = split_piece(rest, local);
        emit(before);
        flush(before.p3);
        rest = after;
        h = u;
      }
      emit(rest);
    }
    if (cur.segs.size() > 1) out.push_back(std::move(cur));
  }
  if (!any_cut) out.clear();
  return out;
}

}  // namespace svgscene
