#include "document/paint/diffusion_triangulation.h"

#include <cmath>

namespace svgscene {
namespace {

int slot_of(const DiffusionTriangle& t, int v) {
  for (int i = 0; i < 3; ++i)
    if (t.v[i] == v) return i;
  return -1;
}

void relink(DiffusionTriangulation& tri, int at, int from, int to) {
  if (at < 0) return;
  for (int& n : tri.triangles[at].n)
    if (n == from) {
      n = to;
      return;
    }
}

void hint(DiffusionTriangulation& tri, int v, int t) {
  if (v >= 0 && static_cast<std::size_t>(v) < tri.vertex_triangle.size())
    tri.vertex_triangle[v] = t;
}

}  // namespace

DiffusionSegment diffusion_segment(const DiffusionTriangulation& tri, int a, int b) {
  DiffusionSegment s;
  s.a = tri.vertices[a];
  s.b = tri.vertices[b];
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  s.length = std::hypot(dx, dy);
  s.dir = s.length > 0 ? Point{dx / s.length, dy / s.length} : Point{0, 0};
  return s;
}

bool diffusion_find_edge(DiffusionTriangulation& tri, int v, int w, int& triangle, int& slot) {
  const int T = static_cast<int>(tri.triangles.size());
  int s = -1;
  if (v >= 0 && static_cast<std::size_t>(v) < tri.vertex_triangle.size()) {
    const int h = tri.vertex_triangle[v];
    if (h >= 0 && h < T && slot_of(tri.triangles[h], v) >= 0) s = h;
  }
  if (s < 0) {
    for (int t = 0; t < T && s < 0; ++t)
      if (slot_of(tri.triangles[t], v) >= 0) s = t;
    if (s < 0) return false;
    hint(tri, v, s);
  }
  // 1 when the triangle holds the edge, 0 to go on, -1 when it does not have v at all.
  auto test = [&](int t) {
    const DiffusionTriangle& tr = tri.triangles[t];
    const int f = slot_of(tr, v);
    if (f < 0) return -1;
    if (tr.v[(f + 1) % 3] == w) {
      triangle = t;
      slot = (f + 2) % 3;
      return 1;
    }
    if (tr.v[(f + 2) % 3] == w) {
      triangle = t;
      slot = (f + 1) % 3;
      return 1;
    }
    return 0;
  };
  int moves = 0;
  int t = s;
  bool hit_boundary = false;
  for (;;) {
    const int r = test(t);
    if (r != 0) return r == 1;
    if (moves >= 8192) return false;
    const int f = slot_of(tri.triangles[t], v);
    const int next = tri.triangles[t].n[(f + 1) % 3];
    ++moves;
    if (next == s) return false;
    if (next < 0 || next >= T) {
      hit_boundary = true;
      break;
    }
    t = next;
  }
  if (!hit_boundary) return false;
  t = s;
  for (;;) {
    const int f = slot_of(tri.triangles[t], v);
    if (f < 0) return false;
    const int next = tri.triangles[t].n[(f + 2) % 3];
    ++moves;
    if (next < 0 || next >= T || next == s || moves >= 16383) return false;
    t = next;
    const int r = test(t);
    if (r != 0) return r == 1;
  }
}

void diffusion_split_triangle(DiffusionTriangulation& tri, int t, int p, std::vector<int>& out) {
  const DiffusionTriangle old = tri.triangles[t];
  const int k = static_cast<int>(tri.triangles.size());
  DiffusionTriangle& a = tri.triangles[t];
  a.v = {p, old.v[1], old.v[2]};
  a.n = {old.n[0], k, k + 1};
  a.constrained = {old.constrained[0], 0, 0};
  DiffusionTriangle b;
  b.v = {p, old.v[2], old.v[0]};
  b.n = {old.n[1], k + 1, t};
  b.constrained = {old.constrained[1], 0, 0};
  DiffusionTriangle c;
  c.v = {p, old.v[0], old.v[1]};
  c.n = {old.n[2], t, k};
  c.constrained = {old.constrained[2], 0, 0};
  tri.triangles.push_back(b);
  tri.triangles.push_back(c);
  relink(tri, old.n[1], t, k);
  relink(tri, old.n[2], t, k + 1);
  hint(tri, p, t);
  hint(tri, old.v[0], k);
  hint(tri, old.v[1], t);
  hint(tri, old.v[2], t);
  out.push_back(t);
  out.push_back(k);
  out.push_back(k + 1);
}

bool diffusion_flip_edge(DiffusionTriangulation& tri, int t, int e) {
  const DiffusionTriangle T = tri.triangles[t];
  const int u = T.n[e];
  if (u < 0) return false;
  const DiffusionTriangle U = tri.triangles[u];
  int j = -1;
  for (int i = 0; i < 3; ++i)
    if (U.n[i] == t) j = i;
  if (j < 0) return false;
  const int a = T.v[e], b = T.v[(e + 1) % 3], c = T.v[(e + 2) % 3], d = U.v[j];
  const int j1 = (j + 1) % 3, j2 = (j + 2) % 3, e1 = (e + 1) % 3, e2 = (e + 2) % 3;
  DiffusionTriangle& nt = tri.triangles[t];
  nt.v = {a, b, d};
  nt.n = {U.n[j1], u, T.n[e2]};
  nt.constrained = {U.constrained[j1], 0, T.constrained[e2]};
  DiffusionTriangle& nu = tri.triangles[u];
  nu.v = {a, d, c};
  nu.n = {U.n[j2], T.n[e1], t};
  nu.constrained = {U.constrained[j2], T.constrained[e1], 0};
  relink(tri, U.n[j1], u, t);
  relink(tri, T.n[e1], t, u);
  hint(tri, a, t);
  hint(tri, b, t);
  hint(tri, d, t);
  hint(tri, c, u);
  return true;
}

void diffusion_mark_constrained(DiffusionTriangulation& tri, int t, int e) {
  DiffusionTriangle& tr = tri.triangles[t];
  tr.constrained[e] = 1;
  const int u = tr.n[e];
  if (u < 0) return;
  for (int j = 0; j < 3; ++j)
    if (tri.triangles[u].n[j] == t) {
      tri.triangles[u].constrained[j] = 1;
      return;
    }
}

double diffusion_side_of_segment(const DiffusionTriangulation& tri, const DiffusionSegment& seg,
                                 int vertex) {
  const Point& p = tri.vertices[vertex];
  return ((p.y - seg.a.y) * (seg.b.x - seg.a.x) - (p.x - seg.a.x) * (seg.b.y - seg.a.y)) /
         seg.length;
}

bool diffusion_vertex_on_segment(const DiffusionTriangulation& tri, const DiffusionSegment& seg,
                                 int vertex) {
  if (std::abs(diffusion_side_of_segment(tri, seg, vertex)) > 10 * tri.eps_orient) return false;
  const Point& p = tri.vertices[vertex];
  const double t = (p.x - seg.a.x) * seg.dir.x + (p.y - seg.a.y) * seg.dir.y;
  return tri.eps_snap < t && t < seg.length - tri.eps_snap;
}

DiffusionSegmentStep diffusion_segment_step(const DiffusionTriangulation& tri,
                                            const DiffusionSegment& seg, int t, int s) {
  const DiffusionTriangle& tr = tri.triangles[t];
  const int next = tr.v[(s + 1) % 3], prev = tr.v[(s + 2) % 3];
  DiffusionSegmentStep out;
  if (diffusion_vertex_on_segment(tri, seg, next)) {
    out.kind = DiffusionSegmentStep::on_segment;
    out.vertex = next;
  } else if (diffusion_vertex_on_segment(tri, seg, prev)) {
    out.kind = DiffusionSegmentStep::on_segment;
    out.vertex = prev;
  } else if (diffusion_side_of_segment(tri, seg, next) < -tri.eps_orient &&
             diffusion_side_of_segment(tri, seg, prev) > tri.eps_orient) {
    out.kind = DiffusionSegmentStep::crossing;
    out.triangle = t;
    out.left = prev;
    out.right = next;
  }
  return out;
}

}  // namespace svgscene
