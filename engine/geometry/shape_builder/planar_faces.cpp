#include "geometry/shape_builder/planar_faces.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

#include "geometry/shaper.h"

namespace svgscene {

namespace {

// Work caps: segment pairs examined and split points made. A drawing past them would give far
// more faces than any caller takes, so it ends as "too many faces" rather than as a hang.
constexpr std::uint64_t kMaxPairTests = 40'000'000;
constexpr std::uint64_t kMaxSplits = 4'000'000;
constexpr std::uint64_t kMaxCandidates = 200'000'000;
constexpr std::uint64_t kMaxMergeChecks = 50'000'000;

struct Cell {
  std::int64_t x;
  std::int64_t y;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

struct CellHash {
  std::size_t operator()(const Cell& c) const {
    // splitmix64 finaliser over both coordinates.
    std::uint64_t h =
        static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(c.y);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

// Cells of a grid, each holding a list of ids in insertion order, in one open-addressing table
// with the lists threaded through a shared array (no allocation per cell).
class CellLists {
 public:
  explicit CellLists(std::size_t expected) {
    std::size_t cap = 16;
    while (cap < expected * 2) cap <<= 1;
    slots_.assign(cap, Slot{});
  }
  // The first id of the cell's list, -1 when empty; next(id) continues it.
  std::int32_t head(const Cell& c) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = CellHash{}(c)&mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.head < 0) return -1;
      if (s.cell == c) return s.head;
    }
  }
  std::int32_t next(std::int32_t id) const { return next_[static_cast<std::size_t>(id)]; }
  // Appends `id` (the next in a dense numbering from 0) to the cell's list.
  void append(const Cell& c, std::int32_t id) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    if (next_.size() <= static_cast<std::size_t>(id))
      next_.resize(static_cast<std::size_t>(id) + 1, -1);
    Slot& s = find_slot(c);
    if (s.head < 0) {
      s.cell = c;
      s.head = s.tail = id;
      ++used_;
    } else {
      next_[static_cast<std::size_t>(s.tail)] = id;
      s.tail = id;
    }
  }

 private:
  struct Slot {
    Cell cell{0, 0};
    std::int32_t head = -1;
    std::int32_t tail = -1;
  };
  Slot& find_slot(const Cell& c) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = CellHash{}(c)&mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.head < 0 || s.cell == c) return s;
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.head >= 0) find_slot(s.cell) = s;
    }
  }
  std::vector<Slot> slots_;
  std::vector<std::int32_t> next_;
  std::size_t used_ = 0;
};

// floor(v / size) as an integer; clamped in double first, since a point far from the origin
// relative to the cell size would not fit 64 bits.
std::int64_t cell_index(double v, double size) {
  constexpr double kLimit = 4.0e18;  // below 2^62, so neighbouring cells stay representable
  double c = std::floor(v / size);
  if (!(c > -kLimit)) c = -kLimit;  // also catches NaN
  if (c > kLimit) c = kLimit;
  return static_cast<std::int64_t>(c);
}

struct Edge {
  std::int32_t v0;
  std::int32_t v1;
  bool open;
};

bool ring_contains_even_odd(const std::vector<Point>& pts, const Point& p) {
  bool inside = false;
  const std::size_t n = pts.size();
  for (std::size_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
    const Point& a = pts[j];
    const Point& b = pts[i];
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

bool rect_contains(const Rect& r, const Point& p) {
  return !r.empty() && p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

}  // namespace

bool planar_faces(std::vector<PMEdgeIn> segments, double eps, std::uint64_t max_faces,
                  std::vector<PMFace>& faces) {
  faces.clear();
  if (!(eps > 0) || !std::isfinite(eps)) eps = 1e-10;

  // Clean-up. A segment whose squared length overflows is dropped too: nothing below could
  // measure it.
  std::vector<PMEdgeIn> segs;
  segs.reserve(segments.size());
  for (const PMEdgeIn& s : segments) {
    if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) ||
        !std::isfinite(s.b.y))
      continue;
    const double dx = s.b.x - s.a.x;
    const double dy = s.b.y - s.a.y;
    const double len2 = dx * dx + dy * dy;
    if (!std::isfinite(len2) || !(std::sqrt(len2) > eps)) continue;
    segs.push_back(s);
  }
  if (segs.size() < 3) return true;
  const std::size_t n = segs.size();

  // Intersections. Every pair whose boxes, grown by eps, overlap is examined (the pairs a sweep
  // over the smaller x with a y-overlap test would examine), found through a grid of cells about
  // one segment wide so that the work follows the number of nearby pairs; segments spanning many
  // cells are tested against all others instead.
  // Split parameters of every segment in one list, (segment, t) pairs sorted at the end.
  struct Split {
    std::uint32_t seg;
    double t;
  };
  std::vector<Split> splits;
  splits.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    splits.push_back(Split{static_cast<std::uint32_t>(i), 0.0});
    splits.push_back(Split{static_cast<std::uint32_t>(i), 1.0});
  }
  std::vector<Rect> box(n);
  Rect all;
  double extent_sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    box[i] =
        Rect{std::min(segs[i].a.x, segs[i].b.x) - eps, std::min(segs[i].a.y, segs[i].b.y) - eps,
             std::max(segs[i].a.x, segs[i].b.x) + eps, std::max(segs[i].a.y, segs[i].b.y) + eps};
    all.unite(box[i]);
    extent_sum += std::max(box[i].x1 - box[i].x0, box[i].y1 - box[i].y0);
  }
  double grid_cell = extent_sum / static_cast<double>(n);
  grid_cell = std::max(grid_cell, std::max(all.x1 - all.x0, all.y1 - all.y0) / 4096);
  if (!(grid_cell > 0) || !std::isfinite(grid_cell)) grid_cell = 1;

  std::uint64_t pair_tests = 0;
  std::uint64_t candidates = 0;
  std::uint64_t split_count = 0;
  auto touch = [&](const PMEdgeIn& s, std::size_t si, const Point& p) {
    const double dx = s.b.x - s.a.x;
    const double dy = s.b.y - s.a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const Point q{s.a.x + t * dx, s.a.y + t * dy};
    if (q.dist(p) <= eps) {
      splits.push_back(Split{static_cast<std::uint32_t>(si), t});
      ++split_count;
    }
  };
  // Both orders of a pair give the same split parameters, bit for bit.
  auto examine = [&](std::size_t ia, std::size_t ib) {
    const Rect& ba = box[ia];
    const Rect& bb = box[ib];
    if (bb.x0 > ba.x1 || ba.x0 > bb.x1 || bb.y0 > ba.y1 || ba.y0 > bb.y1) return true;
    if (++pair_tests > kMaxPairTests || split_count > kMaxSplits) return false;
    const PMEdgeIn& A = segs[ia];
    const PMEdgeIn& B = segs[ib];
    touch(A, ia, B.a);
    touch(A, ia, B.b);
    touch(B, ib, A.a);
    touch(B, ib, A.b);
    const Point dA{A.b.x - A.a.x, A.b.y - A.a.y};
    const Point dB{B.b.x - B.a.x, B.b.y - B.a.y};
    const double den = dA.x * dB.y - dA.y * dB.x;
    const double la = dA.length();
    const double lb = dB.length();
    if (std::fabs(den) > 1e-12 * la * lb) {
      const Point w{B.a.x - A.a.x, B.a.y - A.a.y};
      const double ta = (w.x * dB.y - w.y * dB.x) / den;
      const double tb = (w.x * dA.y - w.y * dA.x) / den;
      if (ta >= -eps / la && ta <= 1 + eps / la && tb >= -eps / lb && tb <= 1 + eps / lb) {
        splits.push_back(Split{static_cast<std::uint32_t>(ia), std::clamp(ta, 0.0, 1.0)});
        splits.push_back(Split{static_cast<std::uint32_t>(ib), std::clamp(tb, 0.0, 1.0)});
        split_count += 2;
      }
    }
    return true;
  };
  {
    constexpr std::int64_t kBigCells = 64;
    struct Span {
      std::int64_t x0, y0, x1, y1;
    };
    std::vector<Span> span(n);
    std::vector<std::size_t> big;
    struct Entry {
      Cell cell;
      std::uint32_t seg;
    };
    std::vector<Entry> entries;
    entries.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
      span[i] = Span{cell_index(box[i].x0, grid_cell), cell_index(box[i].y0, grid_cell),
                     cell_index(box[i].x1, grid_cell), cell_index(box[i].y1, grid_cell)};
      const Span& sp = span[i];
      // Compared in double: the spans of far-apart clamped cells could overflow a product.
      const double count = (static_cast<double>(sp.x1) - static_cast<double>(sp.x0) + 1) *
                           (static_cast<double>(sp.y1) - static_cast<double>(sp.y0) + 1);
      if (count > static_cast<double>(kBigCells)) {
        big.push_back(i);
        continue;
      }
      for (std::int64_t x = sp.x0; x <= sp.x1; ++x) {
        for (std::int64_t y = sp.y0; y <= sp.y1; ++y) {
          entries.push_back(Entry{Cell{x, y}, static_cast<std::uint32_t>(i)});
        }
      }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& l, const Entry& r) {
      if (l.cell.x != r.cell.x) return l.cell.x < r.cell.x;
      if (l.cell.y != r.cell.y) return l.cell.y < r.cell.y;
      return l.seg < r.seg;
    });
    for (std::size_t e0 = 0; e0 < entries.size();) {
      const Cell c = entries[e0].cell;
      std::size_t e1 = e0;
      while (e1 < entries.size() && entries[e1].cell == c) ++e1;
      for (std::size_t p = e0; p < e1; ++p) {
        const Span& si = span[entries[p].seg];
        for (std::size_t q = p + 1; q < e1; ++q) {
          if (++candidates > kMaxCandidates) return false;
          const Span& sj = span[entries[q].seg];
          // Each pair is taken once: in the lowest cell the two share.
          if (std::max(si.x0, sj.x0) != c.x || std::max(si.y0, sj.y0) != c.y) continue;
          if (!examine(entries[p].seg, entries[q].seg)) return false;
        }
      }
      e0 = e1;
    }
    std::vector<std::uint8_t> is_big(n, 0);
    for (std::size_t b : big) is_big[b] = 1;
    for (std::size_t b : big) {
      for (std::size_t j = 0; j < n; ++j) {
        if (j == b || (is_big[j] && j < b)) continue;
        if (++candidates > kMaxCandidates) return false;
        if (!examine(b, j)) return false;
      }
    }
  }

  // Vertices (merged through a grid of cells 4 eps wide) and edges (deduplicated).
  const double cell = 4 * eps;
  std::vector<Point> verts;
  std::vector<Edge> edges;
  // Edges keyed by their vertex pair (lower id first).
  // Cells are counted from the drawing's own corner, so that a drawing far from the origin keeps
  // distinct cells; the index is still clamped in double for extents far beyond eps.
  CellLists grid(split_count + 2 * n);
  CellLists edge_of(split_count + 2 * n);
  std::uint64_t merge_checks = 0;
  bool merge_overflow = false;
  auto vertex_at = [&](const Point& p) -> std::int32_t {
    const double gx = (p.x - all.x0) / cell;
    const double gy = (p.y - all.y0) / cell;
    const std::int64_t cx = cell_index(p.x - all.x0, cell);
    const std::int64_t cy = cell_index(p.y - all.y0, cell);
    // A vertex within eps can only lie in a neighbouring cell when the point is near that side
    // (a margin of 1.5 eps in a cell of 4 eps); the others are passed over, in the same order.
    const double fx = gx - std::floor(gx);
    const double fy = gy - std::floor(gy);
    const bool exact =
        std::isfinite(fx) && std::isfinite(fy) && std::fabs(gx) < 4.0e18 && std::fabs(gy) < 4.0e18;
    for (std::int64_t ox = -1; ox <= 1; ++ox) {
      if (exact && ((ox < 0 && fx >= 0.375) || (ox > 0 && fx <= 0.625))) continue;
      for (std::int64_t oy = -1; oy <= 1; ++oy) {
        if (exact && ((oy < 0 && fy >= 0.375) || (oy > 0 && fy <= 0.625))) continue;
        for (std::int32_t v = grid.head(Cell{cx + ox, cy + oy}); v >= 0; v = grid.next(v)) {
          if (++merge_checks > kMaxMergeChecks) merge_overflow = true;
          if (verts[static_cast<std::size_t>(v)].dist(p) <= eps) return v;
        }
      }
    }
    const auto id = static_cast<std::int32_t>(verts.size());
    verts.push_back(p);
    grid.append(Cell{cx, cy}, id);
    return id;
  };
  std::sort(splits.begin(), splits.end(), [](const Split& l, const Split& r) {
    return l.seg != r.seg ? l.seg < r.seg : l.t < r.t;
  });
  for (std::size_t k0 = 0; k0 < splits.size();) {
    std::size_t k1 = k0;
    while (k1 < splits.size() && splits[k1].seg == splits[k0].seg) ++k1;
    const PMEdgeIn& s = segs[splits[k0].seg];
    std::int32_t prev = -1;
    for (std::size_t k = k0; k < k1; ++k) {
      const double t = splits[k].t;
      const Point p = t <= 0   ? s.a
                      : t >= 1 ? s.b
                               : Point{s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y)};
      const std::int32_t v = vertex_at(p);
      if (prev >= 0 && v != prev) {
        const Cell key{std::min(prev, v), std::max(prev, v)};
        const std::int32_t found = edge_of.head(key);
        if (found >= 0) {
          if (!s.open) edges[static_cast<std::size_t>(found)].open = false;
        } else {
          edge_of.append(key, static_cast<std::int32_t>(edges.size()));
          edges.push_back(Edge{prev, v, s.open});
        }
      }
      prev = v;
    }
    if (merge_overflow) return false;
    k0 = k1;
  }
  splits.clear();
  splits.shrink_to_fit();
  if (edges.size() < 3) return true;

  // Half-edges sorted by angle around their origin.
  const std::size_t nh = edges.size() * 2;
  auto origin = [&](std::size_t h) -> std::int32_t {
    const Edge& e = edges[h >> 1];
    return (h & 1) ? e.v1 : e.v0;
  };
  auto dest = [&](std::size_t h) -> std::int32_t {
    const Edge& e = edges[h >> 1];
    return (h & 1) ? e.v0 : e.v1;
  };
  std::vector<double> angle(nh);
  for (std::size_t h = 0; h < nh; ++h) {
    const Point& o = verts[static_cast<std::size_t>(origin(h))];
    const Point& d = verts[static_cast<std::size_t>(dest(h))];
    angle[h] = std::atan2(d.y - o.y, d.x - o.x);
  }
  const std::size_t nv = verts.size();
  std::vector<std::size_t> start(nv + 1, 0);
  for (std::size_t h = 0; h < nh; ++h) ++start[static_cast<std::size_t>(origin(h)) + 1];
  for (std::size_t v = 0; v < nv; ++v) start[v + 1] += start[v];
  std::vector<std::size_t> out(nh);
  {
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t h = 0; h < nh; ++h) out[fill[static_cast<std::size_t>(origin(h))]++] = h;
  }
  std::vector<std::size_t> pos(nh);
  for (std::size_t v = 0; v < nv; ++v) {
    auto b = out.begin() + static_cast<std::ptrdiff_t>(start[v]);
    auto e = out.begin() + static_cast<std::ptrdiff_t>(start[v + 1]);
    std::sort(b, e, [&](std::size_t l, std::size_t r) { return angle[l] < angle[r]; });
    for (std::size_t k = start[v]; k < start[v + 1]; ++k) pos[out[k]] = k - start[v];
  }

  // Cycles: from each half-edge, turn to the outgoing half-edge just before the twin.
  // Every half-edge lies on exactly one cycle: cycle c is cycle_half[cycle_start[c] ..
  // cycle_start[c + 1]).
  std::vector<std::uint8_t> on_cycle(nh, 0);
  std::vector<std::size_t> cycle_half;
  std::vector<std::size_t> cycle_start{0};
  cycle_half.reserve(nh);
  for (std::size_t h0 = 0; h0 < nh; ++h0) {
    if (on_cycle[h0]) continue;
    std::size_t h = h0;
    while (!on_cycle[h]) {
      on_cycle[h] = 1;
      cycle_half.push_back(h);
      const auto v = static_cast<std::size_t>(dest(h));
      const std::size_t deg = start[v + 1] - start[v];
      const std::size_t p = pos[h ^ 1];
      h = out[start[v] + (p + deg - 1) % deg];
    }
    cycle_start.push_back(cycle_half.size());
  }
  const std::size_t cycle_count = cycle_start.size() - 1;
  auto first_half = [&](std::size_t c) { return cycle_half[cycle_start[c]]; };

  // Components.
  std::vector<std::int32_t> parent(nv);
  std::iota(parent.begin(), parent.end(), 0);
  auto find_root = [&](std::int32_t v) {
    while (parent[static_cast<std::size_t>(v)] != v) {
      const std::int32_t up = parent[static_cast<std::size_t>(v)];
      parent[static_cast<std::size_t>(v)] = parent[static_cast<std::size_t>(up)];
      v = parent[static_cast<std::size_t>(v)];
    }
    return v;
  };
  for (const Edge& e : edges) {
    const std::int32_t r0 = find_root(e.v0);
    const std::int32_t r1 = find_root(e.v1);
    if (r0 != r1) parent[static_cast<std::size_t>(r0)] = r1;
  }

  // Areas.
  const double eps2 = eps * eps;
  std::vector<double> area(cycle_count);
  std::uint64_t bounded = 0;
  std::vector<Point> poly;
  for (std::size_t c = 0; c < cycle_count; ++c) {
    poly.clear();
    for (std::size_t k = cycle_start[c]; k < cycle_start[c + 1]; ++k)
      poly.push_back(verts[static_cast<std::size_t>(origin(cycle_half[k]))]);
    area[c] = 0.5 * shoelace_sum(poly);
    if (area[c] > eps2) ++bounded;
  }
  if (bounded > max_faces) return false;

  // A cycle's ring, spikes (an edge walked out and straight back) removed.
  std::vector<std::size_t> st;
  auto face_ring = [&](std::size_t c) {
    st.clear();
    for (std::size_t k = cycle_start[c]; k < cycle_start[c + 1]; ++k) {
      const std::size_t h = cycle_half[k];
      if (!st.empty() && st.back() == (h ^ 1)) {
        st.pop_back();
      } else {
        st.push_back(h);
      }
    }
    std::size_t lo = 0;
    std::size_t hi = st.size();
    while (hi - lo >= 2 && st[hi - 1] == (st[lo] ^ 1)) {
      ++lo;
      --hi;
    }
    PMRing ring;
    for (std::size_t k = lo; k < hi; ++k) {
      ring.points.push_back(verts[static_cast<std::size_t>(origin(st[k]))]);
      ring.open_edges.push_back(edges[st[k] >> 1].open ? 1 : 0);
    }
    return ring;
  };

  std::vector<PMFace> result;
  std::vector<std::int32_t> face_comp;
  for (std::size_t c = 0; c < cycle_count; ++c) {
    if (!(area[c] > eps2)) continue;
    PMRing ring = face_ring(c);
    if (ring.points.size() < 3) continue;
    PMFace f;
    for (const Point& p : ring.points) f.bounds.add(p);
    f.touches_open = std::any_of(ring.open_edges.begin(), ring.open_edges.end(),
                                 [](std::uint8_t o) { return o != 0; });
    f.outer = std::move(ring);
    f.area = area[c];
    result.push_back(std::move(f));
    face_comp.push_back(find_root(origin(first_half(c))));
  }

  // Holes: the outer boundary of another piece of the graph, inside the smallest face holding it.
  for (std::size_t c = 0; c < cycle_count; ++c) {
    if (!(area[c] < -eps2)) continue;
    const std::int32_t o = origin(first_half(c));
    const std::int32_t comp = find_root(o);
    const Point sample = verts[static_cast<std::size_t>(o)];
    std::size_t best = result.size();
    for (std::size_t f = 0; f < result.size(); ++f) {
      if (face_comp[f] == comp) continue;
      if (!rect_contains(result[f].bounds, sample)) continue;
      if (best < result.size() && !(result[f].area < result[best].area)) continue;
      if (!ring_contains_even_odd(result[f].outer.points, sample)) continue;
      best = f;
    }
    if (best == result.size()) continue;
    PMRing ring = face_ring(c);
    if (ring.points.size() < 3) continue;
    if (std::any_of(ring.open_edges.begin(), ring.open_edges.end(),
                    [](std::uint8_t x) { return x != 0; }))
      result[best].touches_open = true;
    result[best].holes.push_back(std::move(ring));
  }

  faces = std::move(result);
  return true;
}

bool face_contains(const PMFace& face, const Point& p) {
  if (!rect_contains(face.bounds, p)) return false;
  if (!ring_contains_even_odd(face.outer.points, p)) return false;
  for (const PMRing& h : face.holes) {
    if (ring_contains_even_odd(h.points, p)) return false;
  }
  return true;
}

void append_face_ring(const PMRing& ring, PathData& out, double d) {
  const std::size_t n = ring.points.size();
  if (n <= 2) return;
  std::vector<Point> u(n), nrm(n);
  std::vector<double> off(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = ring.points[i];
    const Point& b = ring.points[(i + 1) % n];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    u[i] = len > 0 ? Point{dx / len, dy / len} : Point{1, 0};
    nrm[i] = Point{u[i].y, -u[i].x};
    off[i] = (i < ring.open_edges.size() && ring.open_edges[i]) ? 0.0 : d;
  }
  std::vector<Point> pts;
  pts.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = i == 0 ? n - 1 : i - 1;
    const Point& p = ring.points[i];
    if (off[j] == 0 && off[i] == 0) {
      pts.push_back(p);
      continue;
    }
    const Point A{p.x + off[j] * nrm[j].x, p.y + off[j] * nrm[j].y};
    const Point B{p.x + off[i] * nrm[i].x, p.y + off[i] * nrm[i].y};
    const double cr = u[j].x * u[i].y - u[j].y * u[i].x;
    if (std::fabs(cr) > 1e-9) {
      // A + s·uj = B + r·ui, solved for s.
      const Point w{B.x - A.x, B.y - A.y};
      const double s = (w.x * u[i].y - w.y * u[i].x) / cr;
      const Point X{A.x + s * u[j].x, A.y + s * u[j].y};
      if (X.dist(p) <= 6 * d) {
        pts.push_back(X);
        continue;
      }
    }
    pts.push_back(A);
    pts.push_back(B);
  }
  PathSeg m;
  m.kind = SegKind::MoveTo;
  m.pts[0] = pts[0];
  out.segs.push_back(m);
  for (std::size_t k = 1; k < pts.size(); ++k) {
    PathSeg l;
    l.kind = SegKind::LineTo;
    l.pts[0] = pts[k];
    out.segs.push_back(l);
  }
  PathSeg z;
  z.kind = SegKind::Close;
  out.segs.push_back(z);
}

PathData face_path(const PMFace& face, double d) {
  PathData out;
  append_face_ring(face.outer, out, d);
  for (const PMRing& h : face.holes) append_face_ring(h, out, d);
  return out;
}

}  // namespace svgscene
