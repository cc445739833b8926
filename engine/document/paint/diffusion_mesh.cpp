#include "document/paint/diffusion_mesh.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include "document/paint/diffusion_anchors.h"

namespace svgscene {
namespace {

double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int slot_of(const DiffusionTriangle& t, int v) {
  for (int i = 0; i < 3; ++i)
    if (t.v[i] == v) return i;
  return -1;
}

// Signed distance of p from the edge opposite slot i, positive inside.
double edge_side(const DiffusionTriangulation& tri, const DiffusionTriangle& t, int i,
                 const Point& p) {
  const Point& a = tri.vertices[t.v[(i + 1) % 3]];
  const Point& b = tri.vertices[t.v[(i + 2) % 3]];
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const double c = cross(a, b, p);
  return len > 0 ? c / len : c;
}

bool contains(const DiffusionTriangulation& tri, int t, const Point& p) {
  const DiffusionTriangle& tr = tri.triangles[t];
  for (int i = 0; i < 3; ++i)
    if (edge_side(tri, tr, i, p) < -tri.eps_orient) return false;
  return true;
}

int locate(DiffusionTriangulation& tri, const Point& p) {
  const int T = static_cast<int>(tri.triangles.size());
  if (T == 0) return -1;
  int t = tri.last_triangle >= 0 && tri.last_triangle < T ? tri.last_triangle : 0;
  const long long limit = 2LL * T + 63;
  for (long long step = 0; step < limit; ++step) {
    const DiffusionTriangle& tr = tri.triangles[t];
    int out = -1;
    for (int i = 0; i < 3 && out < 0; ++i)
      if (edge_side(tri, tr, i, p) < -tri.eps_orient) out = i;
    if (out < 0) return t;
    const int n = tr.n[out];
    if (n < 0 || n >= T) break;
    t = n;
  }
  for (int k = 0; k < T; ++k)
    if (contains(tri, k, p)) return k;
  return -1;
}

// The neighbour across slot e of t, and its slot facing back; false when there is none.
bool across(const DiffusionTriangulation& tri, int t, int e, int& u, int& j) {
  u = tri.triangles[t].n[e];
  if (u < 0) return false;
  j = -1;
  for (int i = 0; i < 3; ++i)
    if (tri.triangles[u].n[i] == t) j = i;
  return j >= 0;
}

// Whether flipping slot e of t (vertex v opposite the edge) would improve the triangulation:
// the far vertex inside the circumcircle and the new diagonal inside the quadrilateral.
bool should_flip(DiffusionTriangulation& tri, int t, int e) {
  const DiffusionTriangle& tr = tri.triangles[t];
  if (tr.constrained[e]) return false;
  int u, j;
  if (!across(tri, t, e, u, j)) return false;
  const Point& v = tri.vertices[tr.v[e]];
  const Point& next = tri.vertices[tr.v[(e + 1) % 3]];
  const Point& prev = tri.vertices[tr.v[(e + 2) % 3]];
  const Point& q = tri.vertices[tri.triangles[u].v[j]];
  if (!diffusion_in_circle(tri, v, next, prev, q)) return false;
  return cross(v, next, q) > 0 && cross(v, q, prev) > 0;
}

// Splits the edge in slot i of t (and the neighbour across it) at the new vertex p.
void split_edge(DiffusionTriangulation& tri, int t, int i, int p, std::vector<int>& out) {
  const DiffusionTriangle T = tri.triangles[t];
  const int c = T.v[i], a = T.v[(i + 1) % 3], b = T.v[(i + 2) % 3];
  const int nA = T.n[(i + 1) % 3], nB = T.n[(i + 2) % 3];
  const std::uint8_t cA = T.constrained[(i + 1) % 3], cB = T.constrained[(i + 2) % 3];
  const std::uint8_t cE = T.constrained[i];
  int u = -1, j = -1;
  const bool has_u = across(tri, t, i, u, j);
  const int t2 = static_cast<int>(tri.triangles.size());
  const int u2 = has_u ? t2 + 1 : -1;
  DiffusionTriangle t1n, t2n;
  t1n.v = {c, a, p};
  t1n.n = {has_u ? u2 : -1, t2, nB};
  t1n.constrained = {cE, 0, cB};
  t2n.v = {c, p, b};
  t2n.n = {has_u ? u : -1, nA, t};
  t2n.constrained = {cE, cA, 0};
  tri.triangles[t] = t1n;
  tri.triangles.push_back(t2n);
  // nA named t; it now borders t2.
  if (nA >= 0)
    for (int& n : tri.triangles[nA].n)
      if (n == t) {
        n = t2;
        break;
      }
  tri.vertex_triangle[c] = t;
  tri.vertex_triangle[a] = t;
  tri.vertex_triangle[p] = t;
  tri.vertex_triangle[b] = t2;
  out.push_back(t);
  out.push_back(t2);
  if (!has_u) return;
  const DiffusionTriangle U = tri.triangles[u];
  const int d = U.v[j];
  const int mA = U.n[(j + 1) % 3], mB = U.n[(j + 2) % 3];  // across d-a and d-b
  const std::uint8_t fA = U.constrained[(j + 1) % 3], fB = U.constrained[(j + 2) % 3];
  DiffusionTriangle u1n, u2n;
  u1n.v = {d, b, p};
  u1n.n = {t2, u2, mB};
  u1n.constrained = {cE, 0, fB};
  u2n.v = {d, p, a};
  u2n.n = {t, mA, u};
  u2n.constrained = {cE, fA, 0};
  tri.triangles[u] = u1n;
  tri.triangles.push_back(u2n);
  if (mA >= 0)
    for (int& n : tri.triangles[mA].n)
      if (n == u) {
        n = u2;
        break;
      }
  tri.vertex_triangle[d] = u;
  out.push_back(u);
  out.push_back(u2);
}

void legalise(DiffusionTriangulation& tri, int p, std::vector<int>& stack) {
  std::size_t taken = 0;
  while (!stack.empty() && taken < 200000) {
    const int t = stack.back();
    stack.pop_back();
    ++taken;
    const int s = slot_of(tri.triangles[t], p);
    if (s < 0) continue;
    if (!should_flip(tri, t, s)) continue;
    const int u = tri.triangles[t].n[s];
    if (!diffusion_flip_edge(tri, t, s)) continue;
    stack.push_back(t);
    stack.push_back(u);
  }
}

// A triangle that has vertex v: its hint when still true, else the first found by a scan.
int triangle_around(DiffusionTriangulation& tri, int v) {
  const int T = static_cast<int>(tri.triangles.size());
  const int h = tri.vertex_triangle[v];
  if (h >= 0 && h < T && slot_of(tri.triangles[h], v) >= 0) return h;
  for (int t = 0; t < T; ++t)
    if (slot_of(tri.triangles[t], v) >= 0) {
      tri.vertex_triangle[v] = t;
      return t;
    }
  return -1;
}

double point_segment_distance(const Point& a, const Point& b, const Point& p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

bool diffusion_in_circle(const DiffusionTriangulation& tri, const Point& a, const Point& b,
                         const Point& c, const Point& d) {
  const double s = tri.scale > 0 ? tri.scale : 1;
  const double ax = (a.x - d.x) / s, ay = (a.y - d.y) / s;
  const double bx = (b.x - d.x) / s, by = (b.y - d.y) / s;
  const double cx = (c.x - d.x) / s, cy = (c.y - d.y) / s;
  const double al = ax * ax + ay * ay, bl = bx * bx + by * by, cl = cx * cx + cy * cy;
  const double t[6] = {al * bx * cy, -al * cx * by, -bl * ax * cy,
                       bl * cx * ay, cl * ax * by,  -cl * bx * ay};
  double det = 0, mag = 0;
  for (double v : t) {
    det += v;
    mag += std::abs(v);
  }
  return det > 1e-10 * mag;
}

int diffusion_insert_point(DiffusionTriangulation& tri, const Point& p, const DiffusionColor& c) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
  const int t = locate(tri, p);
  if (t < 0) return -1;
  const DiffusionTriangle tr = tri.triangles[t];
  for (int i = 0; i < 3; ++i) {
    const Point& v = tri.vertices[tr.v[i]];
    if (std::hypot(v.x - p.x, v.y - p.y) <= tri.eps_snap) {
      tri.last_triangle = t;
      return tr.v[i];
    }
  }
  const int id = static_cast<int>(tri.vertices.size());
  tri.vertices.push_back(p);
  tri.vertex_triangle.push_back(t);
  std::vector<int> fresh;
  int edge = -1;
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    const double d = std::abs(edge_side(tri, tr, i, p));
    if (d <= 10 * tri.eps_orient && (edge < 0 || d < best)) {
      edge = i;
      best = d;
    }
  }
  if (edge >= 0) {
    split_edge(tri, t, edge, id, fresh);
  } else {
    diffusion_split_triangle(tri, t, id, fresh);
  }
  legalise(tri, id, fresh);
  const int around = triangle_around(tri, id);
  tri.last_triangle = around >= 0 ? around : 0;
  tri.colors.push_back(c);
  return id;
}

bool diffusion_constrain_edge(DiffusionTriangulation& tri, int a, int b, int depth) {
  const int V = static_cast<int>(tri.vertices.size());
  if (a < 0 || b < 0 || a >= V || b >= V || a == b) return false;
  int et, es;
  if (diffusion_find_edge(tri, a, b, et, es)) {
    diffusion_mark_constrained(tri, et, es);
    return true;
  }
  if (depth > 16) return false;
  const DiffusionSegment seg = diffusion_segment(tri, a, b);
  if (!(seg.length > 0)) return false;
  const int start = triangle_around(tri, a);
  if (start < 0) return false;
  // 4. Turn around a until the segment leaves a triangle or runs through a vertex.
  DiffusionSegmentStep step;
  for (int dir = 0; dir < 2 && step.kind == DiffusionSegmentStep::none; ++dir) {
    int t = start;
    for (int k = 0; k < 8192; ++k) {
      const int s = slot_of(tri.triangles[t], a);
      if (s < 0) break;
      step = diffusion_segment_step(tri, seg, t, s);
      if (step.kind != DiffusionSegmentStep::none) break;
      const int next = tri.triangles[t].n[dir == 0 ? (s + 1) % 3 : (s + 2) % 3];
      if (next < 0 || next == start) break;
      t = next;
    }
  }
  if (step.kind == DiffusionSegmentStep::none) return false;
  if (step.kind == DiffusionSegmentStep::on_segment)
    return diffusion_constrain_edge(tri, a, step.vertex, depth + 1) &&
           diffusion_constrain_edge(tri, step.vertex, b, depth + 1);
  // 6. Walk along the segment, queueing the crossed edges.
  std::deque<std::pair<int, int>> queue;
  int t = step.triangle, left = step.left, right = step.right;
  for (int k = 0;; ++k) {
    if (k >= 200000) return false;
    queue.push_back({left, right});
    const DiffusionTriangle& tr = tri.triangles[t];
    const int sa = slot_of(tr, left), sb = slot_of(tr, right);
    if (sa < 0 || sb < 0) return false;
    const int e = 3 - sa - sb;
    if (tr.constrained[e]) return false;
    int u, j;
    if (!across(tri, t, e, u, j)) return false;
    const int w = tri.triangles[u].v[j];
    if (w == b) break;
    if (diffusion_vertex_on_segment(tri, seg, w))
      return diffusion_constrain_edge(tri, a, w, depth + 1) &&
             diffusion_constrain_edge(tri, w, b, depth + 1);
    if (diffusion_side_of_segment(tri, seg, w) < 0) {
      right = w;
    } else {
      left = w;
    }
    t = u;
  }
  // 7. Remove the crossings by flipping.
  const std::size_t limit = 64 * queue.size() + 1000;
  for (std::size_t k = 0; k < limit && !queue.empty(); ++k) {
    const auto [p, q] = queue.front();
    queue.pop_front();
    int ft, fs;
    if (!diffusion_find_edge(tri, p, q, ft, fs)) continue;
    int u, j;
    if (!across(tri, ft, fs, u, j)) return false;
    const int c1 = tri.triangles[ft].v[fs], c2 = tri.triangles[u].v[j];
    const Point& P1 = tri.vertices[c1];
    const Point& P2 = tri.vertices[c2];
    const double len = std::hypot(P2.x - P1.x, P2.y - P1.y);
    const double tol = tri.eps_orient * len;
    const double sp = cross(P1, P2, tri.vertices[p]), sq = cross(P1, P2, tri.vertices[q]);
    if (!((sp > tol && sq < -tol) || (sp < -tol && sq > tol))) {
      queue.push_back({p, q});
      continue;
    }
    if (!diffusion_flip_edge(tri, ft, fs)) return false;
    if ((c1 == a && c2 == b) || (c1 == b && c2 == a)) continue;
    const double s1 = diffusion_side_of_segment(tri, seg, c1);
    const double s2 = diffusion_side_of_segment(tri, seg, c2);
    if ((s1 > tri.eps_orient && s2 < -tri.eps_orient) ||
        (s1 < -tri.eps_orient && s2 > tri.eps_orient))
      queue.push_back({c1, c2});
  }
  if (diffusion_find_edge(tri, a, b, et, es)) {
    diffusion_mark_constrained(tri, et, es);
    return true;
  }
  return false;
}

bool build_diffusion_mesh(const Node& element, const PathData& path, const std::string& value,
                          const DiffusionBuildOptions& options, DiffusionMesh& mesh) {
  mesh = DiffusionMesh{};
  const std::vector<DiffusionAnchor> anchors = diffusion_parse(value);
  if (anchors.empty()) return false;
  DiffusionField field;
  if (!build_diffusion_field(element, path, anchors, options.even_odd, field)) return false;
  const double size = field.size;
  const double cell = std::max(size / 24, 0.5);
  // 2. Outline spacing, keeping the samples near 20,000 at most.
  std::size_t S = 0;
  double P = 0;
  for (std::size_t r = 0; r < field.rings.size(); ++r) {
    S += field.rings[r].size();
    P += field.arc[r].back();
  }
  double spacing = 0.75 * cell;
  if (S <= 19999 && static_cast<double>(S) + std::trunc(P / spacing) > 20000)
    spacing = std::max(P / static_cast<double>(20000 - S), 0.75 * cell);
  // 3. Outline samples.
  struct Sample {
    Point p;
    DiffusionColor c;
  };
  std::vector<std::vector<Sample>> samples(field.rings.size());
  for (std::size_t r = 0; r < field.rings.size(); ++r) {
    const auto& ring = field.rings[r];
    const std::size_t n = ring.size();
    for (std::size_t t = 0; t < n; ++t) {
      samples[r].push_back({ring[t], field.ring_colors[r][t]});
      if (n < 2) continue;
      const Point& a = ring[t];
      const Point& b = ring[(t + 1) % n];
      const double D = std::hypot(b.x - a.x, b.y - a.y);
      const double kd = std::ceil(D / spacing);
      if (!(kd > 1)) continue;
      const int k = static_cast<int>(std::min(kd, 20000.0));
      for (int j = 1; j < k; ++j) {
        const double f = static_cast<double>(j) / k;
        samples[r].push_back(
            {{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)},
             diffusion_color_at_arc(field, static_cast<int>(r), field.arc[r][t] + f * D)});
      }
    }
  }
  // 4. Frame.
  const double margin = std::max(0.1 * size, 4.0) + std::max(options.margin, 0.0);
  const Rect fb = field.bounds;
  const double x0 = fb.x0 - margin, y0 = fb.y0 - margin, x1 = fb.x1 + margin, y1 = fb.y1 + margin;
  const double fw = x1 - x0, fh = y1 - y0;
  if (!std::isfinite(fw) || !std::isfinite(fh)) return false;
  DiffusionTriangulation tri;
  tri.scale = std::max(fw, fh);
  if (!(tri.scale > 0)) tri.scale = 1;
  tri.eps_orient = 1e-10 * tri.scale;
  tri.eps_snap = 1e-8 * tri.scale;
  tri.vertices.reserve(4096);
  tri.colors.reserve(4096);
  // 5. Two triangles over the frame.
  const Point corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const Point& p : corners) {
    tri.vertices.push_back(p);
    tri.colors.push_back(diffusion_color_near(field, p));
  }
  tri.vertex_triangle = {0, 0, 0, 1};
  DiffusionTriangle t0, t1;
  t0.v = {0, 1, 2};
  t0.n = {-1, 1, -1};
  t1.v = {0, 2, 3};
  t1.n = {-1, -1, 0};
  tri.triangles = {t0, t1};
  tri.last_triangle = 0;
  auto too_many = [&] { return tri.vertices.size() > kMaxDiffusionMeshVertices; };
  // 6. Frame edges.
  const int fnx = static_cast<int>(std::clamp(std::ceil(fw / (2 * cell)), 1.0, 70000.0));
  for (int j = 1; j < fnx && !too_many(); ++j) {
    const double x = x0 + j * fw / fnx;
    diffusion_insert_point(tri, {x, y0}, diffusion_color_near(field, {x, y0}));
    diffusion_insert_point(tri, {x, y1}, diffusion_color_near(field, {x, y1}));
  }
  const int fny = static_cast<int>(std::clamp(std::ceil(fh / (2 * cell)), 1.0, 70000.0));
  for (int j = 1; j < fny && !too_many(); ++j) {
    const double y = y0 + j * fh / fny;
    diffusion_insert_point(tri, {x0, y}, diffusion_color_near(field, {x0, y}));
    diffusion_insert_point(tri, {x1, y}, diffusion_color_near(field, {x1, y}));
  }
  mesh.frame_count = static_cast<int>(tri.vertices.size());
  // 7. Outline samples.
  std::vector<std::vector<int>> sample_ids(samples.size());
  for (std::size_t r = 0; r < samples.size() && !too_many(); ++r)
    for (const Sample& s : samples[r]) {
      if (too_many()) break;
      sample_ids[r].push_back(diffusion_insert_point(tri, s.p, s.c));
    }
  mesh.boundary_count = static_cast<int>(tri.vertices.size()) - mesh.frame_count;
  // 8. Interior grid, serpentine, away from the outline.
  const double bw = fb.x1 - fb.x0, bh = fb.y1 - fb.y0;
  const int gnx = static_cast<int>(std::clamp(std::ceil(bw / cell), 1.0, 70000.0));
  const int gny = static_cast<int>(std::clamp(std::ceil(bh / cell), 1.0, 70000.0));
  const double sx = bw / gnx, sy = bh / gny;
  const int before_grid = static_cast<int>(tri.vertices.size());
  for (int row = 0; row < gny && !too_many(); ++row)
    for (int k = 0; k < gnx && !too_many(); ++k) {
      const int col = row % 2 == 0 ? k : gnx - 1 - k;
      const Point p{fb.x0 + (col + 0.5) * sx, fb.y0 + (row + 0.5) * sy};
      if (!diffusion_inside(field, p)) continue;
      double nearest = std::numeric_limits<double>::infinity();
      for (const auto& ring : field.rings) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i)
          nearest = std::min(nearest, point_segment_distance(ring[i], ring[(i + 1) % n], p));
      }
      if (nearest < 0.45 * cell) continue;
      diffusion_insert_point(tri, p, diffusion_interior_color(field, p));
    }
  mesh.interior_count = static_cast<int>(tri.vertices.size()) - before_grid;
  // 9.
  if (too_many() || tri.colors.size() != tri.vertices.size()) return false;
  // 10. The outline as constrained edges.
  for (const auto& ids : sample_ids) {
    if (ids.size() < 2) continue;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const int a = ids[i], b = ids[(i + 1) % ids.size()];
      if (a < 0 || b < 0 || a == b) continue;
      if (!diffusion_constrain_edge(tri, a, b, 0)) ++mesh.refused_constraints;
    }
  }
  // 11. Flip passes.
  for (int pass = 0; pass < 6; ++pass) {
    bool flipped = false;
    for (int t = 0; t < static_cast<int>(tri.triangles.size()); ++t)
      for (int e = 0; e < 3; ++e)
        if (should_flip(tri, t, e) && diffusion_flip_edge(tri, t, e)) flipped = true;
    if (!flipped) break;
  }
  // 12. Output.
  mesh.vertices = std::move(tri.vertices);
  mesh.colors.reserve(tri.colors.size());
  auto ch = [](double v) { return static_cast<float>(v > 0 ? (v < 1 ? v : 1) : 0); };
  for (const DiffusionColor& c : tri.colors)
    mesh.colors.push_back({ch(c.r), ch(c.g), ch(c.b), ch(c.a)});
  mesh.indices.reserve(tri.triangles.size() * 3);
  for (const DiffusionTriangle& t : tri.triangles)
    mesh.indices.insert(mesh.indices.end(), t.v.begin(), t.v.end());
  mesh.bounds = Rect{x0, y0, x1, y1};
  return !mesh.indices.empty();
}

}  // namespace svgscene
