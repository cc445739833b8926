#include "geometry/shape_builder/arrangement.h"

#include <cmath>
#include <cstddef>
#include <optional>

#include "geometry/path_boolean.h"
#include "geometry/shaper.h"

namespace svgscene {

namespace {

constexpr std::size_t kMaxFragments = 512;

bool rule_at(const std::vector<bool>& rules, std::size_t i) { return i < rules.size() && rules[i]; }

bool overlaps(const Rect& a, const Rect& b) {
  return !a.empty() && !b.empty() && a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool rect_holds(const Rect& r, const Point& p) {
  return !r.empty() && p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

double signed_area(const Polyline& pl) { return shoelace_sum(pl) / 2; }

// The polygon clipped to the rectangle (Sutherland–Hodgman, one side at a time).
Polyline clip_to_rect(const Polyline& poly, const Rect& r) {
  Polyline cur = poly;
  Polyline next;
  for (int side = 0; side < 4 && !cur.empty(); ++side) {
    auto inside = [&](const Point& p) {
      switch (side) {
        case 0:
          return p.x >= r.x0;
        case 1:
          return p.x <= r.x1;
        case 2:
          return p.y >= r.y0;
        default:
          return p.y <= r.y1;
      }
    };
    auto cross = [&](const Point& a, const Point& b) {
      double t;
      if (side < 2) {
        const double x = side == 0 ? r.x0 : r.x1;
        t = (x - a.x) / (b.x - a.x);
        return Point{x, a.y + t * (b.y - a.y)};
      }
      const double y = side == 2 ? r.y0 : r.y1;
      t = (y - a.y) / (b.y - a.y);
      return Point{a.x + t * (b.x - a.x), y};
    };
    next.clear();
    for (std::size_t i = 0; i < cur.size(); ++i) {
      const Point& a = cur[i];
      const Point& b = cur[(i + 1) % cur.size()];
      const bool ia = inside(a);
      const bool ib = inside(b);
      if (ia) next.push_back(a);
      if (ia != ib) next.push_back(cross(a, b));
    }
    std::swap(cur, next);
  }
  return cur;
}

bool all_finite(const PathData& p) {
  for (const PathSeg& s : p.segs) {
    if (s.kind == SegKind::Close) continue;
    for (const Point& q : s.pts) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    }
    if (s.kind == SegKind::ArcTo &&
        (!std::isfinite(s.rx) || !std::isfinite(s.ry) || !std::isfinite(s.rotation)))
      return false;
  }
  return true;
}

double flatten_tolerance(const Rect& b) {
  const double tol = 0.001 * std::hypot(b.x1 - b.x0, b.y1 - b.y0);
  return tol > 0.0001 ? tol : 0.0001;
}

}  // namespace

std::vector<PathData> split_subpaths(const PathData& path) {
  std::vector<PathData> out;
  bool started = false;
  for (const PathSeg& s : path.segs) {
    if (s.kind == SegKind::MoveTo) {
      out.emplace_back();
      started = true;
    }
    if (started) out.back().segs.push_back(s);
  }
  std::size_t w = 0;
  for (std::size_t r = 0; r < out.size(); ++r) {
    if (out[r].segs.size() > 1) {
      if (w != r) out[w] = std::move(out[r]);
      ++w;
    }
  }
  out.resize(w);
  return out;
}

double subpath_area(const PathData& path) {
  const Rect b = path.bbox();
  if (b.empty()) return 0;
  double total = 0;
  for (const Polyline& pl : path.flatten(flatten_tolerance(b))) {
    if (pl.size() < 3) continue;
    total += std::fabs(shoelace_sum(pl)) * 0.5;
  }
  return total;
}

std::vector<OverlayFragment> overlay_fragments(const std::vector<PathData>& paths,
                                               const std::vector<bool>& even_odd,
                                               const std::vector<std::int32_t>& order,
                                               bool& overflow, bool& failed) {
  std::vector<OverlayFragment> frags;
  for (std::int32_t a : order) {
    if (a < 0 || static_cast<std::size_t>(a) >= paths.size()) continue;
    const PathData& A = paths[static_cast<std::size_t>(a)];
    if (A.segs.empty()) continue;
    // A path holding NaN or infinity is as unusable as an empty one: no boolean could take it.
    if (!all_finite(A)) continue;
    const Rect ab = A.bbox();
    if (ab.empty()) continue;
    const bool e = rule_at(even_odd, static_cast<std::size_t>(a));
    std::vector<OverlayFragment> next;
    PathData R = A;
    bool r = e;
    for (OverlayFragment& F : frags) {
      if (!overlaps(F.bounds, ab)) {
        next.push_back(std::move(F));
        continue;
      }
      std::optional<PathData> I = bool_op_checked(F.path, A, BoolOp::intersect, false, e);
      if (!I) {
        failed = true;
        return {};
      }
      if (I->segs.empty()) {
        next.push_back(std::move(F));
        continue;
      }
      std::optional<PathData> D = bool_op_checked(F.path, A, BoolOp::subtract, false, e);
      if (!D) {
        failed = true;
        return {};
      }
      if (!D->segs.empty()) {
        OverlayFragment d;
        d.bounds = D->bbox();
        d.path = std::move(*D);
        d.operands = F.operands;
        next.push_back(std::move(d));
      }
      if (!R.segs.empty()) {
        std::optional<PathData> rest = bool_op_checked(R, F.path, BoolOp::subtract, r, false);
        if (!rest) {
          failed = true;
          return {};
        }
        R = std::move(*rest);
        r = false;
      }
      OverlayFragment i;
      i.bounds = I->bbox();
      i.path = std::move(*I);
      i.operands = std::move(F.operands);
      i.operands.push_back(a);
      next.push_back(std::move(i));
    }
    if (!R.segs.empty()) {
      OverlayFragment rf;
      rf.bounds = R.bbox();
      rf.path = std::move(R);
      rf.operands = {a};
      next.push_back(std::move(rf));
    }
    frags = std::move(next);
    if (frags.size() > kMaxFragments) {
      overflow = true;
      break;
    }
  }
  return frags;
}

void fragment_regions(const OverlayFragment& fragment, std::vector<ShapeBuilderRegion>& out,
                      double min_area) {
  const std::vector<PathData> subs = split_subpaths(fragment.path);
  if (subs.empty()) return;
  const std::int32_t paint = fragment.operands.empty() ? -1 : fragment.operands.back();
  if (subs.size() == 1) {
    const double area = subpath_area(subs[0]);
    if (area < min_area) return;
    ShapeBuilderRegion reg;
    reg.path = fragment.path;
    reg.operands = fragment.operands;
    reg.paint_operand = paint;
    reg.bounds = fragment.bounds.empty() ? fragment.path.bbox() : fragment.bounds;
    reg.area = area;
    out.push_back(std::move(reg));
    return;
  }
  const std::size_t n = subs.size();
  std::vector<Rect> bounds(n);
  std::vector<double> areas(n);
  std::vector<std::optional<Point>> sample(n);
  for (std::size_t i = 0; i < n; ++i) {
    bounds[i] = subs[i].bbox();
    areas[i] = subpath_area(subs[i]);
    if (bounds[i].empty()) continue;
    for (const Polyline& pl : subs[i].flatten(flatten_tolerance(bounds[i]))) {
      if (!pl.empty()) {
        sample[i] = pl.front();
        break;
      }
    }
  }
  std::vector<std::ptrdiff_t> parent(n, -1);
  for (std::size_t j = 0; j < n; ++j) {
    if (!sample[j]) continue;
    for (std::size_t k = 0; k < n; ++k) {
      if (k == j || !rect_holds(bounds[k], *sample[j])) continue;
      if (parent[j] >= 0 && !(areas[k] < areas[static_cast<std::size_t>(parent[j])])) continue;
      if (!subs[k].contains(*sample[j], false)) continue;
      parent[j] = static_cast<std::ptrdiff_t>(k);
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t depth = 0;
    std::ptrdiff_t at = parent[j];
    while (at >= 0 && depth < n) {
      ++depth;
      at = parent[static_cast<std::size_t>(at)];
    }
    if (at >= 0) depth = n;
    if (depth % 2 == 1) continue;
    ShapeBuilderRegion reg;
    reg.path = subs[j];
    double area = areas[j];
    for (std::size_t h = 0; h < n; ++h) {
      if (parent[h] != static_cast<std::ptrdiff_t>(j)) continue;
      reg.path.segs.insert(reg.path.segs.end(), subs[h].segs.begin(), subs[h].segs.end());
      area -= areas[h];
    }
    if (area < min_area) continue;
    reg.operands = fragment.operands;
    reg.paint_operand = paint;
    reg.bounds = reg.path.bbox();
    reg.area = area;
    out.push_back(std::move(reg));
  }
}

ShapeBuilderArrangement overlay_arrangement(const std::vector<PathData>& paths,
                                            const std::vector<bool>& even_odd, double min_area) {
  ShapeBuilderArrangement arr;
  if (paths.size() < 2 || paths.size() > 64) return arr;
  std::vector<std::int32_t> order(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) order[i] = static_cast<std::int32_t>(i);
  const std::vector<OverlayFragment> frags =
      overlay_fragments(paths, even_odd, order, arr.overflow, arr.failed);
  if (arr.failed) return arr;
  for (const OverlayFragment& f : frags) fragment_regions(f, arr.regions, min_area);
  arr.valid = arr.regions.size() > 1;
  if (!arr.valid) arr.regions.clear();
  cache_region_outlines(arr);
  return arr;
}

void cache_region_outlines(ShapeBuilderArrangement& arr) {
  arr.outlines.assign(arr.regions.size(), RegionOutline{});
  for (std::size_t i = 0; i < arr.regions.size(); ++i) {
    const ShapeBuilderRegion& r = arr.regions[i];
    if (r.bounds.empty()) continue;
    const double tol = 0.1 * flatten_tolerance(r.bounds);
    std::vector<Polyline> lines = r.path.flatten(tol);
    if (lines.size() != 1 || lines[0].size() < 3) continue;
    Polyline& pl = lines[0];
    double length = 0;
    for (std::size_t k = 0; k < pl.size(); ++k) length += pl[k].dist(pl[(k + 1) % pl.size()]);
    // Flattening moves the area by at most length × tolerance. The stored areas (and the
    // marquee's measure of an intersection) flatten ten times coarser than the cache, so the
    // margin allows for both, twice over, plus the kernel's single precision.
    const double margin = 2 * length * (tol + 10 * tol) + 1e-5 * r.area + 1e-9;
    if (!(std::fabs(std::fabs(signed_area(pl)) - r.area) <= margin)) continue;  // crosses itself
    arr.outlines[i].points = std::move(pl);
    arr.outlines[i].margin = margin;
  }
}

std::int32_t shape_builder_region_at(const ShapeBuilderArrangement& arr, const Point& p) {
  for (std::size_t i = arr.regions.size(); i-- > 0;) {
    const ShapeBuilderRegion& r = arr.regions[i];
    if (!rect_holds(r.bounds, p)) continue;
    if (r.path.contains(p, false)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

PathData shape_builder_union(const ShapeBuilderArrangement& arr,
                             const std::vector<std::int32_t>& picks) {
  PathData result;
  bool first = true;
  for (std::int32_t i : picks) {
    if (i < 0 || static_cast<std::size_t>(i) >= arr.regions.size()) continue;
    const PathData& p = arr.regions[static_cast<std::size_t>(i)].path;
    if (p.segs.empty()) continue;
    if (first) {
      result = p;
      first = false;
      continue;
    }
    result = bool_op(result, p, BoolOp::unite, false, false);
    if (result.segs.empty()) return result;
  }
  return result;
}

std::vector<std::int32_t> shape_builder_regions_in_rect(const ShapeBuilderArrangement& arr,
                                                        const Rect& rect, double min_area) {
  std::vector<std::int32_t> out;
  if (rect.empty() || !(rect.x1 - rect.x0 > 0) || !(rect.y1 - rect.y0 > 0)) return out;
  PathData box;
  const Point corners[4] = {
      {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
  for (int k = 0; k < 4; ++k) {
    PathSeg s;
    s.kind = k == 0 ? SegKind::MoveTo : SegKind::LineTo;
    s.pts[0] = corners[k];
    box.segs.push_back(s);
  }
  PathSeg z;
  z.kind = SegKind::Close;
  box.segs.push_back(z);
  for (std::size_t i = 0; i < arr.regions.size(); ++i) {
    const ShapeBuilderRegion& r = arr.regions[i];
    if (r.path.segs.empty() || !overlaps(r.bounds, rect)) continue;
    if (r.bounds.x0 >= rect.x0 && r.bounds.x1 <= rect.x1 && r.bounds.y0 >= rect.y0 &&
        r.bounds.y1 <= rect.y1) {
      out.push_back(static_cast<std::int32_t>(i));
      continue;
    }
    if (i < arr.outlines.size() && !arr.outlines[i].points.empty()) {
      // The clipped outline's area settles every region not within the error margin of the
      // threshold; only those need the boolean operation.
      const double a = std::fabs(signed_area(clip_to_rect(arr.outlines[i].points, rect)));
      const double m = arr.outlines[i].margin;
      if (a > min_area + m) {
        out.push_back(static_cast<std::int32_t>(i));
        continue;
      }
      if (a < min_area - m) continue;
    }
    const PathData I = bool_op(r.path, box, BoolOp::intersect, false, false);
    if (I.segs.empty()) continue;
    double sum = 0;
    for (const PathData& s : split_subpaths(I)) sum += subpath_area(s);
    if (sum > min_area) out.push_back(static_cast<std::int32_t>(i));
  }
  return out;
}

}  // namespace svgscene
