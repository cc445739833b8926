#include "document/paint/diffusion_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "scene/shapes.h"

namespace svgscene {
namespace {

using testing::Doc;

// Two triangles (0, 1, 2) and (0, 2, 3) over the unit square, sharing the edge 0-2.
DiffusionTriangulation two_triangles() {
  DiffusionTriangulation t;
  t.vertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  t.colors.assign(4, DiffusionColor{});
  DiffusionTriangle a, b;
  a.v = {0, 1, 2};
  a.n = {-1, 1, -1};
  b.v = {0, 2, 3};
  b.n = {-1, -1, 0};
  t.triangles = {a, b};
  t.vertex_triangle = {0, 0, 0, 1};
  t.scale = 1;
  t.eps_orient = 1e-10;
  t.eps_snap = 1e-8;
  return t;
}

TEST(DiffusionTriangulationTest, FindEdge) {
  DiffusionTriangulation t = two_triangles();
  int tri = -1, slot = -1;
  ASSERT_TRUE(diffusion_find_edge(t, 0, 2, tri, slot));
  EXPECT_EQ(tri, 0);
  EXPECT_EQ(slot, 1);
  EXPECT_FALSE(diffusion_find_edge(t, 1, 3, tri, slot));
  // From vertex 2 the first direction runs into the boundary; 2-3 lies the other way.
  t.vertex_triangle[2] = 0;
  ASSERT_TRUE(diffusion_find_edge(t, 2, 3, tri, slot));
  EXPECT_EQ(tri, 1);
  // A stale hint is repaired by the scan.
  t.vertex_triangle[3] = 0;
  ASSERT_TRUE(diffusion_find_edge(t, 3, 0, tri, slot));
  EXPECT_EQ(t.vertex_triangle[3], 1);
  EXPECT_FALSE(diffusion_find_edge(t, 7, 0, tri, slot));
}

TEST(DiffusionTriangulationTest, SplitAndFlip) {
  DiffusionTriangulation t = two_triangles();
  // The shared edge flipped to the other diagonal; outer edges keep their flags.
  t.triangles[0].constrained = {1, 0, 1};
  t.triangles[1].constrained = {1, 0, 0};
  ASSERT_TRUE(diffusion_flip_edge(t, 0, 1));
  int tri, slot;
  EXPECT_TRUE(diffusion_find_edge(t, 1, 3, tri, slot));
  EXPECT_FALSE(diffusion_find_edge(t, 0, 2, tri, slot));
  int flagged = 0;
  for (const auto& tr : t.triangles)
    for (auto c : tr.constrained) flagged += c;
  EXPECT_EQ(flagged, 3);
  // No neighbour: refused, nothing changed.
  const auto before = t.triangles;
  EXPECT_FALSE(diffusion_flip_edge(t, 0, 0));
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(t.triangles[i].v, before[i].v);
  // A lone triangle split in three keeps its outside at -1.
  DiffusionTriangulation one = two_triangles();
  one.triangles.resize(1);
  one.triangles[0].n = {-1, -1, -1};
  one.vertices.push_back({0.7, 0.3});
  one.vertex_triangle.push_back(0);
  std::vector<int> out;
  diffusion_split_triangle(one, 0, 4, out);
  ASSERT_EQ(one.triangles.size(), 3u);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2}));
  for (const auto& tr : one.triangles) EXPECT_EQ(tr.n[0], -1);
}

TEST(DiffusionTriangulationTest, SegmentTests) {
  DiffusionTriangulation t = two_triangles();
  t.vertices.push_back({1e-8, 0});     // 4: exactly the merge distance from a
  t.vertices.push_back({0.5, 0});      // 5: on the segment
  t.vertices.push_back({0.5, 1e-11});  // 6: within ten tolerances of the line
  const DiffusionSegment seg = diffusion_segment(t, 0, 1);
  EXPECT_FALSE(diffusion_vertex_on_segment(t, seg, 4));
  EXPECT_TRUE(diffusion_vertex_on_segment(t, seg, 5));
  EXPECT_TRUE(diffusion_vertex_on_segment(t, seg, 6));
  EXPECT_DOUBLE_EQ(diffusion_side_of_segment(t, seg, 3), 1);  // left of 0 -> 1
  // The segment 0 -> (2, 0.5): in triangle (0, 1, 2) it leaves through the edge 1-2.
  t.vertices.push_back({2, 0.5});
  const DiffusionSegment out = diffusion_segment(t, 0, 7);
  const DiffusionSegmentStep step = diffusion_segment_step(t, out, 0, 0);
  EXPECT_EQ(step.kind, DiffusionSegmentStep::crossing);
  EXPECT_EQ(step.left, 2);
  EXPECT_EQ(step.right, 1);
  // Along the edge 0-1 only touching the line: not crossed.
  const DiffusionSegment along = diffusion_segment(t, 0, 4);
  EXPECT_EQ(diffusion_segment_step(t, along, 1, 0).kind, DiffusionSegmentStep::none);
}

// Whether segments p-q and r-s cross at a point inside both, each end farther than 1e-5 from the
// other's line (merged outline samples move the outline by less than that).
bool properly_cross(const Point& p, const Point& q, const Point& r, const Point& s) {
  auto side = [](const Point& o, const Point& a, const Point& b) {
    const double len = std::hypot(a.x - o.x, a.y - o.y);
    return ((a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x)) / (len > 0 ? len : 1);
  };
  const double d1 = side(p, q, r), d2 = side(p, q, s), d3 = side(r, s, p), d4 = side(r, s, q);
  const double e = 1e-5;
  return ((d1 > e && d2 < -e) || (d1 < -e && d2 > e)) &&
         ((d3 > e && d4 < -e) || (d3 < -e && d4 > e));
}

void expect_sound(const DiffusionMesh& m) {
  ASSERT_EQ(m.colors.size(), m.vertices.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (int i : m.indices) ASSERT_TRUE(i >= 0 && static_cast<std::size_t>(i) < m.vertices.size());
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const Point& a = m.vertices[m.indices[t]];
    const Point& b = m.vertices[m.indices[t + 1]];
    const Point& c = m.vertices[m.indices[t + 2]];
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0);
  }
}

TEST(DiffusionMeshTest, SquareOfSide48) {
  Doc doc(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="48" height="48"/></svg>)");
  const Node& n = doc.node("r");
  DiffusionMesh m;
  ASSERT_TRUE(build_diffusion_mesh(n, node_geometry(n), "0:#ff0000,2:#0000ff", {}, m));
  expect_sound(m);
  EXPECT_NEAR(m.bounds.x1 - m.bounds.x0, 57.6, 1e-9);
  EXPECT_NEAR(m.bounds.x0, -4.8, 1e-9);
  // Four corners and 14 inner points on each of the four frame edges.
  EXPECT_EQ(m.frame_count, 4 + 4 * 14);
  EXPECT_EQ(m.refused_constraints, 0);
  // Cell 2: the centres of the 24 × 24 grid all lie at least 0.9 from the outline.
  EXPECT_EQ(m.interior_count, 24 * 24);
  EXPECT_EQ(m.boundary_count, 4 * 32);  // edges of 48 in parts of at most 1.5
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(m.vertices[k].x, k == 0 || k == 3 ? -4.8 : 52.8, 1e-9);
  // The vertex at the red anchor is red.
  for (std::size_t i = 0; i < m.vertices.size(); ++i)
    if (m.vertices[i].x == 0 && m.vertices[i].y == 0) {
      EXPECT_EQ(m.colors[i][0], 1.f);
      EXPECT_EQ(m.colors[i][2], 0.f);
    }
  // A stroke's margin widens the frame.
  DiffusionMesh wide;
  DiffusionBuildOptions o;
  o.margin = 10;
  ASSERT_TRUE(build_diffusion_mesh(n, node_geometry(n), "0:#ff0000", o, wide));
  EXPECT_NEAR(wide.bounds.x0, -14.8, 1e-9);
}

TEST(DiffusionMeshTest, OutlineEdgesAreNeverCrossed) {
  Doc doc(R"(<svg xmlns="http://www.w3.org/2000/svg">
      <path id="star" d="M50 0 L61 35 L98 35 L68 57 L79 91 L50 70 L21 91 L32 57 L2 35 L39 35 Z
                         M45 45 L55 45 L55 55 L45 55 Z"/>
      <path id="curve" d="M0 0 C 30 -40 70 40 100 0 L 100 60 Q 50 20 0 60 Z"/>
      <rect id="small" width="6" height="3"/>
      <path id="twin" d="M0 0 L50 0 L50 0.0000005 L100 0 L100 100 Z"/></svg>)");
  for (const char* id : {"star", "curve", "small", "twin"}) {
    const Node& n = doc.node(id);
    const PathData g = node_geometry(n);
    DiffusionMesh m;
    ASSERT_TRUE(build_diffusion_mesh(n, g, "0:#ff0000,3:#00ff00:0.5", {}, m)) << id;
    expect_sound(m);
    EXPECT_EQ(m.refused_constraints, 0) << id;
    EXPECT_GE(m.frame_count, 4);
    DiffusionField f;
    ASSERT_TRUE(build_diffusion_field(n, g, diffusion_parse("0:#ff0000"), 0, f));
    std::set<std::pair<int, int>> edges;
    for (std::size_t t = 0; t < m.indices.size(); t += 3)
      for (int k = 0; k < 3; ++k) {
        const int a = m.indices[t + k], b = m.indices[t + (k + 1) % 3];
        edges.insert({std::min(a, b), std::max(a, b)});
      }
    for (const auto& ring : f.rings)
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point& p = ring[i];
        const Point& q = ring[(i + 1) % ring.size()];
        for (const auto& [a, b] : edges)
          ASSERT_FALSE(properly_cross(p, q, m.vertices[a], m.vertices[b]))
              << id << " ring edge " << i;
      }
  }
}

TEST(DiffusionMeshTest, RefusedBuilds) {
  Doc doc(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="10" height="10"/></svg>)");
  const Node& n = doc.node("r");
  DiffusionMesh m;
  EXPECT_FALSE(build_diffusion_mesh(n, node_geometry(n), "bad", {}, m));
  EXPECT_FALSE(build_diffusion_mesh(n, node_geometry(n), "9:#ff0000", {}, m));
  // More than 12,000 outline points: no field, no mesh.
  std::string d = "M0 0";
  for (int i = 1; i <= 12500; ++i)
    d += " L" + std::to_string(i % 2 ? i * 0.01 : i * 0.01) + " " + (i % 2 ? "10" : "0");
  Doc big("<svg xmlns=\"http://www.w3.org/2000/svg\"><path id=\"p\" d=\"" + d + " Z\"/></svg>");
  const Node& p = big.node("p");
  EXPECT_FALSE(build_diffusion_mesh(p, node_geometry(p), "0:#ff0000", {}, m));
}

TEST(DiffusionMeshTest, PointsSnapAndSplitEdges) {
  DiffusionTriangulation t = two_triangles();
  t.scale = 1;
  // Within the merge distance of vertex 1: that vertex, no colour kept.
  EXPECT_EQ(diffusion_insert_point(t, {1 - 1e-9, 1e-10}, {}), 1);
  EXPECT_EQ(t.vertices.size(), 4u);
  EXPECT_EQ(t.colors.size(), 4u);
  // Exactly on the shared diagonal: both triangles are split in two, not three.
  EXPECT_EQ(diffusion_insert_point(t, {0.5, 0.5}, {}), 4);
  EXPECT_EQ(t.triangles.size(), 4u);
  EXPECT_EQ(t.colors.size(), 5u);
  EXPECT_EQ(diffusion_insert_point(t, {5, 5}, {}), -1);
  EXPECT_TRUE(diffusion_constrain_edge(t, 1, 3, 0));
  int tri, slot;
  ASSERT_TRUE(diffusion_find_edge(t, 1, 4, tri, slot));
  EXPECT_TRUE(t.triangles[tri].constrained[slot]);
  EXPECT_FALSE(diffusion_constrain_edge(t, 1, 1, 0));
}

}  // namespace
}  // namespace svgscene
