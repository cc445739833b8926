#include "geometry/path_ops/eraser.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "geometry/float_path.h"
#include "geometry/freehand/outline_fit.h"
#include "geometry/freehand/path_cleanup.h"
#include "geometry/path_boolean.h"
#include "geometry/path_ops.h"
#include "scene/hit_index.h"

namespace svgscene {
namespace {

constexpr double kKappa = 0.5522847498307936;

bool finite_positive(double v) { return v > 0 && std::isfinite(v); }

double half_min_side(const PathData& p) {
  const Rect b = p.bbox();
  if (b.empty()) return 0;
  return std::min(b.x1 - b.x0, b.y1 - b.y0) / 2;
}

std::vector<FitPoint> to_fit(const std::vector<Point>& pts) {
  std::vector<FitPoint> out;
  out.reserve(pts.size());
  for (const Point& p : pts) out.push_back({p.x, p.y});
  return out;
}

std::vector<Point> to_points(const std::vector<FitPoint>& pts) {
  std::vector<Point> out;
  out.reserve(pts.size());
  for (const FitPoint& p : pts) out.push_back({p.x, p.y});
  return out;
}

PathSeg seg(SegKind kind, Point a = {}, Point b = {}, Point c = {}) {
  PathSeg s;
  s.kind = kind;
  s.pts = {a, b, c};
  return s;
}

PathData polyline_path(const std::vector<Point>& pts) {
  PathData out;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    out.segs.push_back(seg(i == 0 ? SegKind::MoveTo : SegKind::LineTo, pts[i]));
  }
  return out;
}

// The fit as M and one C per cubic; the polyline through `fallback` when it failed.
PathData fit_or_polyline(const FitPathResult& fit, const std::vector<Point>& fallback) {
  if (!fit.ok || fit.segs.empty()) return polyline_path(fallback);
  PathData out;
  const FitPoint s = fit.segs.front().p0;
  out.segs.push_back(seg(SegKind::MoveTo, {s.x, s.y}));
  for (const CubicSeg& c : fit.segs) {
    out.segs.push_back(seg(SegKind::CubicTo, {c.c1.x, c.c1.y}, {c.c2.x, c.c2.y}, {c.p3.x, c.p3.y}));
  }
  return out;
}

double polyline_length(const std::vector<Point>& pts) {
  double len = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    len += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  }
  return len;
}

// The area flattened once, so that the many containment tests of one operation share it; the
// answers are those of PathData::contains (same tolerance, nonzero).
class AreaTest {
 public:
  explicit AreaTest(const PathData& area) : polys_(area.flatten(0.05)), box_(area.bbox()) {}
  bool inside(const Point& p) const {
    if (box_.empty() || p.x < box_.x0 || p.x > box_.x1 || p.y < box_.y0 || p.y > box_.y1) {
      return false;
    }
    return polylines_contain(polys_, p, false);
  }

 private:
  std::vector<Polyline> polys_;
  Rect box_;
};

Point bisect_crossing(const InsideFn& is_inside, Point outside, Point inside) {
  Point mid{};
  for (int i = 0; i < 16; ++i) {
    mid = {(outside.x + inside.x) / 2, (outside.y + inside.y) / 2};
    if (is_inside(mid)) {
      inside = mid;
    } else {
      outside = mid;
    }
  }
  return mid;
}

}  // namespace

std::vector<PathData> split_contours(const PathData& path) {
  std::vector<PathData> out;
  for (const PathSeg& s : path.segs) {
    if (s.kind == SegKind::MoveTo) out.emplace_back();
    if (!out.empty()) out.back().segs.push_back(s);
  }
  return out;
}

double polylines_area(const std::vector<Polyline>& polylines) {
  double total = 0;
  for (const Polyline& poly : polylines) {
    if (poly.size() < 3) continue;
    double sum = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Point& a = poly[i];
      const Point& b = poly[(i + 1) % poly.size()];
      sum += a.x * b.y - b.x * a.y;
    }
    total += std::abs(sum) / 2;
  }
  return total;
}

double eraser_width(double width, double scale) {
  if (width > 0) return width;
  return std::max(10 * scale, 20.0);
}

PathData eraser_spine(const std::vector<Point>& track, double radius) {
  if (track.empty()) return {};
  if (track.size() == 1) return polyline_path(track);
  const std::vector<FitPoint> pts =
      resample_for_fit(to_fit(track), 0, std::max(0.08 * radius, 0.25));
  const double tol = std::min(std::max(0.04 * radius, 0.15), 1.0);
  return fit_or_polyline(simplify_path(pts, tol, false, 30), track);
}

PathData eraser_shape(const std::vector<Point>& track, double radius) {
  // An infinite radius or track point would write non-finite numbers into the area.
  if (track.empty() || !finite_positive(radius)) return {};
  for (const Point& p : track) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
  }
  const Point first = track.front();
  double extent = 0;
  for (const Point& p : track) {
    extent = std::max({extent, std::abs(p.x - first.x), std::abs(p.y - first.y)});
  }
  if (!(extent < 1e-9)) {
    const PathData spine = eraser_spine(track, radius);
    if (spine.segs.empty()) return {};
    return stroke_outline(spine, 2 * radius, "round", "round", 4);
  }
  const double cx = first.x, cy = first.y, r = radius, k = kKappa * radius;
  PathData out;
  out.segs.push_back(seg(SegKind::MoveTo, {cx + r, cy}));
  out.segs.push_back(seg(SegKind::CubicTo, {cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}));
  out.segs.push_back(seg(SegKind::CubicTo, {cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}));
  out.segs.push_back(seg(SegKind::CubicTo, {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}));
  out.segs.push_back(seg(SegKind::CubicTo, {cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}));
  out.segs.push_back(seg(SegKind::Close));
  return out;
}

std::vector<PathData> separate_shapes(const PathData& path) {
  if (path.segs.empty()) return {};
  std::vector<PathData> contours;
  for (PathData& c : split_contours(path)) {
    if (c.segs.size() > 1) contours.push_back(std::move(c));
  }
  if (contours.size() < 2) return {path};
  const std::size_t n = contours.size();
  std::vector<Rect> boxes(n);
  std::vector<double> areas(n);
  std::vector<std::optional<Point>> samples(n);
  std::vector<std::vector<Polyline>> flat(n);
  for (std::size_t i = 0; i < n; ++i) {
    boxes[i] = contours[i].bbox();
    double tol = 0.0001;
    if (!boxes[i].empty()) {
      const double diag = std::hypot(boxes[i].x1 - boxes[i].x0, boxes[i].y1 - boxes[i].y0);
      tol = std::max(0.001 * diag, 0.0001);
    }
    const std::vector<Polyline> polys = contours[i].flatten(tol);
    areas[i] = polylines_area(polys);
    for (const Polyline& p : polys) {
      if (!p.empty()) {
        samples[i] = p.front();
        break;
      }
    }
    flat[i] = contours[i].flatten(0.05);
  }
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> parent(n, kNone);
  for (std::size_t j = 0; j < n; ++j) {
    if (!samples[j]) continue;
    const Point s = *samples[j];
    for (std::size_t i = 0; i < n; ++i) {
      if (i == j) continue;
      const Rect& b = boxes[i];
      if (b.empty() || s.x < b.x0 || s.x > b.x1 || s.y < b.y0 || s.y > b.y1) continue;
      if (!polylines_contain(flat[i], s, false)) continue;
      if (parent[j] == kNone || areas[i] < areas[parent[j]]) parent[j] = i;
    }
  }
  std::vector<PathData> out;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t depth = 0;
    for (std::size_t p = parent[i], steps = 0; p != kNone && steps < n; p = parent[p], ++steps) {
      ++depth;
    }
    if (depth % 2 != 0) continue;
    PathData shape;
    shape.segs = contours[i].segs;
    for (std::size_t h = 0; h < n; ++h) {
      if (parent[h] == i) {
        shape.segs.insert(shape.segs.end(), contours[h].segs.begin(), contours[h].segs.end());
      }
    }
    out.push_back(std::move(shape));
  }
  if (out.empty()) return {path};
  return out;
}

PathData drop_small_contours(const PathData& path, double min_area) {
  const auto moves = std::count_if(path.segs.begin(), path.segs.end(),
                                   [](const PathSeg& s) { return s.kind == SegKind::MoveTo; });
  if (path.segs.empty() || !(min_area > 0) || moves <= 1) return path;
  PathData out;
  for (const PathData& c : split_contours(path)) {
    if (polylines_area(c.flatten(0.25)) >= min_area) {
      out.segs.insert(out.segs.end(), c.segs.begin(), c.segs.end());
    }
  }
  return out;
}

EraseResult erase_filled(const PathData& target, const PathData& area, bool even_odd,
                         double tolerance) {
  return erase_filled(
      target, area, even_odd, tolerance,
      [](const FloatPath& a, const FloatPath& b, PathOp op) { return path_op(a, b, op); });
}

EraseResult erase_filled(const PathData& target, const PathData& area, bool even_odd,
                         double tolerance, const PathOpFn& op) {
  EraseResult result;
  if (target.segs.empty() || area.segs.empty()) return result;
  const FloatPath a = to_float_path(target, even_odd);
  const FloatPath b = to_float_path(area, false);
  // A failed operation must never read as "nothing left": the caller would delete the target.
  const KernelResult common = op(a, b, PathOp::intersect);
  if (!common.ok()) return result;
  if (from_float_path(common.path).segs.empty()) return result;
  const KernelResult rest = op(a, b, PathOp::difference);
  if (!rest.ok()) return result;
  PathData diff = from_float_path(rest.path);
  if (diff.segs.empty()) {
    result.status = kEraseGone;
    return result;
  }
  const double c = finite_positive(tolerance) ? tolerance : half_min_side(area);
  double clean_tol = 0.1;
  if (c > 0) {
    diff = drop_small_contours(diff, 0.001 * c * c);
    if (diff.segs.empty()) {
      result.status = kEraseGone;
      return result;
    }
    clean_tol = std::min(0.02 * c, 0.1);
  }
  const std::string cleaned = clean_path_d(diff.toDString(), clean_tol);
  if (!cleaned.empty()) {
    PathData parsed = parse_path_d(cleaned);
    if (parsed.ok && !parsed.segs.empty()) diff = std::move(parsed);
  }
  result.status = kEraseChanged;
  result.path = std::move(diff);
  return result;
}

PathData refit_run(const std::vector<Point>& points, bool straight, double flatten_tol,
                   double fit_tol) {
  const std::size_t n = points.size();
  if (n < 2) return {};
  if (!straight) {
    return fit_or_polyline(simplify_path(to_fit(points), fit_tol, false, 30), points);
  }
  if (n == 2) return polyline_path(points);
  const double limit = std::max(1e-9, flatten_tol / 2);
  std::vector<Point> kept{points.front()};
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Point a = kept.back(), b = points[i + 1], p = points[i];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    const double dist = len < 1e-12 ? std::hypot(p.x - a.x, p.y - a.y)
                                    : std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) / len;
    if (dist > limit) kept.push_back(p);
  }
  kept.push_back(points.back());
  return polyline_path(kept);
}

CutResult erase_open(const PathData& target, const PathData& area, double radius,
                     double min_length) {
  if (target.segs.empty() || area.segs.empty()) return {};
  if (!finite_positive(radius)) radius = half_min_side(area);
  const double r = finite_positive(radius) ? radius : 1.0;
  if (!finite_positive(min_length)) min_length = std::max(0.0001, 0.02 * r);
  const AreaTest test(area);
  return cut_open_contours(
      target, [&test](const Point& p) { return test.inside(p); }, r, min_length);
}

CutResult cut_open_contours(const PathData& target, const InsideFn& is_inside, double r,
                            double min_length) {
  CutResult result;
  const double f = std::min(std::max(0.02, 0.05 * r), 0.25);
  const double g = std::min(std::max(0.05, 0.02 * r), 0.5);
  const double step = std::max(f, 0.4 * r);
  bool any_inside = false;
  for (const PathData& contour : split_contours(target)) {
    bool straight = true, closed = false;
    for (const PathSeg& s : contour.segs) {
      if (s.kind == SegKind::QuadTo || s.kind == SegKind::CubicTo || s.kind == SegKind::ArcTo) {
        straight = false;
      }
      if (s.kind == SegKind::Close) closed = true;
    }
    const std::vector<Polyline> polys = contour.flatten(f);
    if (polys.empty()) continue;
    std::vector<Point> pts = polys.front();
    if (pts.size() >= 2) {
      std::vector<Point> dense = to_points(resample_for_fit(to_fit(pts), step, 0));
      if (dense.size() >= 2) pts = std::move(dense);
    }
    if (pts.empty()) {
      result.pieces.push_back(contour);
      continue;
    }
    std::vector<char> inside(pts.size());
    bool hit = false;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      inside[i] = is_inside(pts[i]) ? 1 : 0;
      hit = hit || inside[i];
    }
    if (!hit) {
      result.pieces.push_back(contour);
      continue;
    }
    any_inside = true;
    std::vector<std::vector<Point>> runs;
    std::vector<Point> run;
    bool open = false;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      if (inside[i]) {
        if (open) {
          run.push_back(bisect_crossing(is_inside, pts[i - 1], pts[i]));
          runs.push_back(std::move(run));
          run.clear();
          open = false;
        }
      } else if (!open) {
        if (i > 0) run.push_back(bisect_crossing(is_inside, pts[i], pts[i - 1]));
        run.push_back(pts[i]);
        open = true;
      } else {
        run.push_back(pts[i]);
      }
    }
    if (open) runs.push_back(std::move(run));
    if (closed && runs.size() > 1 && !inside.front() && !inside.back()) {
      std::vector<Point> joined = std::move(runs.back());
      runs.pop_back();
      joined.insert(joined.end(), runs.front().begin() + 1, runs.front().end());
      runs.front() = std::move(joined);
    }
    for (const std::vector<Point>& r_pts : runs) {
      if (r_pts.size() < 2 || polyline_length(r_pts) < min_length) continue;
      PathData piece = refit_run(r_pts, straight, f, g);
      if (!piece.segs.empty()) result.pieces.push_back(std::move(piece));
    }
  }
  if (!any_inside) return CutResult{};
  result.status = result.pieces.empty() ? kEraseGone : kEraseChanged;
  return result;
}

CutResult path_erase(const PathData& target, const PathData& area, double radius,
                     double min_length) {
  if (!finite_positive(radius)) radius = half_min_side(area);
  const double r = radius > 0 ? radius : 1.0;
  if (!finite_positive(min_length)) min_length = std::max(0.001, 0.1 * r);
  return erase_open(target, area, r, min_length);
}

}  // namespace svgscene
