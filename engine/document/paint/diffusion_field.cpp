#include "document/paint/diffusion_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/live_corners.h"

namespace svgscene {
namespace {

DiffusionColor lerp(const DiffusionColor& a, const DiffusionColor& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

DiffusionColor stop_color(const DiffusionStop& s) { return {s.r, s.g, s.b, s.a}; }

double dist2(const Point& a, const Point& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The parameter of the point of segment a-b nearest p, clamped to 0..1.
double segment_param(const Point& a, const Point& b, const Point& p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return 0;
  return std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
}

Point at(const Point& a, const Point& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

constexpr std::size_t kBlockSegments = 32;

struct SegmentBlock {
  std::size_t ring;
  std::size_t first;
  std::size_t end;
  Rect box;
};

double box_dist2(const Rect& b, const Point& p) {
  const double dx = p.x < b.x0 ? b.x0 - p.x : (p.x > b.x1 ? p.x - b.x1 : 0);
  const double dy = p.y < b.y0 ? b.y0 - p.y : (p.y > b.y1 ? p.y - b.y1 : 0);
  return dx * dx + dy * dy;
}

struct Hit {
  std::size_t segment = 0;
  double t = 0;
  std::size_t anchor = 0;
};

}  // namespace

bool build_diffusion_field(const Node& element, const PathData& path,
                           const std::vector<DiffusionAnchor>& anchors, int even_odd,
                           DiffusionField& field) {
  // 1. Anchors, remembering the anchor ring of each.
  const auto anchor_rings = corner_anchor_rings(diffusion_outline(element));
  std::vector<std::size_t> anchor_ring_of;
  for (std::size_t r = 0; r < anchor_rings.size(); ++r)
    for (const Point& p : anchor_rings[r]) {
      DiffusionFieldAnchor a;
      a.index = static_cast<int>(field.anchors.size());
      a.position = p;
      field.anchors.push_back(a);
      anchor_ring_of.push_back(r);
    }
  const std::size_t N = field.anchors.size();
  // 2. Listed colours.
  bool any = false;
  for (const DiffusionAnchor& in : anchors) {
    if (in.index < 0 || static_cast<std::size_t>(in.index) >= N) continue;
    double r, g, b;
    if (!parse_hex_rgb(in.color, r, g, b)) continue;
    const double a = in.opacity == in.opacity ? std::clamp(in.opacity, 0.0, 1.0) : 1.0;
    DiffusionFieldAnchor& fa = field.anchors[static_cast<std::size_t>(in.index)];
    fa.color = {r, g, b, a};
    fa.has_color = true;
    any = true;
  }
  if (!any) return false;
  // 3. Bounds.
  field.bounds = path.bbox();
  const Rect& bb = field.bounds;
  if (bb.x0 > bb.x1 || bb.y0 > bb.y1) return false;
  field.size = std::max(bb.x1 - bb.x0, bb.y1 - bb.y0);
  if (!(field.size > 0) || !std::isfinite(field.size)) return false;
  field.even_odd = even_odd;
  // 4. and 5. Flattening and clean-up.
  const double tol = std::max(field.size / 400, 0.01);
  const double eps = field.size * 1e-9;
  std::size_t total = 0;
  for (const Polyline& line : path.flatten(tol)) {
    std::vector<Point> ring;
    for (const Point& p : line)
      if (ring.empty() || std::sqrt(dist2(p, ring.back())) > eps) ring.push_back(p);
    while (ring.size() > 1 && std::sqrt(dist2(ring.back(), ring.front())) <= eps) ring.pop_back();
    if (ring.empty()) continue;
    total += ring.size();
    if (total > kMaxDiffusionRingPoints) return false;
    field.rings.push_back(std::move(ring));
  }
  // 6.
  if (field.rings.empty()) return false;
  const std::size_t R = field.rings.size();
  // 7. Projection of anchors.
  const bool per_ring = R == anchor_rings.size();
  std::vector<std::vector<Hit>> hits(R);
  std::vector<std::size_t> anchor_vertex(N, std::numeric_limits<std::size_t>::max());
  const double eps2 = eps * eps;
  // Segments are searched block by block: a block's box bounds the distance of all its segments,
  // so far blocks are passed over. The nearest distance comes first; then the segments within a
  // margin of it are taken in outline order with the tolerant rule. The rule's pick lies within
  // eps² of the nearest distance, so segments beyond the margin (64 eps²) cannot change it.
  std::vector<SegmentBlock> blocks;
  for (std::size_t r = 0; r < R; ++r) {
    const auto& ring = field.rings[r];
    const std::size_t n = ring.size();
    const std::size_t segs = n == 1 ? 1 : n;
    for (std::size_t s0 = 0; s0 < segs; s0 += kBlockSegments) {
      SegmentBlock b{r, s0, std::min(segs, s0 + kBlockSegments), Rect{}};
      for (std::size_t s = b.first; s < b.end; ++s) {
        b.box.add(ring[s]);
        b.box.add(ring[(s + 1) % n]);
      }
      blocks.push_back(b);
    }
  }
  std::vector<std::pair<double, std::size_t>> order;
  std::vector<std::pair<std::size_t, std::size_t>> near;  // ring, segment
  for (std::size_t ai = 0; ai < N; ++ai) {
    const Point& p = field.anchors[ai].position;
    auto allowed = [&](std::size_t r) { return !per_ring || r == anchor_ring_of[ai]; };
    auto seg_dist = [&](std::size_t r, std::size_t s, double& t) {
      const auto& ring = field.rings[r];
      const std::size_t n = ring.size();
      const Point& a = ring[s];
      const Point& b = ring[(s + 1) % n];
      t = n == 1 ? 0 : segment_param(a, b, p);
      return dist2(at(a, b, t), p);
    };
    order.clear();
    for (std::size_t k = 0; k < blocks.size(); ++k)
      if (allowed(blocks[k].ring)) order.push_back({box_dist2(blocks[k].box, p), k});
    if (order.empty()) continue;
    // Nearest blocks first, taken off a heap: only a few are ever visited.
    const auto farther = [](const std::pair<double, std::size_t>& x,
                            const std::pair<double, std::size_t>& y) { return x > y; };
    std::make_heap(order.begin(), order.end(), farther);
    double dmin = std::numeric_limits<double>::infinity();
    auto heap_end = order.end();
    while (heap_end != order.begin() && order.front().first <= dmin) {
      std::pop_heap(order.begin(), heap_end, farther);
      --heap_end;
      const SegmentBlock& b = blocks[heap_end->second];
      double t;
      for (std::size_t s = b.first; s < b.end; ++s) dmin = std::min(dmin, seg_dist(b.ring, s, t));
    }
    const double limit = dmin + 64 * eps2 + std::abs(dmin) * 1e-12;
    near.clear();
    for (const auto& [lb, k] : order) {
      if (lb > limit) continue;
      double t;
      for (std::size_t s = blocks[k].first; s < blocks[k].end; ++s)
        if (seg_dist(blocks[k].ring, s, t) <= limit) near.push_back({blocks[k].ring, s});
    }
    std::sort(near.begin(), near.end());
    bool found = false;
    double best = 0;
    std::size_t best_ring = 0;
    Hit best_hit;
    for (const auto& [r, s] : near) {
      double t;
      const double d = seg_dist(r, s, t);
      if (!found || d < best - eps2) {
        found = true;
        best = d;
        best_ring = r;
        best_hit = Hit{s, t, ai};
      }
    }
    if (found) {
      field.anchors[ai].hit_ring = static_cast<int>(best_ring);
      hits[best_ring].push_back(best_hit);
    }
  }
  // 8. Insertion of anchor points into the rings.
  for (std::size_t r = 0; r < R; ++r) {
    auto& h = hits[r];
    std::stable_sort(h.begin(), h.end(), [](const Hit& x, const Hit& y) {
      return x.segment != y.segment ? x.segment < y.segment : x.t < y.t;
    });
    const auto& old_ring = field.rings[r];
    const std::size_t n = old_ring.size();
    std::vector<Point> ring;
    std::vector<std::size_t> new_pos(n);
    // Anchors that map to the end vertex of their segment, resolved once it has its position.
    std::vector<std::pair<std::size_t, std::size_t>> to_end;  // anchor, old vertex
    std::size_t k = 0;
    for (std::size_t v = 0; v < n; ++v) {
      ring.push_back(old_ring[v]);
      new_pos[v] = ring.size() - 1;
      const Point& a = old_ring[v];
      const Point& b = old_ring[(v + 1) % n];
      for (; k < h.size() && h[k].segment == v; ++k) {
        const Point p = n == 1 ? a : at(a, b, h[k].t);
        if (std::sqrt(dist2(p, ring.back())) <= eps) {
          anchor_vertex[h[k].anchor] = ring.size() - 1;
        } else if (n > 1 && std::sqrt(dist2(p, b)) <= eps) {
          to_end.push_back({h[k].anchor, (v + 1) % n});
        } else {
          ring.push_back(p);
          anchor_vertex[h[k].anchor] = ring.size() - 1;
        }
      }
    }
    for (const auto& [ai, v] : to_end) anchor_vertex[ai] = new_pos[v];
    field.rings[r] = std::move(ring);
  }
  // 9. Arc lengths.
  field.arc.resize(R);
  for (std::size_t r = 0; r < R; ++r) {
    const auto& ring = field.rings[r];
    const std::size_t n = ring.size();
    auto& arc = field.arc[r];
    arc.assign(n + 1, 0);
    for (std::size_t k2 = 1; k2 <= n; ++k2)
      arc[k2] = arc[k2 - 1] + std::sqrt(dist2(ring[k2 - 1], ring[k2 % n]));
  }
  for (std::size_t ai = 0; ai < N; ++ai) {
    DiffusionFieldAnchor& a = field.anchors[ai];
    if (a.hit_ring < 0) continue;
    const std::size_t v = anchor_vertex[ai];
    a.arc = v < field.arc[static_cast<std::size_t>(a.hit_ring)].size()
                ? field.arc[static_cast<std::size_t>(a.hit_ring)][v]
                : 0;
  }
  // 10. Colours for unlisted anchors, from listed ones only (kept apart: usually a few).
  std::vector<const DiffusionFieldAnchor*> listed;
  for (const DiffusionFieldAnchor& c : field.anchors)
    if (c.has_color) listed.push_back(&c);
  std::vector<DiffusionColor> inherited(N);
  for (std::size_t ai = 0; ai < N; ++ai) {
    const DiffusionFieldAnchor& a = field.anchors[ai];
    if (a.has_color) continue;
    bool done = false;
    if (a.hit_ring >= 0) {
      const double L = field.arc[static_cast<std::size_t>(a.hit_ring)].back();
      auto ring_dist = [L](double s1, double s2) {
        const double x = std::abs(s1 - s2);
        return L > 0 && L - x < x ? L - x : x;
      };
      double V = std::numeric_limits<double>::infinity();
      for (const DiffusionFieldAnchor* c : listed)
        if (c->hit_ring == a.hit_ring) V = std::min(V, ring_dist(a.arc, c->arc));
      if (std::isfinite(V)) {
        const DiffusionFieldAnchor* b = nullptr;
        const DiffusionFieldAnchor* c2 = nullptr;
        for (const DiffusionFieldAnchor* c : listed) {
          if (c->hit_ring != a.hit_ring) continue;
          if (ring_dist(a.arc, c->arc) > V + tol) continue;
          if (b == nullptr) {
            b = c;
          } else if (ring_dist(b->arc, c->arc) > tol) {
            c2 = c;
            break;
          }
        }
        if (b != nullptr) {
          inherited[ai] = c2 ? lerp(b->color, c2->color, 0.5) : b->color;
          done = true;
        }
      }
    }
    if (!done) {
      double best = std::numeric_limits<double>::infinity();
      for (const DiffusionFieldAnchor* c : listed)
        best = std::min(best, std::sqrt(dist2(a.position, c->position)));
      for (const DiffusionFieldAnchor* c : listed)
        if (std::sqrt(dist2(a.position, c->position)) <= best + tol) {
          inherited[ai] = c->color;
          break;
        }
    }
  }
  for (std::size_t ai = 0; ai < N; ++ai)
    if (!field.anchors[ai].has_color) field.anchors[ai].color = inherited[ai];
  // 11. Stops.
  field.stops.assign(R, {});
  for (const DiffusionFieldAnchor& a : field.anchors) {
    if (a.hit_ring < 0) continue;
    field.stops[static_cast<std::size_t>(a.hit_ring)].push_back(
        DiffusionStop{a.arc, a.color.r, a.color.g, a.color.b, a.color.a});
  }
  for (auto& s : field.stops)
    std::stable_sort(s.begin(), s.end(),
                     [](const DiffusionStop& x, const DiffusionStop& y) { return x.arc < y.arc; });
  // 12. Ring vertex colours.
  field.ring_colors.assign(R, {});
  for (std::size_t r = 0; r < R; ++r) {
    const auto& ring = field.rings[r];
    auto& colors = field.ring_colors[r];
    colors.resize(ring.size());
    if (field.stops[r].empty()) {
      for (std::size_t v = 0; v < ring.size(); ++v) {
        double best = std::numeric_limits<double>::infinity();
        for (const DiffusionFieldAnchor& a : field.anchors) {
          const double d = dist2(a.position, ring[v]);
          if (d < best) {
            best = d;
            colors[v] = a.color;
          }
        }
        field.stops[r].push_back(
            DiffusionStop{field.arc[r][v], colors[v].r, colors[v].g, colors[v].b, colors[v].a});
      }
    } else {
      for (std::size_t v = 0; v < ring.size(); ++v)
        colors[v] = diffusion_color_at_arc(field, static_cast<int>(r), field.arc[r][v]);
    }
  }
  // 13. Ring sides: every ring walked with the region on the same side.
  field.ring_sides.assign(R, false);
  for (std::size_t r = 0; r < R; ++r) {
    const auto& ring = field.rings[r];
    const std::size_t n = ring.size();
    if (n < 3) continue;
    std::size_t longest = 0;
    double best = -1;
    for (std::size_t e = 0; e < n; ++e) {
      const double l = std::sqrt(dist2(ring[e], ring[(e + 1) % n]));
      if (l > best) {
        best = l;
        longest = e;
      }
    }
    const Point& a = ring[longest];
    const Point& b = ring[(longest + 1) % n];
    const Point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Point nrm{best > 0 ? -(b.y - a.y) / best : 0, best > 0 ? (b.x - a.x) / best : 0};
    const double d = std::min(field.size * 1e-4, 0.25 * best);
    const bool left = diffusion_inside(field, {m.x + d * nrm.x, m.y + d * nrm.y});
    const bool right = diffusion_inside(field, {m.x - d * nrm.x, m.y - d * nrm.y});
    if (left != right) {
      field.ring_sides[r] = right;
    } else {
      double area = 0;
      for (std::size_t i = 0; i < n; ++i)
        area += ring[i].x * ring[(i + 1) % n].y - ring[(i + 1) % n].x * ring[i].y;
      field.ring_sides[r] = area < 0;
    }
  }
  return true;
}

DiffusionColor diffusion_color_at_arc(const DiffusionField& field, int ring, double s) {
  if (ring < 0 || static_cast<std::size_t>(ring) >= field.stops.size()) return {};
  const auto& stops = field.stops[static_cast<std::size_t>(ring)];
  if (stops.empty()) return {};
  const double L = static_cast<std::size_t>(ring) < field.arc.size() &&
                           !field.arc[static_cast<std::size_t>(ring)].empty()
                       ? field.arc[static_cast<std::size_t>(ring)].back()
                       : 0;
  if (stops.size() == 1 || !(L > 0)) return stop_color(stops[0]);
  double d = std::fmod(s, L);
  if (d < 0) d += L;
  if (!(d == d)) d = 0;
  // The last stop at or before d; the last one when d lies before the first (wrapping round).
  const auto after = std::upper_bound(stops.begin(), stops.end(), d,
                                      [](double v, const DiffusionStop& st) { return v < st.arc; });
  const std::size_t e = after == stops.begin()
                            ? stops.size() - 1
                            : static_cast<std::size_t>(after - stops.begin()) - 1;
  const std::size_t next = (e + 1) % stops.size();
  const double se = stops[e].arc;
  const double sn = next == 0 ? stops[0].arc + L : stops[next].arc;
  const double span = sn - se;
  if (span > 1e-12) {
    const double dd = d < se ? d + L : d;
    const double t = std::clamp((dd - se) / span, 0.0, 1.0);
    return lerp(stop_color(stops[e]), stop_color(stops[next]), t);
  }
  return stop_color(stops[next]);
}

DiffusionColor diffusion_color_near(const DiffusionField& field, const Point& p) {
  DiffusionColor out;
  double best = std::numeric_limits<double>::infinity();
  bool found = false;
  for (std::size_t r = 0; r < field.rings.size(); ++r) {
    const auto& ring = field.rings[r];
    const auto& colors = field.ring_colors[r];
    const std::size_t n = ring.size();
    if (n == 1) {
      const double d = dist2(ring[0], p);
      if (!found || d < best) {
        found = true;
        best = d;
        out = colors[0];
      }
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = ring[i];
      const Point& b = ring[(i + 1) % n];
      const double t = segment_param(a, b, p);
      const double d = dist2(at(a, b, t), p);
      if (!found || d < best) {
        found = true;
        best = d;
        out = lerp(colors[i], colors[(i + 1) % n], t);
      }
    }
  }
  return out;
}

bool diffusion_inside(const DiffusionField& field, const Point& p) {
  int crossings = 0, winding = 0;
  for (const auto& ring : field.rings) {
    const std::size_t n = ring.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = ring[i];
      const Point& b = ring[(i + 1) % n];
      if ((a.y > p.y) == (b.y > p.y)) continue;
      const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
      if (p.x < x) {
        ++crossings;
        winding += b.y > p.y ? 1 : -1;
      }
    }
  }
  return field.even_odd ? (crossings % 2) != 0 : winding != 0;
}

DiffusionColor diffusion_interior_color(const DiffusionField& field, const Point& p) {
  double sum[4] = {0, 0, 0, 0};
  double total = 0;
  std::vector<double> r, t;
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < field.rings.size(); ++k) {
    const auto& ring = field.rings[k];
    const auto& colors = field.ring_colors[k];
    const std::size_t n = ring.size();
    if (n < 2) continue;
    const bool reverse = k < field.ring_sides.size() && field.ring_sides[k];
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = reverse ? n - 1 - i : i;
    r.resize(n);
    t.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Point& v = ring[order[i]];
      r[i] = std::sqrt(dist2(v, p));
      if (r[i] <= field.size * 1e-9) return colors[order[i]];
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      const Point& a = ring[order[i]];
      const Point& b = ring[order[j]];
      const double ax = a.x - p.x, ay = a.y - p.y, bx = b.x - p.x, by = b.y - p.y;
      const double cross = ax * by - ay * bx;
      const double dot = ax * bx + ay * by;
      if (std::abs(cross) <= 1e-12 * r[i] * r[j] && dot < 0)
        return lerp(colors[order[i]], colors[order[j]], r[i] / (r[i] + r[j]));
      const double den = r[i] * r[j] + dot;
      t[i] = den > 1e-12 ? cross / den : 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const double w = (t[(i + n - 1) % n] + t[i]) / r[i];
      if (!(w > 0)) continue;
      const DiffusionColor& c = colors[order[i]];
      sum[0] += w * c.r;
      sum[1] += w * c.g;
      sum[2] += w * c.b;
      sum[3] += w * c.a;
      total += w;
    }
  }
  if (total > 1e-12) return {sum[0] / total, sum[1] / total, sum[2] / total, sum[3] / total};
  return diffusion_color_near(field, p);
}

}  // namespace svgscene
