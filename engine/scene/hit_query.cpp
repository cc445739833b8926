// The pointer queries of the hit index: candidates narrowed by the tree, then scored exactly.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "scene/hit_index.h"

namespace svgscene {

namespace {

bool contains_point(const Rect& b, const Point& q) {
  return !b.empty() && b.x0 <= q.x && q.x <= b.x1 && b.y0 <= q.y && q.y <= b.y1;
}

bool meets(const Rect& b, const Rect& r) {
  return r.x0 <= b.x1 && b.x0 <= r.x1 && r.y0 <= b.y1 && b.y0 <= r.y1;
}

bool lies_inside(const Rect& b, const Rect& r) {
  return r.x0 <= b.x0 && b.x1 <= r.x1 && r.y0 <= b.y0 && b.y1 <= r.y1;
}

double distance_to_segment(const Point& p, const Point& a, const Point& b) {
  return p.dist(nearest_on_segment(p, a, b));
}

double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool opposite_nonzero(double u, double v) { return (u > 0 && v < 0) || (u < 0 && v > 0); }

// A proper crossing: each segment's ends lie strictly on both sides of the other's line. Contact
// at an end point and collinear overlap do not count.
bool segments_cross(const Point& p, const Point& q, const Point& a, const Point& b) {
  return opposite_nonzero(cross(p, q, a), cross(p, q, b)) &&
         opposite_nonzero(cross(a, b, p), cross(a, b, q));
}

bool segment_crosses_rect(const Point& p, const Point& q, const Rect& r) {
  const Point c00{r.x0, r.y0};
  const Point c10{r.x1, r.y0};
  const Point c11{r.x1, r.y1};
  const Point c01{r.x0, r.y1};
  return segments_cross(p, q, c00, c10) || segments_cross(p, q, c10, c11) ||
         segments_cross(p, q, c11, c01) || segments_cross(p, q, c01, c00);
}

}  // namespace

bool polylines_contain(const std::vector<Polyline>& polylines, const Point& p, bool even_odd) {
  int crossings = 0;
  int winding = 0;
  const auto edge = [&](const Point& a, const Point& b) {
    if ((a.y <= p.y) == (b.y <= p.y)) return;
    const double x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
    if (p.x < x) {
      ++crossings;
      winding += p.y < b.y ? 1 : -1;
    }
  };
  for (const Polyline& line : polylines) {
    if (line.size() < 2) continue;
    for (std::size_t j = 0; j + 1 < line.size(); ++j) edge(line[j], line[j + 1]);
    edge(line.back(), line.front());
  }
  return even_odd ? (crossings & 1) != 0 : winding != 0;
}

HitKind HitIndex::score(const Prim& p, const Point& q, const HitOptions& o) const {
  if (p.is_box) return HitKind::bbox;
  const Point l = p.inverse.apply(q);
  if (p.has_fill && polylines_contain(p.polylines, l, p.even_odd)) return HitKind::fill;
  if (o.hit_strokes && p.stroked) {
    const double t = std::max(o.tolerance_px / std::max(o.zoom * p.scale, 1e-9), p.half_width);
    for (const Polyline& line : p.polylines) {
      for (std::size_t j = 0; j + 1 < line.size(); ++j) {
        if (distance_to_segment(l, line[j], line[j + 1]) <= t) return HitKind::stroke;
      }
    }
  }
  return HitKind::none;
}

HitKind HitIndex::score_area(const Prim& p, const Point& q) const {
  if (p.is_box || p.has_fill || !p.closed || !p.stroked) return HitKind::none;
  return polylines_contain(p.polylines, p.inverse.apply(q), p.even_odd) ? HitKind::area
                                                                        : HitKind::none;
}

void HitIndex::gather_point(std::int32_t index, const Point& q,
                            std::vector<std::uint32_t>& out) const {
  // The left child by recursion, the right one by looping: the depth is that of the tree.
  while (index >= 0) {
    const BvhNode& n = nodes[static_cast<std::size_t>(index)];
    if (!contains_point(n.box, q)) return;
    if (n.left < 0 && n.right < 0) {
      for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
        if (contains_point(prims[perm[i]].bounds, q)) out.push_back(perm[i]);
      }
      return;
    }
    gather_point(n.left, q, out);
    index = n.right;
  }
}

void HitIndex::gather_rect(std::int32_t index, const Rect& r, RectMode mode,
                           std::vector<std::uint32_t>& out) const {
  while (index >= 0) {
    const BvhNode& n = nodes[static_cast<std::size_t>(index)];
    if (n.box.empty() || !meets(n.box, r)) return;
    if (n.left < 0 && n.right < 0) {
      for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
        const Rect& b = prims[perm[i]].bounds;
        if (b.empty()) continue;
        if (mode == RectMode::contain ? lies_inside(b, r) : meets(b, r)) out.push_back(perm[i]);
      }
      return;
    }
    gather_rect(n.left, r, mode, out);
    index = n.right;
  }
}

namespace {

// Best of the scored candidates by paint order, and the area fallback.
HitResult pick_front(const HitIndex& index, const std::vector<std::uint32_t>& candidates,
                     const Point& q, const HitOptions& o) {
  const HitIndex::Prim* best = nullptr;
  HitKind best_kind = HitKind::none;
  for (std::uint32_t i : candidates) {
    const HitIndex::Prim& p = index.prims[i];
    if (best && p.order <= best->order) continue;  // cannot win: skip the exact test
    const HitKind k = index.score(p, q, o);
    if (k == HitKind::none) continue;
    best = &p;
    best_kind = k;
  }
  if (!best && o.hit_area) {
    for (std::uint32_t i : candidates) {
      const HitIndex::Prim& p = index.prims[i];
      if (best && p.order <= best->order) continue;
      if (index.score_area(p, q) == HitKind::none) continue;
      best = &p;
      best_kind = HitKind::area;
    }
  }
  if (!best) return HitResult{};
  return HitResult{o.top_level ? best->top : best->leaf, best->leaf, best_kind};
}

}  // namespace

HitResult HitIndex::hit_test(const Point& q, const HitOptions& o) const {
  ensure_built();
  std::vector<std::uint32_t> candidates;
  gather_point(root_node, q, candidates);
  return pick_front(*this, candidates, q, o);
}

HitResult HitIndex::hit_test_bruteforce(const Point& q, const HitOptions& o) const {
  ensure_built();
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t i = 0; i < prims.size(); ++i) {
    if (contains_point(prims[i].bounds, q)) candidates.push_back(i);
  }
  return pick_front(*this, candidates, q, o);
}

std::vector<HitResult> HitIndex::hit_test_all(const Point& q, const HitOptions& o) const {
  ensure_built();
  std::vector<std::uint32_t> candidates;
  gather_point(root_node, q, candidates);
  std::vector<std::pair<std::uint32_t, HitKind>> hits;
  for (std::uint32_t i : candidates) {
    const HitKind k = score(prims[i], q, o);
    if (k != HitKind::none) hits.push_back({i, k});
  }
  std::sort(hits.begin(), hits.end(), [&](const auto& a, const auto& b) {
    return prims[a.first].order > prims[b.first].order;
  });
  std::vector<HitResult> out;
  std::unordered_set<std::uint64_t> seen;
  for (const auto& [i, k] : hits) {
    const Prim& p = prims[i];
    const std::uint64_t id = o.top_level ? p.top : p.leaf;
    if (seen.insert(id).second) out.push_back({id, p.leaf, k});
  }
  return out;
}

bool HitIndex::touches_rect(const Prim& p, const Rect& r) const {
  if (p.is_box || p.polylines.empty()) return true;
  std::vector<Point> mapped;
  for (const Polyline& line : p.polylines) {
    if (line.empty()) continue;
    mapped.clear();
    mapped.reserve(line.size());
    for (const Point& pt : line) {
      const Point m = p.world.apply(pt);
      if (r.x0 <= m.x && m.x <= r.x1 && r.y0 <= m.y && m.y <= r.y1) return true;
      mapped.push_back(m);
    }
    for (std::size_t j = 0; j + 1 < mapped.size(); ++j) {
      if (segment_crosses_rect(mapped[j], mapped[j + 1], r)) return true;
    }
    if (p.closed && mapped.size() >= 3 && segment_crosses_rect(mapped.back(), mapped.front(), r)) {
      return true;
    }
  }
  if (p.has_fill && p.closed) {
    const Point centre{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    if (polylines_contain(p.polylines, p.inverse.apply(centre), p.even_odd)) return true;
  }
  return false;
}

std::vector<std::uint64_t> HitIndex::nodes_in_rect(const Rect& r, RectMode mode,
                                                   const HitOptions& o) const {
  ensure_built();
  std::vector<std::uint32_t> candidates;
  gather_rect(root_node, r, mode == RectMode::contain ? RectMode::contain : RectMode::intersect,
              candidates);
  if (mode == RectMode::touch) {
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](std::uint32_t i) { return !touches_rect(prims[i], r); }),
                     candidates.end());
  }
  std::sort(candidates.begin(), candidates.end(),
            [&](std::uint32_t a, std::uint32_t b) { return prims[a].order < prims[b].order; });
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint32_t i : candidates) {
    const Prim& p = prims[i];
    const std::uint64_t id = o.top_level ? p.top : p.leaf;
    if (seen.insert(id).second) out.push_back(id);
  }
  return out;
}

}  // namespace svgscene
