// The arrangement with cut lines: the closed operands' overlay, divided along the planar faces
// of every operand's flattened segments, plus the faces that cut lines close off outside every
// shape.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "geometry/path_boolean.h"
#include "geometry/shape_builder/arrangement.h"
#include "geometry/shape_builder/planar_faces.h"

namespace svgscene {

namespace {

constexpr std::size_t kMaxRegions = 512;
constexpr std::uint64_t kMaxFaces = 512;

bool flag_at(const std::vector<bool>& v, std::size_t i) { return i < v.size() && v[i]; }

bool rect_holds(const Rect& r, const Point& p) {
  return !r.empty() && p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

double segment_distance(const Point& p, const Point& a, const Point& b) {
  return p.dist(nearest_on_segment(p, a, b));
}

double ring_clearance(const PMRing& ring, const Point& p) {
  double best = std::numeric_limits<double>::infinity();
  const std::size_t n = ring.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    best = std::min(best, segment_distance(p, ring.points[i], ring.points[(i + 1) % n]));
  }
  return best;
}

std::optional<Point> sample_point(const PMFace& f, double tol) {
  const std::vector<Point>& pts = f.outer.points;
  const std::size_t n = pts.size();
  std::vector<std::pair<double, std::size_t>> ranked;
  ranked.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double len = pts[i].dist(pts[(i + 1) % n]);
    if (len > 0) ranked.emplace_back(len, i);
  }
  const std::size_t take = std::min<std::size_t>(24, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(take),
                    ranked.end(), [](const auto& l, const auto& r) { return l.first > r.first; });
  std::optional<Point> best;
  double best_clear = -1;
  for (std::size_t k = 0; k < take; ++k) {
    const double L = ranked[k].first;
    const Point& a = pts[ranked[k].second];
    const Point& b = pts[(ranked[k].second + 1) % n];
    const Point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Point inward{-(b.y - a.y) / L, (b.x - a.x) / L};
    for (double s : {0.25 * L, 0.08 * L, 4 * tol, 2 * tol}) {
      const Point c{m.x + s * inward.x, m.y + s * inward.y};
      if (!face_contains(f, c)) continue;
      double clear = ring_clearance(f.outer, c);
      for (const PMRing& h : f.holes) clear = std::min(clear, ring_clearance(h, c));
      if (clear > best_clear) {
        best_clear = clear;
        best = c;
      }
      if (clear >= 2 * tol) break;
    }
    if (best && best_clear >= 8 * tol) break;
  }
  if (best) return best;
  Point avg{0, 0};
  for (const Point& p : pts) {
    avg.x += p.x / static_cast<double>(n);
    avg.y += p.y / static_cast<double>(n);
  }
  if (face_contains(f, avg)) return avg;
  return std::nullopt;
}

int winding(const std::vector<Polyline>& lines, const Point& p) {
  int w = 0;
  for (const Polyline& pl : lines) {
    const std::size_t n = pl.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = pl[i];
      const Point& b = pl[(i + 1) % n];
      const bool up = a.y <= p.y && b.y > p.y;
      const bool down = b.y <= p.y && a.y > p.y;
      if (!up && !down) continue;
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (!(x > p.x)) continue;
      w += up ? 1 : -1;
    }
  }
  return w;
}

ShapeBuilderArrangement failed_arrangement() {
  ShapeBuilderArrangement arr;
  arr.failed = true;
  return arr;
}

ShapeBuilderArrangement overflowed_arrangement() {
  ShapeBuilderArrangement arr;
  arr.overflow = true;
  return arr;
}

}  // namespace

ShapeBuilderArrangement shape_builder_arrangement(const std::vector<PathData>& paths,
                                                  const std::vector<bool>& even_odd,
                                                  const std::vector<bool>& open, double min_area) {
  std::vector<std::int32_t> closed_list;
  std::vector<std::int32_t> open_list;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    (flag_at(open, i) ? open_list : closed_list).push_back(static_cast<std::int32_t>(i));
  }
  if (open_list.empty()) return overlay_arrangement(paths, even_odd, min_area);
  ShapeBuilderArrangement result;
  if (paths.size() < 2 || paths.size() > 64) return result;

  bool overflow = false;
  bool failed = false;
  const std::vector<OverlayFragment> frags =
      overlay_fragments(paths, even_odd, closed_list, overflow, failed);
  if (failed) return failed_arrangement();
  if (overflow) return overflowed_arrangement();
  std::vector<ShapeBuilderRegion> overlay;
  for (const OverlayFragment& f : frags) fragment_regions(f, overlay, min_area);

  // Tolerances from the operands' joint bounds.
  Rect joint;
  for (const PathData& p : paths) {
    if (!p.segs.empty()) joint.unite(p.bbox());
  }
  if (joint.empty()) return result;
  const double D = std::hypot(joint.x1 - joint.x0, joint.y1 - joint.y0);
  if (!std::isfinite(D) || !(D > 0)) return result;
  const double tol = std::clamp(0.0001 * D, 1e-6, 0.05);
  const double eps = std::max(1e-7 * D, 1e-10);

  std::vector<PMEdgeIn> segs;
  for (std::int32_t c : closed_list) {
    for (const Polyline& pl : paths[static_cast<std::size_t>(c)].flatten(tol)) {
      if (pl.size() < 2) continue;
      for (std::size_t k = 0; k + 1 < pl.size(); ++k)
        segs.push_back(PMEdgeIn{pl[k], pl[k + 1], false});
      if (pl.back().dist(pl.front()) > eps) segs.push_back(PMEdgeIn{pl.back(), pl.front(), false});
    }
  }
  std::vector<Polyline> cuts;
  for (std::int32_t o : open_list) {
    for (Polyline& pl : paths[static_cast<std::size_t>(o)].flatten(tol)) {
      if (pl.size() >= 2) cuts.push_back(std::move(pl));
    }
  }
  if (cuts.empty() && overlay.size() < 2) return result;

  // Dangling ends near an outline are snapped onto it.
  const std::size_t closed_count = segs.size();
  for (std::size_t ci = 0; ci < cuts.size(); ++ci) {
    if (!(cuts[ci].back().dist(cuts[ci].front()) > eps)) continue;
    for (int end = 0; end < 2; ++end) {
      Polyline& own = cuts[ci];
      const std::size_t idx = end == 0 ? 0 : own.size() - 1;
      const Point E = own[idx];
      double best = std::numeric_limits<double>::infinity();
      Point best_pt = E;
      auto consider = [&](const Point& a, const Point& b) {
        const Point q = nearest_on_segment(E, a, b);
        const double d = E.dist(q);
        if (d < best) {
          best = d;
          best_pt = q;
        }
      };
      for (std::size_t s = 0; s < closed_count; ++s) consider(segs[s].a, segs[s].b);
      for (std::size_t cj = 0; cj < cuts.size(); ++cj) {
        const Polyline& pl = cuts[cj];
        const std::size_t nseg = pl.size() - 1;
        for (std::size_t k = 0; k < nseg; ++k) {
          if (cj == ci) {
            if (end == 0 && k < 2) continue;
            if (end == 1 && k + 2 >= nseg) continue;
          }
          consider(pl[k], pl[k + 1]);
        }
      }
      if (best > eps && best <= 2.5 * tol) own[idx] = best_pt;
    }
  }
  for (const Polyline& pl : cuts) {
    for (std::size_t k = 0; k + 1 < pl.size(); ++k)
      segs.push_back(PMEdgeIn{pl[k], pl[k + 1], true});
  }

  std::vector<PMFace> faces;
  if (!planar_faces(std::move(segs), eps, kMaxFaces, faces)) return overflowed_arrangement();

  std::vector<std::vector<Polyline>> region_lines(overlay.size());
  for (std::size_t r = 0; r < overlay.size(); ++r) region_lines[r] = overlay[r].path.flatten(0.05);

  // Faces to regions.
  std::vector<std::int32_t> mark(faces.size(), -2);
  std::vector<std::vector<std::size_t>> region_faces(overlay.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (faces[f].outer.points.size() < 3) continue;
    const std::optional<Point> s = sample_point(faces[f], tol);
    if (!s) continue;
    mark[f] = -1;
    for (std::size_t r = 0; r < overlay.size(); ++r) {
      if (!rect_holds(overlay[r].bounds, *s)) continue;
      if (winding(region_lines[r], *s) == 0) continue;
      mark[f] = static_cast<std::int32_t>(r);
      region_faces[r].push_back(f);
      break;
    }
  }

  const double d = 3 * tol;
  for (std::size_t r = 0; r < overlay.size(); ++r) {
    const std::vector<std::size_t>& fl = region_faces[r];
    const bool divide = fl.size() >= 2 && std::any_of(fl.begin(), fl.end(), [&](std::size_t f) {
                          return faces[f].touches_open;
                        });
    if (!divide) {
      result.regions.push_back(overlay[r]);
      continue;
    }
    for (std::size_t f : fl) {
      const std::optional<PathData> I =
          bool_op_checked(overlay[r].path, face_path(faces[f], d), BoolOp::intersect, false, false);
      if (!I) return failed_arrangement();
      if (I->segs.empty()) continue;
      OverlayFragment frag;
      frag.bounds = I->bbox();
      frag.path = *I;
      frag.operands = overlay[r].operands;
      fragment_regions(frag, result.regions, min_area);
    }
    if (result.regions.size() > kMaxRegions) break;
  }

  // Faces that cut lines close off outside every region.
  bool have_union = false;
  PathData U;
  bool u_rule = false;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (result.regions.size() > kMaxRegions) break;
    if (mark[f] != -1 || !faces[f].touches_open) continue;
    if (!have_union) {
      have_union = true;
      bool first = true;
      for (std::int32_t c : closed_list) {
        const PathData& p = paths[static_cast<std::size_t>(c)];
        if (p.segs.empty()) continue;
        const bool e = flag_at(even_odd, static_cast<std::size_t>(c));
        if (first) {
          U = p;
          u_rule = e;
          first = false;
          continue;
        }
        const std::optional<PathData> joined = bool_op_checked(U, p, BoolOp::unite, u_rule, e);
        if (!joined) return failed_arrangement();
        U = *joined;
        u_rule = false;
      }
    }
    const PathData P = face_path(faces[f], d);
    const std::optional<PathData> Q = U.segs.empty()
                                          ? bool_op_checked(P, P, BoolOp::unite, false, false)
                                          : bool_op_checked(P, U, BoolOp::subtract, false, u_rule);
    if (!Q) return failed_arrangement();
    if (Q->segs.empty()) continue;
    OverlayFragment frag;
    frag.bounds = Q->bbox();
    frag.path = *Q;
    fragment_regions(frag, result.regions, min_area);
  }

  if (result.regions.size() > kMaxRegions) return overflowed_arrangement();
  if (result.regions.empty()) {
    result.valid = false;
  } else if (result.regions.size() == 1) {
    result.valid = result.regions[0].operands.empty();
    if (!result.valid) result.regions.clear();
  } else {
    result.valid = true;
  }
  cache_region_outlines(result);
  return result;
}

}  // namespace svgscene
