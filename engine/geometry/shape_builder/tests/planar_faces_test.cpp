#include "geometry/shape_builder/planar_faces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace svgscene {
namespace {

using Segs = std::vector<PMEdgeIn>;

void add_square(Segs& s, double x0, double y0, double size, bool open = false) {
  const Point p[4] = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
  for (int i = 0; i < 4; ++i) s.push_back(PMEdgeIn{p[i], p[(i + 1) % 4], open});
}

std::vector<PMFace> faces_of(const Segs& s, bool* ok = nullptr, std::uint64_t max = 512) {
  std::vector<PMFace> f;
  const bool r = planar_faces(s, 1e-7, max, f);
  if (ok) *ok = r;
  return f;
}

double ring_area(const PMRing& r) {
  double s = 0;
  for (std::size_t i = 0; i < r.points.size(); ++i) {
    const Point& a = r.points[i];
    const Point& b = r.points[(i + 1) % r.points.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

TEST(PlanarFaces, TooFewSegmentsOrNoCycleGiveNoFaces) {
  bool ok = false;
  EXPECT_TRUE(faces_of({{{0, 0}, {1, 0}, false}, {{1, 0}, {1, 1}, false}}, &ok).empty());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(
      faces_of({{{0, 0}, {1, 0}, false}, {{5, 5}, {6, 5}, false}, {{9, 0}, {9, 1}, false}}, &ok)
          .empty());
  EXPECT_TRUE(ok);
}

TEST(PlanarFaces, TriangleIsOneCounterClockwiseFace) {
  const auto f =
      faces_of({{{0, 0}, {4, 0}, false}, {{4, 0}, {0, 3}, false}, {{0, 3}, {0, 0}, false}});
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].outer.points.size(), 3u);
  EXPECT_NEAR(f[0].area, 6, 1e-12);
  EXPECT_NEAR(ring_area(f[0].outer), 6, 1e-12);
  EXPECT_TRUE(f[0].holes.empty());
  EXPECT_FALSE(f[0].touches_open);
}

TEST(PlanarFaces, CutAcrossSquareGivesTwoFacesWithOpenEdges) {
  Segs s;
  add_square(s, 0, 0, 10);
  s.push_back(PMEdgeIn{{-5, 4}, {15, 4}, true});
  const auto f = faces_of(s);
  ASSERT_EQ(f.size(), 2u);
  double total = 0;
  for (const PMFace& face : f) {
    EXPECT_TRUE(face.touches_open);
    int open_edges = 0;
    for (auto o : face.outer.open_edges) open_edges += o;
    EXPECT_EQ(open_edges, 1);
    total += face.area;
  }
  EXPECT_NEAR(total, 100, 1e-9);  // faces tile the square exactly
}

TEST(PlanarFaces, DanglingCutInsideIsASpikeNotAnEdge) {
  Segs s;
  add_square(s, 0, 0, 10);
  s.push_back(PMEdgeIn{{-5, 4}, {5, 4}, true});
  const auto f = faces_of(s);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].outer.points.size(), 5u);  // the square plus the vertex where the cut enters
  EXPECT_FALSE(f[0].touches_open);
  EXPECT_NEAR(f[0].area, 100, 1e-9);
}

TEST(PlanarFaces, InnerSquareIsAHoleOfTheOuterFace) {
  Segs s;
  add_square(s, 0, 0, 10);
  add_square(s, 3, 3, 2);
  const auto f = faces_of(s);
  ASSERT_EQ(f.size(), 2u);
  const PMFace& big = f[0].area > f[1].area ? f[0] : f[1];
  ASSERT_EQ(big.holes.size(), 1u);
  EXPECT_NEAR(ring_area(big.holes[0]), -4, 1e-12);
  EXPECT_FALSE(face_contains(big, {4, 4}));   // in the hole
  EXPECT_TRUE(face_contains(big, {2.9, 4}));  // just outside it
}

TEST(PlanarFaces, DegenerateInputs) {
  // An end point within eps of another segment's middle splits it: T junction shares a vertex.
  {
    Segs s;
    add_square(s, 0, 0, 10);
    s.push_back(PMEdgeIn{{5, 5e-8}, {5, 10}, false});
    const auto f = faces_of(s);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_NEAR(f[0].area + f[1].area, 100, 1e-6);
  }
  // Collinear overlapping segments and a duplicate edge merge; an edge drawn by a closed and an
  // open segment is not a cut edge.
  {
    Segs s;
    add_square(s, 0, 0, 10);
    s.push_back(PMEdgeIn{{-2, 0}, {5, 0}, true});
    s.push_back(PMEdgeIn{{2, 0}, {12, 0}, false});
    s.push_back(PMEdgeIn{{10, 10}, {0, 10}, true});
    const auto f = faces_of(s);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NEAR(f[0].area, 100, 1e-9);
    EXPECT_FALSE(f[0].touches_open);
  }
  // A segment with a NaN or infinite coordinate is dropped first.
  {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Segs s;
    add_square(s, 0, 0, 10);
    s.push_back(PMEdgeIn{{nan, 0}, {5, 5}, true});
    s.push_back(PMEdgeIn{{0, 0}, {std::numeric_limits<double>::infinity(), 5}, true});
    EXPECT_EQ(faces_of(s).size(), 1u);
  }
  // Tiny faces (area above eps²) are kept; a zero-width sliver gives none.
  {
    Segs s;
    add_square(s, 0, 0, 1e-3);
    EXPECT_EQ(faces_of(s).size(), 1u);
    Segs sliver{{{0, 0}, {10, 0}, false}, {{10, 0}, {20, 0}, false}, {{20, 0}, {0, 0}, false}};
    EXPECT_TRUE(faces_of(sliver).empty());
  }
  // Self-intersecting bow tie: two triangles.
  {
    const auto f = faces_of({{{0, 0}, {10, 10}, false},
                             {{10, 10}, {10, 0}, false},
                             {{10, 0}, {0, 10}, false},
                             {{0, 10}, {0, 0}, false}});
    ASSERT_EQ(f.size(), 2u);
    EXPECT_NEAR(f[0].area + f[1].area, 50, 1e-9);
  }
}

TEST(PlanarFaces, FarFromOriginDoesNotOverflowTheGrid) {
  // floor(x / 4eps) is far beyond 64 bits here; the cells are clamped, merging still works.
  for (double base : {1e30, -1e30, 1e150}) {
    Segs s;
    add_square(s, base, base, base / 1e3);
    std::vector<PMFace> f;
    EXPECT_TRUE(planar_faces(s, 1e-10, 512, f));
  }
  Segs huge{{{-1e300, 0}, {1e300, 0}, false},
            {{0, -1e300}, {0, 1e300}, false},
            {{-1e300, -1e300}, {1e300, 1e300}, false}};
  std::vector<PMFace> f;
  EXPECT_TRUE(planar_faces(huge, 1e-7, 512, f));
}

TEST(PlanarFaces, TooManyFacesFail) {
  // A grid of 27 by 19 unit cells: 513 bounded faces.
  Segs s;
  for (int x = 0; x <= 27; ++x) s.push_back(PMEdgeIn{{double(x), 0}, {double(x), 19}, false});
  for (int y = 0; y <= 19; ++y) s.push_back(PMEdgeIn{{0, double(y)}, {27, double(y)}, false});
  bool ok = true;
  EXPECT_TRUE(faces_of(s, &ok, 512).empty());
  EXPECT_FALSE(ok);
  const auto f = faces_of(s, &ok, 513);
  EXPECT_TRUE(ok);
  EXPECT_EQ(f.size(), 513u);
  double total = 0;
  for (const PMFace& face : f) total += face.area;
  EXPECT_NEAR(total, 27 * 19, 1e-9);
}

TEST(PlanarFaces, FacePathGrowsNonCutEdges) {
  PMFace face;
  face.outer.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  face.outer.open_edges = {0, 0, 0, 0};
  for (const Point& p : face.outer.points) face.bounds.add(p);
  PathData grown = face_path(face, 1);
  Rect b = grown.bbox();
  EXPECT_NEAR(b.x0, -1, 1e-12);
  EXPECT_NEAR(b.y0, -1, 1e-12);
  EXPECT_NEAR(b.x1, 11, 1e-12);
  EXPECT_NEAR(b.y1, 11, 1e-12);
  EXPECT_EQ(grown.segs.size(), 5u);  // move, three lines, close: mitre corners

  face.outer.open_edges = {1, 0, 0, 0};  // the bottom edge is a cut: it stays in place
  b = face_path(face, 1).bbox();
  EXPECT_NEAR(b.y0, 0, 1e-12);
  EXPECT_NEAR(b.x0, -1, 1e-12);
  EXPECT_NEAR(b.y1, 11, 1e-12);

  // A sharp spike (about 10 degrees) bevels instead of a far mitre.
  PMRing sharp;
  sharp.points = {{0, 0}, {100, 0}, {0, 17.6}};
  sharp.open_edges = {0, 0, 0};
  PathData p;
  append_face_ring(sharp, p, 1);
  EXPECT_EQ(p.segs.size(), 5u);  // one corner gives two points: four in all
}

}  // namespace
}  // namespace svgscene
