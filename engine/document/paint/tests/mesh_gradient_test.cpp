#include "document/paint/mesh_gradient.h"

#include <gtest/gtest.h>

#include <string>

#include "../../appearance/tests/appearance_test_util.h"

namespace svgscene {
namespace {

using testing::Doc;

std::string square_mesh(const std::string& extra = "", const std::string& stops = "") {
  return R"(<svg xmlns="http://www.w3.org/2000/svg"><meshgradient id="m" x="0" y="0" )" + extra +
         R"(><meshrow><meshpatch>)" +
         (stops.empty() ? R"X(<stop path="l 100,0" stop-color="#ABC"/>
           <stop path="l 0,100" stop-color=" #abc " stop-opacity="0.5"/>
           <stop path="l -100,0" stop-color="rgb(300, 0, 0)" stop-opacity="2"/>
           <stop path="l 0,-100" stop-color="red" stop-opacity="x"/>)X"
                        : stops) +
         "</meshpatch></meshrow></meshgradient></svg>";
}

void expect_point(const Point& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(MeshGridTest, SquarePatchHasStraightThirdsAndColours) {
  Doc doc(square_mesh());
  MeshGrid g;
  ASSERT_TRUE(readMeshGrid(doc.node("m"), Rect{0, 0, 100, 100}, g));
  ASSERT_EQ(g.rows(), 1);
  ASSERT_EQ(g.cols(), 1);
  expect_point(g.points[0][1], 100.0 / 3, 0);
  expect_point(g.points[1][1], 100.0 / 3, 100.0 / 3);
  expect_point(g.points[1][2], 200.0 / 3, 100.0 / 3);
  expect_point(g.points[2][1], 100.0 / 3, 200.0 / 3);
  expect_point(g.points[2][2], 200.0 / 3, 200.0 / 3);
  expect_point(g.points[3][3], 100, 100);
  const auto& c = g.corner_colors;
  EXPECT_EQ(c[0][0].r, 170);
  EXPECT_EQ(c[0][0].b, 204);
  EXPECT_EQ(c[0][1].g, 187);
  EXPECT_EQ(c[0][1].a, 128);  // 127.5 rounds up
  EXPECT_EQ(c[1][1].r, 300);  // not clamped
  EXPECT_EQ(c[1][1].a, 255);
  EXPECT_EQ(c[1][0].r, 0);  // a colour name is not read
  EXPECT_EQ(c[1][0].a, 255);
}

TEST(MeshGridTest, UserSpaceMeshIsStretchedOntoTheBox) {
  Doc doc(square_mesh());
  MeshGrid g;
  ASSERT_TRUE(readMeshGrid(doc.node("m"), Rect{10, 20, 210, 120}, g));
  expect_point(g.points[0][0], 0, 0);
  expect_point(g.points[3][3], 200, 100);
  std::vector<MeshPatch> patches;
  ASSERT_TRUE(meshPatches(doc.node("m"), Rect{10, 20, 210, 120}, patches));
  ASSERT_EQ(patches.size(), 1u);
  expect_point(patches[0].points[0], 10, 20);
  expect_point(patches[0].points[6], 210, 120);             // bottom right
  expect_point(patches[0].points[9], 10, 120);              // bottom left
  expect_point(patches[0].points[11], 10, 20 + 100.0 / 3);  // left edge going up
  EXPECT_EQ(patches[0].colors[2].r, 300);
}

TEST(MeshGridTest, ObjectBoundingBoxUnitsScaleWithoutMoving) {
  Doc doc(square_mesh(R"(gradientUnits="objectBoundingBox")",
                      R"(<stop path="L 1,0"/><stop path="L 1,1"/><stop path="L 0,1"/><stop/>)"));
  MeshGrid g;
  ASSERT_TRUE(readMeshGrid(doc.node("m"), Rect{10, 20, 210, 120}, g));
  expect_point(g.points[0][0], 0, 0);
  expect_point(g.points[3][3], 200, 100);
}

TEST(MeshGridTest, Refusals) {
  struct Case {
    std::string svg;
    Rect box;
  } cases[] = {
      {square_mesh(), Rect{0, 0, 0, 100}},
      {square_mesh("", R"(<stop path="L"/>)"), Rect{0, 0, 1, 1}},
      {R"(<svg><meshgradient id="m"/></svg>)", Rect{0, 0, 1, 1}},
      {R"(<svg><meshgradient id="m"><meshrow/></meshgradient></svg>)", Rect{0, 0, 1, 1}},
      // Non-finite results: a coordinate that overflows through the transform.
      {square_mesh(R"X(gradientTransform="scale(1e308)")X"), Rect{0, 0, 1e300, 1e300}},
  };
  for (const Case& c : cases) {
    Doc doc(c.svg);
    MeshGrid g;
    EXPECT_FALSE(readMeshGrid(doc.node("m"), c.box, g)) << c.svg;
    std::vector<MeshPatch> patches(3);
    EXPECT_FALSE(meshPatches(doc.node("m"), c.box, patches));
    EXPECT_TRUE(patches.empty());
  }
}

TEST(MeshGridTest, NonFiniteNumbersAreUnreadable) {
  // "inf" ends the number list, so the first edge has no point and the read fails; a NaN "x"
  // reads as 0.
  Doc bad(square_mesh("", R"(<stop path="l inf,0"/>)"));
  MeshGrid g;
  EXPECT_FALSE(readMeshGrid(bad.node("m"), Rect{0, 0, 1, 1}, g));
  Doc nan_x(square_mesh(R"(gradientUnits="objectBoundingBox" x="nan")"));
  ASSERT_TRUE(readMeshGrid(nan_x.node("m"), Rect{0, 0, 1, 1}, g));
  expect_point(g.points[0][0], 0, 0);
}

TEST(MeshGridTest, TooManyPatchesAreRefused) {
  std::string row = "<meshrow>";
  for (int i = 0; i < 257; ++i) row += "<meshpatch/>";
  row += "</meshrow>";
  std::string rows;
  for (int i = 0; i < 256; ++i) rows += row;  // 65,792 patches
  Doc doc(R"(<svg><meshgradient id="m">)" + rows + "</meshgradient></svg>");
  MeshGrid g;
  EXPECT_FALSE(readMeshGrid(doc.node("m"), Rect{0, 0, 10, 10}, g));
  EXPECT_TRUE(g.points.empty());
}

TEST(MeshGridTest, CurvedBottomEdgeNeedsItsCornerOnlyInTheFirstColumn) {
  const std::string first =
      R"(<meshpatch><stop path="l 10,0"/><stop path="l 0,10"/><stop path="c -3,0 -6,0"/>)"
      R"(<stop/></meshpatch>)";
  const std::string second =
      R"(<meshpatch><stop path="l 10,0"/><stop path="l 0,10"/><stop path="c -3,0 -6,0"/>)"
      R"(</meshpatch>)";
  const std::string good_first =
      R"(<meshpatch><stop path="l 10,0"/><stop path="l 0,10"/><stop path="l -10,0"/><stop/>)"
      R"(</meshpatch>)";
  Doc ok(R"(<svg><meshgradient id="m"><meshrow>)" + good_first + second +
         "</meshrow></meshgradient></svg>");
  MeshGrid g;
  EXPECT_TRUE(readMeshGrid(ok.node("m"), Rect{0, 0, 20, 10}, g));
  Doc bad(R"(<svg><meshgradient id="m"><meshrow>)" + first + "</meshrow></meshgradient></svg>");
  EXPECT_FALSE(readMeshGrid(bad.node("m"), Rect{0, 0, 20, 10}, g));
}

}  // namespace
}  // namespace svgscene
