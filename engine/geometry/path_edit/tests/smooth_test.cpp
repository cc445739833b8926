#include "geometry/path_edit/smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/path_edit/path_cmd.h"

namespace svgscene {
namespace {

int count_of(const std::string& s, char c) {
  return static_cast<int>(std::count(s.begin(), s.end(), c));
}

TEST(SmoothPath, PointText) {
  EXPECT_EQ(point_text3(0.1 + 0.2, 12), "0.3,12");
  EXPECT_EQ(point_text3(12, 7.5), "12,7.5");
  EXPECT_EQ(point_text3(1.23456, 2), "1.235,2");
}

TEST(SmoothPath, OpenLineBecomesCurves) {
  const std::string out = smooth_path_d("M0,0L100,0");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.substr(0, 4), "M0,0");
  EXPECT_GE(count_of(out, 'C'), 1);
  EXPECT_EQ(count_of(out, 'Z'), 0);
  const std::vector<PathCmd> cmds = parse_path_cmds(out);
  const Point end = path_cmd_end(cmds.back());
  EXPECT_NEAR(end.x, 100, 1e-3);
  EXPECT_NEAR(end.y, 0, 1e-3);
}

TEST(SmoothPath, ClosedPolygonStaysClosedWithItsCorners) {
  const std::string out = smooth_path_d("M0,0L100,0L100,100L0,100Z");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), 'Z');
  // Every corner of the square (90° turns) is kept as an anchor.
  const std::vector<PathCmd> cmds = parse_path_cmds(out);
  for (const Point corner : {Point{100, 0}, Point{100, 100}, Point{0, 100}}) {
    bool found = false;
    for (const PathCmd& c : cmds) {
      found = found || path_cmd_end(c).dist(corner) < 0.01;
    }
    EXPECT_TRUE(found) << corner.x << "," << corner.y;
  }
}

TEST(SmoothPath, UnfittableSubpathsAreKept) {
  EXPECT_EQ(smooth_path_d("M5,5"), "");
  EXPECT_EQ(smooth_path_d(""), "");
  EXPECT_EQ(smooth_path_d("L5,5"), "");
  // A lone move-to and a zero-length subpath beside a fitted one stay in the path.
  const std::string out = smooth_path_d("M0,0L100,0M50,50M7,7L7,7");
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.find("M50,50M7,7L7,7"), std::string::npos) << out;
}

TEST(SmoothAnchors, MiddleAnchorOfAnOpenPath) {
  std::vector<std::int32_t> nodes;
  const std::string out = smooth_anchors("M0,0L10,0L20,10", {1}, &nodes);
  EXPECT_EQ(nodes, (std::vector<std::int32_t>{1}));
  const std::vector<PathCmd> cmds = parse_path_cmds(out);
  ASSERT_EQ(cmds.size(), 3u);
  ASSERT_EQ(cmds[1].cmd, 'C');
  ASSERT_EQ(cmds[2].cmd, 'C');
  const double k = 1 / std::sqrt(500.0);  // the unit chord (20, 10) / √500
  EXPECT_NEAR(cmds[1].args[2], 10 - 20 * k * 10 / 3, 1e-5);
  EXPECT_NEAR(cmds[1].args[3], 0 - 10 * k * 10 / 3, 1e-5);
  EXPECT_NEAR(cmds[2].args[0], 10 + 20 * k * std::sqrt(200.0) / 3, 1e-5);
  EXPECT_NEAR(cmds[2].args[1], 0 + 10 * k * std::sqrt(200.0) / 3, 1e-5);
  // Already smooth with exactly these handles: nothing changes.
  EXPECT_EQ(smooth_anchors(out, {1}, nullptr), "");
}

TEST(SmoothAnchors, StartOfAClosedPathGetsAnExplicitClosingLine) {
  std::vector<std::int32_t> nodes;
  const std::string out = smooth_anchors("M0,0L10,0L10,10z", {0}, &nodes);
  EXPECT_EQ(nodes, (std::vector<std::int32_t>{3}));
  const std::vector<PathCmd> cmds = parse_path_cmds(out);
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds[3].cmd, 'C');
  EXPECT_EQ(cmds[1].cmd, 'C');
  // Handles at (0,0) run along (10,0) - (10,10).
  EXPECT_NEAR(cmds[1].args[0], 0, 1e-9);
  EXPECT_LT(cmds[1].args[1], 0);
}

TEST(SmoothAnchors, RefusedCases) {
  EXPECT_EQ(smooth_anchors("M0,0L10,0L20,10", {2}, nullptr), "");
  EXPECT_EQ(smooth_anchors("M0,0L10,0A5,5 0 0 1 20,0", {1}, nullptr), "");
  EXPECT_EQ(smooth_anchors("M0,0L10,0L20,10", {}, nullptr), "");
  EXPECT_EQ(smooth_anchors("M0,0L10,0L0,0", {1}, nullptr), "");
}

TEST(SmoothAnchors, LongRunOfSmoothQuadratics) {
  std::string d = "M0,0Q5,10 10,0";
  for (int i = 0; i < 100000; ++i) d += "T" + std::to_string(20 + 10 * i) + ",0";
  const std::string out = smooth_anchors(d, {100000}, nullptr);
  EXPECT_FALSE(out.empty());
}

}  // namespace
}  // namespace svgscene
