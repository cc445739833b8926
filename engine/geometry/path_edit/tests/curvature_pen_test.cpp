#include "geometry/path_edit/curvature_pen.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace svgscene {
namespace {

CurvaturePath loaded(const char* d) {
  CurvaturePath p;
  EXPECT_TRUE(curvature_load_d(d, p)) << d;
  return p;
}

TEST(CurvaturePen, LoadsAndWritesAClosedPolygon) {
  const CurvaturePath p = loaded("M0 0 L10 0 L10 10 Z");
  ASSERT_EQ(p.nodes.size(), 3u);
  EXPECT_TRUE(p.closed);
  for (const CurvatureNode& n : p.nodes) {
    EXPECT_TRUE(n.fixed);
    EXPECT_TRUE(n.corner);
    EXPECT_FALSE(n.has_in || n.has_out);
  }
  EXPECT_EQ(curvature_path_text(p), "M 0 0 L 10 0 L 10 10 Z");
  EXPECT_FALSE(curvature_path_d(p).empty());
}

TEST(CurvaturePen, ClosingCurveOnTheStartMerges) {
  const CurvaturePath p = loaded("M0,0 C5,-5 10,-5 10,0 C10,5 -5,5 0,0 Z");
  ASSERT_EQ(p.nodes.size(), 2u);
  EXPECT_TRUE(p.nodes[0].has_in);
  EXPECT_EQ(p.nodes[0].handle_in.x, -5);
  EXPECT_EQ(p.nodes[0].handle_in.y, 5);
}

TEST(CurvaturePen, LoadTable) {
  struct Case {
    const char* d;
    bool ok;
  };
  for (const Case& c : {Case{"M0 0 L1 1 A5 5 0 0 1 9 9", false}, Case{"M0 0 L1 1 M5 5 L6 6", false},
                        Case{"M0 0 L5 0 L5 5 Z 1", false}, Case{"M0 0 L5 0 L5 5 Z M3 3", true},
                        Case{"M0 0 L5 0 L5 5 Z M3 3 L4 4", false}, Case{"L5 5 L6 6", false},
                        Case{"M0 0 L5 x", false}, Case{"M0 0 L1e400 0", false},
                        Case{"M0 0 L+-1 0", false}, Case{"M0 0", false}, Case{"M0 0 Z", false},
                        Case{"M0,0,5,5,10,0", true}, Case{"M 0 0 L nan 1", false}}) {
    CurvaturePath p;
    EXPECT_EQ(curvature_load_d(c.d, p), c.ok) << c.d;
  }
}

TEST(CurvaturePen, RelativeCommandsAndReflections) {
  // m, l, h, v, c, s, q, t against the current point; S after L reflects nothing.
  CurvaturePath p = loaded("m10 10 l10 0 h5 v5 c0 5 5 5 5 0 s5 -5 5 0 q5 5 10 0 t10 0");
  ASSERT_EQ(p.nodes.size(), 8u);
  EXPECT_EQ(p.nodes[1].position.x, 20);
  EXPECT_EQ(p.nodes[2].position.x, 25);
  EXPECT_EQ(p.nodes[3].position.y, 15);
  EXPECT_EQ(p.nodes[4].position.x, 30);
  EXPECT_EQ(p.nodes[4].handle_in.y, 20);   // second control (5, 5) from (25, 15)
  EXPECT_EQ(p.nodes[4].handle_out.y, 10);  // the following s reflects it in (30, 15)
  EXPECT_EQ(p.nodes[5].position.x, 35);
  EXPECT_EQ(p.nodes[7].position.x, 55);
  const CurvaturePath s = loaded("M0 0 L10 0 S20 10 30 0");
  EXPECT_FALSE(s.nodes[1].has_out);  // first control is the current point itself
}

TEST(CurvaturePen, ReadsNumbersInTheCLocale) {
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing: then the test is plain
  std::size_t pos = 0;
  double v = 0;
  EXPECT_TRUE(curvature_read_number(" ,1.5e1,2", pos, v));
  EXPECT_EQ(v, 15);
  EXPECT_TRUE(curvature_read_number(" ,1.5e1,2", pos, v));
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(curvature_read_number(" ,1.5e1,2", pos, v));
  pos = 0;
  EXPECT_FALSE(curvature_read_number("inf", pos, v));
  std::setlocale(LC_NUMERIC, "C");
}

TEST(CurvaturePen, AutomaticHandles) {
  CurvaturePath p;
  for (Point q : {Point{0, 0}, Point{10, 10}, Point{20, 0}}) {
    CurvatureNode n;
    n.position = q;
    p.nodes.push_back(n);
  }
  curvature_auto_handles(p);
  const double k = 0.39 * std::sqrt(200.0);
  EXPECT_NEAR(p.nodes[1].handle_in.x, 10 - k, 1e-12);
  EXPECT_EQ(p.nodes[1].handle_in.y, 10);
  EXPECT_NEAR(p.nodes[1].handle_out.x, 10 + k, 1e-12);
  EXPECT_TRUE(p.nodes[0].has_out && !p.nodes[0].has_in);
  EXPECT_TRUE(p.nodes[2].has_in && !p.nodes[2].has_out);
  // Aimed as a quadratic: Q = P1 + 1.5 (in − P1), handle = P0 + (Q − P0)·2/3.
  EXPECT_NEAR(p.nodes[0].handle_out.x, (10 - 1.5 * k) * 2 / 3, 1e-12);
  EXPECT_NEAR(p.nodes[0].handle_out.y, 10 * 2.0 / 3, 1e-12);
}

TEST(CurvaturePen, InsertMoveToggleDelete) {
  CurvaturePath p = loaded("M0 0 C0 10 20 10 20 0");
  const std::string before = curvature_path_text(p);
  EXPECT_EQ(curvature_insert_node(p, 0, 0.00005), -1);
  EXPECT_EQ(curvature_insert_node(p, 0, 0.99995), -1);
  EXPECT_EQ(curvature_insert_node(p, 1, 0.5), -1);
  ASSERT_EQ(curvature_insert_node(p, 0, 0.5), 1);
  ASSERT_EQ(p.nodes.size(), 3u);
  EXPECT_EQ(p.nodes[1].position.x, 10);
  EXPECT_EQ(p.nodes[1].position.y, 7.5);
  // The halves trace the same curve: a point on each matches the original.
  const CurvatureSegmentHit h = curvature_segment_hit(p, {5, 8});
  CurvaturePath orig = loaded(before.c_str());
  EXPECT_NEAR(h.distance, curvature_segment_hit(orig, {5, 8}).distance, 1e-9);

  // Moving a corner carries its handles; a smooth node is freed with its smooth neighbours.
  CurvaturePath c = loaded("M0 0 C0 10 20 10 20 0 L30 0");
  ASSERT_TRUE(c.nodes[1].corner);
  curvature_move_node(c, 1, {21, 1});
  EXPECT_EQ(c.nodes[1].handle_in.x, 21);
  EXPECT_EQ(c.nodes[1].handle_in.y, 11);
  EXPECT_TRUE(c.nodes[1].fixed);
  curvature_toggle_corner(c, 1);
  EXPECT_FALSE(c.nodes[1].corner);
  EXPECT_FALSE(c.nodes[1].fixed);
  curvature_move_node(c, 1, {22, 1});
  EXPECT_FALSE(c.nodes[1].fixed);
  curvature_move_node(c, 7, {0, 0});  // out of range: nothing

  // Deleting a node of a closed triangle opens it.
  CurvaturePath t = loaded("M0 0 L10 0 L10 10 Z");
  curvature_delete_node(t, 1);
  EXPECT_EQ(t.nodes.size(), 2u);
  EXPECT_FALSE(t.closed);
  curvature_delete_node(t, -1);
  EXPECT_EQ(t.nodes.size(), 2u);
}

TEST(CurvaturePen, SegmentHit) {
  EXPECT_FALSE(curvature_segment_hit(CurvaturePath{}, {0, 0}).hit);
  const CurvaturePath p = loaded("M0 0 L10 0 L10 10 Z");
  const CurvatureSegmentHit h = curvature_segment_hit(p, {3, 4});  // nearest: the closing edge
  ASSERT_TRUE(h.hit);
  EXPECT_EQ(h.seg, 2);
  EXPECT_NEAR(h.distance, std::sqrt(0.5), 1e-6);
}

}  // namespace
}  // namespace svgscene
