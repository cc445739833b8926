#include "document/paint/diffusion_anchors.h"

#include <gtest/gtest.h>

#include <string>

#include "../../appearance/tests/appearance_test_util.h"

namespace svgscene {
namespace {

using testing::Doc;

TEST(DiffusionValueTest, ParseSkipsBadEntries) {
  struct Case {
    const char* in;
    const char* canonical;
  } cases[] = {
      {"", ""},
      {",,,", ""},
      {" , ,", ""},
      {" 3 : #ABC ", "3:#aabbcc"},
      {"0:#ff0000:2", "0:#ff0000"},
      {"0:#ff0000:-1", "0:#ff0000:0"},
      {"0:#ff0000:word", "0:#ff0000"},
      {"0:#ff0000:0.5abc", "0:#ff0000:0.5"},
      {"0:#ff0000:nan", "0:#ff0000"},
      {"0:#ff0000:inf", "0:#ff0000"},
      {"+1:#ff0000,-1:#ff0000,1234567890:#ff0000,2:red,3:rgb(1,2,3),4:#abcd", ""},
      {"5:#000000,5:#ffffff,1:#00ff00,", "1:#00ff00,5:#ffffff"},
      {"123456789:#010203", "123456789:#010203"},
      {"7", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(diffusion_serialize(diffusion_parse(c.in)), c.canonical) << c.in;
  const auto a = diffusion_parse(" 3 : #ABC ");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].index, 3);
  EXPECT_EQ(a[0].color, "#aabbcc");
  EXPECT_EQ(a[0].opacity, 1);
}

TEST(DiffusionValueTest, SerialiseRoundsOpacityAndDropsInvalid) {
  EXPECT_EQ(diffusion_serialize({{0, "#FF0000", 1}, {3, "#00ff00", 0.25}}),
            "0:#ff0000,3:#00ff00:0.25");
  EXPECT_EQ(diffusion_serialize({{1, "#000", 0.12345}}), "1:#000000:0.123");
  EXPECT_EQ(diffusion_serialize({{1, "#000", 0.9996}}), "1:#000000");
  EXPECT_EQ(diffusion_serialize({{-1, "#000", 1}, {2, "red", 1}}), "");
  EXPECT_EQ(diffusion_serialize({{4, "#000", 0.5}, {2, "#fff", 0}, {4, "#111", 1}}),
            "2:#ffffff:0,4:#111111");
}

TEST(DiffusionValueTest, HexHelpers) {
  double r, g, b;
  EXPECT_TRUE(parse_hex_rgb(" #AbC ", r, g, b));
  EXPECT_DOUBLE_EQ(r, 170 / 255.0);
  for (const char* bad : {"red", "#abcd", "#abcdef12", "rgb(1,2,3)", "#ggg", ""})
    EXPECT_FALSE(parse_hex_rgb(bad, r, g, b)) << bad;
  EXPECT_EQ(hex_from_rgb(127.5, -3, 999), "#8000ff");
  EXPECT_EQ(hex_from_rgb(0.49, 254.5, NAN), "#00ff00");
}

TEST(DiffusionAnchorsTest, OutlineAnchors) {
  Doc doc(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" x="0" y="0" width="10"
      height="20" rx="3" ry="3"/><path id="p" d="M0 0 L10 0 L10 10 Z M20 0 L30 0 L30 5"/>
      <text id="t">x</text></svg>)");
  const auto r = diffusion_anchor_points(doc.node("r"));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].x, 0);
  EXPECT_EQ(r[2].x, 10);
  EXPECT_EQ(r[2].y, 20);
  // A closed ring of three and an open ring of three.
  EXPECT_EQ(diffusion_anchor_points(doc.node("p")).size(), 6u);
  EXPECT_TRUE(diffusion_anchor_points(doc.node("t")).empty());
  EXPECT_TRUE(diffusion_anchor_points(Node{}).empty());
}

TEST(DiffusionAnchorsTest, ReanchorFollowsNearestPoints) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A corner moved a little keeps its colour.
  EXPECT_EQ(diffusion_reanchor("0:#ff0000,2:#0000ff", square, {{1, 1}, {10, 0}, {9, 9}, {0, 10}}),
            "0:#ff0000,2:#0000ff");
  // Corner 1 deleted: later numbers shift down; its colour goes to the nearest unlisted corner.
  EXPECT_EQ(diffusion_reanchor("1:#00ff00,2:#0000ff", square, {{0, 0}, {10, 10}, {0, 10}}),
            "0:#00ff00,1:#0000ff");
  // ... and is dropped when that corner is listed (its own colour is nearer).
  EXPECT_EQ(
      diffusion_reanchor("1:#00ff00,2:#0000ff,0:#ff0000", square, {{0, 0}, {10, 10}, {0, 10}}),
      "0:#ff0000,1:#0000ff");
  // Equally near claimants: the smaller old index wins.
  EXPECT_EQ(diffusion_reanchor("1:#111111,3:#333333", square, {{5, 5}}), "0:#111111");
  EXPECT_EQ(diffusion_reanchor("0:#ff0000", square, {}), "");
  EXPECT_EQ(diffusion_reanchor("", square, square), "");
  EXPECT_EQ(diffusion_reanchor("9:#ff0000", square, square), "");
}

}  // namespace
}  // namespace svgscene
