#include "document/paint/mesh_raster.h"

#include <gtest/gtest.h>

#include <string>

#include "../../appearance/tests/appearance_test_util.h"

namespace svgscene {
namespace {

using testing::Doc;

// One patch over the unit square in bounding-box units.
std::string unit_mesh(const char* top, const char* bottom, const std::string& extra = "") {
  return std::string(R"(<svg><meshgradient id="m" gradientUnits="objectBoundingBox" )") + extra +
         R"(><meshrow><meshpatch><stop path="l 1,0" stop-color=")" + top +
         R"("/><stop path="l 0,1" stop-color=")" + top + R"("/><stop path="l -1,0" stop-color=")" +
         bottom + R"("/><stop path="l 0,-1" stop-color=")" + bottom +
         R"("/></meshpatch></meshrow></meshgradient></svg>)";
}

const std::uint8_t* px(const std::vector<std::uint8_t>& b, int w, int x, int y) {
  return &b[(static_cast<std::size_t>(y) * w + x) * 4];
}

TEST(MeshRasterTest, SolidPatchFillsTheWholeBuffer) {
  Doc doc(unit_mesh("#ff0000", "#ff0000"));
  std::vector<std::uint8_t> buf;
  int w = 0, h = 0;
  ASSERT_TRUE(rasterizeMeshBuffer(doc.node("m"), Rect{0, 0, 100.2, 50}, buf, w, h));
  EXPECT_EQ(w, 101);
  EXPECT_EQ(h, 50);
  ASSERT_EQ(buf.size(), 101u * 50 * 4);
  int unpainted = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 100; ++x) {
      const std::uint8_t* p = px(buf, w, x, y);
      unpainted += !(p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255);
    }
  EXPECT_EQ(unpainted, 0);
}

TEST(MeshRasterTest, VerticalGradientAndStraightAlpha) {
  Doc doc(unit_mesh("#ff0000", "#0000ff"));
  std::vector<std::uint8_t> buf;
  int w = 0, h = 0;
  ASSERT_TRUE(rasterizeMeshBuffer(doc.node("m"), Rect{0, 0, 100, 100}, buf, w, h));
  const std::uint8_t* m = px(buf, w, 50, 50);
  EXPECT_NEAR(m[0], 128, 4);
  EXPECT_NEAR(m[2], 128, 4);
  EXPECT_EQ(m[3], 255);

  Doc half(R"(<svg><meshgradient id="m" gradientUnits="objectBoundingBox"><meshrow><meshpatch>)"
           R"(<stop path="l 1,0" stop-color="#ff0000" stop-opacity="0.5"/><stop path="l 0,1" )"
           R"(stop-color="#ff0000" stop-opacity="0.5"/><stop path="l -1,0" stop-color="#ff0000" )"
           R"(stop-opacity="0.5"/><stop path="l 0,-1" stop-color="#ff0000" stop-opacity="0.5"/>)"
           R"(</meshpatch></meshrow></meshgradient></svg>)");
  ASSERT_TRUE(rasterizeMeshBuffer(half.node("m"), Rect{0, 0, 10, 10}, buf, w, h));
  EXPECT_EQ(px(buf, w, 5, 5)[0], 255);  // not premultiplied
  EXPECT_EQ(px(buf, w, 5, 5)[3], 128);
}

TEST(MeshRasterTest, RefusalsLeaveTheOutputsAlone) {
  Doc doc(unit_mesh("#ff0000", "#ff0000"));
  Doc unreadable(R"(<svg><meshgradient id="m"/></svg>)");
  struct Case {
    const Node* mesh;
    Rect box;
  } cases[] = {{&unreadable.node("m"), Rect{0, 0, 10, 10}},
               {&doc.node("m"), Rect{0, 0, 4097, 10}},
               {&doc.node("m"), Rect{0, 0, 10, 1e300}}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> buf{1, 2, 3};
    int w = -1, h = -1;
    EXPECT_FALSE(rasterizeMeshBuffer(*c.mesh, c.box, buf, w, h));
    EXPECT_EQ(buf.size(), 3u);
    EXPECT_EQ(w, -1);
  }
}

// A patch stretched far beyond the buffer by its transform ends: pieces outside are skipped and
// the halving depth is bounded.
TEST(MeshRasterTest, HugePatchTerminates) {
  Doc doc(unit_mesh("#ff0000", "#00ff00", R"X(gradientTransform="scale(1e200 1e250)")X"));
  std::vector<std::uint8_t> buf;
  int w = 0, h = 0;
  ASSERT_TRUE(rasterizeMeshBuffer(doc.node("m"), Rect{0, 0, 64, 64}, buf, w, h));
  EXPECT_EQ(w, 64);
}

}  // namespace
}  // namespace svgscene
