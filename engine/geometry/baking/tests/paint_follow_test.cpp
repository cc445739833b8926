#include "geometry/baking/paint_follow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baking_test_util.h"
#include "geometry/baking/transform_bake.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

using Ids = std::vector<std::uint64_t>;

class PaintFollowTest : public testing::BakingTest {
 protected:
  Ids ids(std::initializer_list<const char*> names) {
    Ids out;
    for (const char* n : names) out.push_back(nid(n));
    return out;
  }
  void strokes(const Ids& baked, double k) {
    Transaction tx = sc().begin("Scale");
    scale_strokes_on_baked(root(), tx, baked, k);
    sc().commit(tx);
  }
  void tiles(const Ids& baked, const Mat3& m) {
    Transaction tx = sc().begin("Scale");
    transform_pattern_tiles_on_baked(root(), tx, baked, m);
    sc().commit(tx);
  }
  void follow(const Ids& moved, Point offset) {
    Transaction tx = sc().begin("Move");
    follow_move_paint_servers(root(), tx, moved, offset);
    sc().commit(tx);
  }
  // The id the element's fill names.
  std::string fill_id(const std::string& id) {
    const std::string f = attr(id, "fill");
    return f.size() > 6 ? f.substr(5, f.size() - 6) : f;
  }
};

TEST_F(PaintFollowTest, SwitchesStartAsDocumented) {
  EXPECT_TRUE(scale_strokes_enabled());
  EXPECT_FALSE(transform_pattern_tiles_enabled());
  set_scale_strokes_enabled(false);
  set_transform_pattern_tiles_enabled(true);
  EXPECT_FALSE(scale_strokes_enabled());
  EXPECT_TRUE(transform_pattern_tiles_enabled());
  set_scale_strokes_enabled(true);
  set_transform_pattern_tiles_enabled(false);
}

TEST_F(PaintFollowTest, StrokeWidthsScale) {
  const std::string doc =
      "<rect id='red' stroke='red'/><rect id='w3' stroke-width='3'/>"
      "<rect id='none' stroke='none'/><rect id='nss' stroke='red' stroke-width='2' "
      "vector-effect='non-scaling-stroke'/>";
  load(doc);
  strokes(ids({"red", "w3", "none", "nss"}), 1.0000005);
  EXPECT_TRUE(sc().history.steps.empty());
  strokes(ids({"red", "w3", "none", "nss"}), 2);
  EXPECT_EQ(attr("red", "stroke-width"), "2");
  EXPECT_EQ(attr("w3", "stroke-width"), "6");
  EXPECT_EQ(attr("none", "stroke-width"), "<absent>");
  EXPECT_EQ(attr("nss", "stroke-width"), "2");
  strokes(ids({"w3"}), NAN);
  EXPECT_EQ(attr("w3", "stroke-width"), "6");
}

TEST_F(PaintFollowTest, PatternTilesFollowTheBakeOncePerPattern) {
  load(
      "<defs><pattern id='p' patternUnits='userSpaceOnUse' patternTransform='rotate(45)'/>"
      "<pattern id='obb'/></defs><rect id='a' fill='url(#p)'/><rect id='b' fill=\"url('#p')\"/>"
      "<rect id='c' fill='url(#obb)'/><rect id='s' stroke='url(#p)'/>");
  tiles(ids({"a", "b", "c", "s"}), Mat3{});
  EXPECT_TRUE(sc().history.steps.empty());
  tiles(ids({"a", "b", "c", "s"}), Mat3{2, 0, 0, 2, 0, 0});
  const double h = 2 * 0.70710678118654757;
  const Mat3 got = parse_transform(attr("p", "patternTransform"));
  EXPECT_NEAR(got.a, h, 1e-12);
  EXPECT_NEAR(got.b, h, 1e-12);
  EXPECT_NEAR(got.c, -h, 1e-12);
  EXPECT_EQ(attr("obb", "patternTransform"), "<absent>");
}

// A pattern that also fills a node that was not baked stays as it is for that node.
TEST_F(PaintFollowTest, SharedPatternIsCopiedForTheBakedNodes) {
  load(
      "<defs><pattern id='p' patternUnits='userSpaceOnUse'><rect width='2'/></pattern></defs>"
      "<rect id='a' fill='url(#p)'/><rect id='b' fill='url(#p)'/><rect id='other' "
      "fill='url(#p)'/>");
  tiles(ids({"a", "b"}), Mat3{3, 0, 0, 3, 0, 0});
  EXPECT_EQ(attr("p", "patternTransform"), "<absent>");
  EXPECT_EQ(fill_id("other"), "p");
  const std::string copy = fill_id("a");
  EXPECT_NE(copy, "p");
  EXPECT_EQ(fill_id("b"), copy);
  EXPECT_EQ(attr(copy, "patternTransform"), "matrix(3,0,0,3,0,0)");
  const Node* defs = find_element_by_id(root(), "p");
  ASSERT_NE(defs, nullptr);
  const Node* parent = find_parent_indexed(root(), defs->nid);
  ASSERT_EQ(parent->children.size(), 2u);
  EXPECT_EQ(parent->children[1].attr("id"), copy);  // right after the original
  EXPECT_EQ(parent->children[1].children.size(), 1u);
}

TEST_F(PaintFollowTest, MovedServersFollowInTheirReferrersCoordinates) {
  const std::string doc =
      "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse'/>"
      "<radialGradient id='obb'/></defs>"
      "<rect id='a' fill='url(#g)'/><g transform='scale(2)'><rect id='in' fill='url(#g)'/></g>"
      "<rect id='o' fill='url(#obb)'/>";
  load(doc);
  follow(ids({"a"}), Point{0, 0});
  EXPECT_TRUE(sc().history.steps.empty());
  // Only "a" of the two referrers moved: it gets a translated copy; the other keeps "g".
  follow(ids({"a", "o"}), Point{10, 0});
  EXPECT_EQ(attr("g", "gradientTransform"), "<absent>");
  EXPECT_EQ(fill_id("in"), "g");
  EXPECT_EQ(attr(fill_id("a"), "gradientTransform"), "matrix(1,0,0,1,10,0)");
  EXPECT_EQ(attr("obb", "gradientTransform"), "<absent>");

  // Both moved, under different transforms: each gets its own offset, no shared move.
  load(doc);
  follow(ids({"a", "in"}), Point{10, 0});
  EXPECT_EQ(attr("g", "gradientTransform"), "matrix(1,0,0,1,10,0)");
  EXPECT_EQ(fill_id("a"), "g");
  EXPECT_EQ(attr(fill_id("in"), "gradientTransform"), "matrix(1,0,0,1,5,0)");

  // All referrers moved alike: the server moves in place, its earlier transform kept.
  load(
      "<defs><pattern id='p' patternUnits='userSpaceOnUse' patternTransform='scale(2)'/>"
      "</defs><g transform='scale(2)'><rect id='a' fill='url(#p)'/><rect id='b' "
      "fill='url(#p)'/></g>");
  follow(ids({"a", "b"}), Point{10, 4});
  EXPECT_EQ(attr("p", "patternTransform"), "matrix(2,0,0,2,5,2)");
  EXPECT_EQ(fill_id("a"), "p");
}

TEST_F(PaintFollowTest, LookupsAndDeepDocuments) {
  std::string doc = "<g id='top'>";
  for (int i = 0; i < 100000; ++i) doc += "<g>";
  doc += "<rect id='r' fill='url(#p)'/><pattern id='p' patternUnits='userSpaceOnUse'/>";
  for (int i = 0; i < 100000; ++i) doc += "</g>";
  doc += "</g><circle id='p'/>";
  load(doc);
  EXPECT_NE(find_pattern_by_id(root(), "p"), nullptr);
  Ids refs;
  collect_fill_referrers(root(), "p", refs);
  EXPECT_EQ(refs, ids({"r"}));
  Transaction tx = sc().begin("Move");
  const BakeResult r = bake_translate(root(), tx, nid("top"), Point{1, 1});
  follow_move_paint_servers(root(), tx, r.baked, Point{1, 1});
  transform_pattern_tiles_on_baked(root(), tx, r.baked, Mat3{2, 0, 0, 2, 0, 0});
  sc().commit(tx);
  EXPECT_EQ(attr("r", "x"), "1");
  EXPECT_EQ(find_pattern_by_id(root(), "p")->attr("patternTransform"), "matrix(2,0,0,2,2,2)");
}

}  // namespace
}  // namespace svgscene
