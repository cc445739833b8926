#include "scene/live_corners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/effective_geometry.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"

namespace svgscene {
namespace {

constexpr const char* kSquare = "M0,0 L10,0 L10,10 L0,10 Z";

// Path data in the writer's form, so expectations can be written compactly.
std::string D(const char* d) { return parse_path_d(d).toDString(); }

void expect_specs(const std::vector<CornerSpec>& got, const std::vector<CornerSpec>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].anchor, want[i].anchor) << i;
    EXPECT_DOUBLE_EQ(got[i].radius, want[i].radius) << i;
    EXPECT_EQ(got[i].type, want[i].type) << i;
  }
}

TEST(LiveCornerText, SerializeSkipsUnusableEntries) {
  EXPECT_EQ(
      corners_serialize(
          {{0, 4, CornerType::round}, {2, 2.5, CornerType::inverted}, {3, 1, CornerType::chamfer}}),
      "0:4,2:2.5:inverted,3:1:chamfer");
  EXPECT_EQ(corners_serialize({{-1, 4, CornerType::round}, {1, 0, CornerType::round}}), "");
  EXPECT_EQ(corners_serialize({{1, NAN, CornerType::round}, {1, INFINITY, CornerType::round}}), "");
  EXPECT_EQ(corners_serialize({{0, 0.12345, CornerType::round}, {1, 0.0004, CornerType::round}}),
            "0:0.123,1:0");
}

TEST(LiveCornerText, ParseDropsBadPiecesAndAnchorsOutOfRange) {
  expect_specs(corners_parse(" 1 : 3 : Bevel ,junk,2:-1,:5,4:abc"),
               {{1, 3, CornerType::chamfer}, {0, 5, CornerType::round}});
  // A radius written as 0 is no corner when read back.
  EXPECT_TRUE(corners_parse(corners_serialize({{1, 0.0004, CornerType::round}})).empty());
  // Anchors past the 32-bit range are dropped instead of overflowing.
  expect_specs(corners_parse("2147483647:1,2147483648:1,99999999999999999999:1,-3:1,-0:2"),
               {{2147483647, 1, CornerType::round}, {0, 2, CornerType::round}});
  expect_specs(
      corners_parse("1:1:INVERTED-round,2:1:InvertedRound,3:1:other"),
      {{1, 1, CornerType::inverted}, {2, 1, CornerType::inverted}, {3, 1, CornerType::round}});
  EXPECT_TRUE(corners_parse("1:inf,1:nan,1:1e999").empty());
}

TEST(LiveCornerGeometry, SquareAnchorsAndApplication) {
  const PathData square = parse_path_d(kSquare);
  const std::vector<CornerAnchor> anchors = corner_anchors(square, {{2, 9, CornerType::round}});
  ASSERT_EQ(anchors.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(anchors[i].index, i);
    EXPECT_NEAR(anchors[i].angle, M_PI / 2, 1e-12);
    EXPECT_NEAR(anchors[i].max_radius, 5, 1e-12);
  }
  EXPECT_NEAR(anchors[2].radius, 5, 1e-12);  // 9 is cut at the largest radius
  EXPECT_EQ(anchors[0].radius, 0);

  const PathData round = apply_corners(square, {{0, 2, CornerType::round}});
  EXPECT_EQ(round.toDString(), D("M2 0 L10 0 L10 10 L0 10 L0 2 A2 2 0 0 1 2 0 Z"));
  EXPECT_EQ(apply_corners(square, {{0, 2, CornerType::inverted}}).toDString(),
            D("M2 0 L10 0 L10 10 L0 10 L0 2 A2 2 0 0 0 2 0 Z"));
  EXPECT_EQ(apply_corners(square, {{0, 2, CornerType::chamfer}}).toDString(),
            D("M2 0 L10 0 L10 10 L0 10 L0 2 L2 0 Z"));
  // Two neighbouring corners at their largest radius meet: the line between them vanishes.
  EXPECT_EQ(
      apply_corners(square, {{0, 9, CornerType::chamfer}, {1, 9, CornerType::chamfer}}).toDString(),
      D("M5 0 L10 5 L10 10 L0 10 L0 5 L5 0 Z"));
  // No corner cut: the sharp path unchanged, lone moves included.
  const PathData lone = parse_path_d("M0 0 L10 0 L10 10 M50 50");
  EXPECT_EQ(apply_corners(lone, {{0, 1, CornerType::round}}).toDString(), lone.toDString());
  EXPECT_EQ(apply_corners(lone, {{1, 1, CornerType::round}}).toDString(),
            D("M0 0 L9 0 A1 1 0 0 1 10 1 L10 10"));
}

TEST(LiveCornerGeometry, VerticesThatTakeNoCorner) {
  // Open ends, a vertex next to a curve, a spike and a nearly straight vertex use up indices.
  const PathData p = parse_path_d("M0 0 L10 0 C12 0 12 5 10 10 L0 10 L20 10.1 L40 10.2 L40 40");
  const std::vector<CornerAnchor> a = corner_anchors(p, {});
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].index, 5);  // (40, 10.2): the only usable vertex
  std::vector<bool> closed;
  const auto rings = corner_anchor_rings(parse_path_d("M0 0 L1 0 L1 1 Z M5 5 L6 6 M9 9"), &closed);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].size(), 3u);
  EXPECT_EQ(rings[1].size(), 2u);
  EXPECT_EQ(closed, (std::vector<bool>{true, false}));
}

Node corner_path(const std::string& d, const std::string& corners, const std::string& src) {
  return make_element("path", {{"d", d}, {kCornersAttr, corners}, {kCornerSrcAttr, src}});
}

TEST(LiveCornerModel, CoherentModelIsDrawnAndEdited) {
  const std::string applied =
      apply_corners(parse_path_d(kSquare), {{0, 2, CornerType::round}}).toDString();
  const Node good = corner_path(applied, "0:2", kSquare);
  EXPECT_EQ(effective_geometry(good).toDString(), applied);
  EXPECT_EQ(corner_source_d(good), kSquare);
  EXPECT_EQ(corner_sharp_geometry(good).toDString(), parse_path_d(kSquare).toDString());

  // One coordinate off by more than 0.001: the model is ignored.
  const Node stale =
      corner_path("M2.002 0 L10 0 L10 10 L0 10 L0 2 A2 2 0 0 1 2 0 Z", "0:2", kSquare);
  PathData out;
  EXPECT_FALSE(evaluate_corner_model(stale, out));
  EXPECT_EQ(effective_geometry(stale).toDString(),
            D("M2.002 0 L10 0 L10 10 L0 10 L0 2 A2 2 0 0 1 2 0 Z"));
  EXPECT_EQ(corner_source_d(stale), "M2.002 0 L10 0 L10 10 L0 10 L0 2 A2 2 0 0 1 2 0 Z");
  // Within 0.001 still counts.
  EXPECT_TRUE(evaluate_corner_model(
      corner_path("M2.0009 0 L10 0 L10 10 L0 10 L0 2 A2 2 0 0 1 2 0 Z", "0:2", kSquare), out));
  // Half a model, or corners that all parse away, is no model.
  EXPECT_FALSE(evaluate_corner_model(corner_path(applied, "", kSquare), out));
  EXPECT_FALSE(evaluate_corner_model(corner_path(applied, "0:0", kSquare), out));
  EXPECT_FALSE(evaluate_corner_model(corner_path(applied, "0:2", "junk"), out));
  EXPECT_TRUE(effective_geometry(make_text("x")).segs.empty());
}

TEST(LiveCornerModel, ExactPathTextReadsBackToTheSameNumbers) {
  const PathData p = parse_path_d("M1234.5678901 0.1 A2.25 2.25 0 1 0 1e-7 3 Z");
  EXPECT_EQ(p.toDStringExact(), "M 1234.5678901 0.1 A 2.25 2.25 0 1 0 1e-7 3 Z");
  EXPECT_EQ(p.toDString(), "M 1234.57 0.1 A 2.25 2.25 0 1 0 1e-7 3 Z");
}

TEST(LiveCornerModel, RectangleSharpAndRounded) {
  const Node rect = make_element(
      "rect", {{"x", "1"}, {"y", "2"}, {"width", "10"}, {"height", "6"}, {"rx", "2"}, {"ry", "2"}});
  EXPECT_EQ(effective_geometry(rect).toDString(), node_geometry(rect).toDString());
  EXPECT_NE(effective_geometry(rect).toDString(), corner_sharp_geometry(rect).toDString());
  EXPECT_EQ(corner_sharp_geometry(rect).toDString(), D("M1 2 L11 2 L11 8 L1 8 Z"));
  EXPECT_EQ(corner_source_d(rect), "");
}

}  // namespace
}  // namespace svgscene
