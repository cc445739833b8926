#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "scene/hit_index.h"
#include "scene/reader.h"
#include "scene_test_util.h"

namespace svgscene {
namespace {

class HitQueryTest : public ::testing::Test {
 protected:
  void load(const std::string& markup) {
    index.reset();
    doc = parse(markup);
    index = std::make_unique<HitIndex>(doc.root);
  }
  std::uint64_t nid(const std::string& id) const { return testing::nid_of(doc.root, id); }
  HitResult hit(double x, double y, HitOptions o = {}) const {
    const HitResult fast = index->hit_test({x, y}, o);
    const HitResult slow = index->hit_test_bruteforce({x, y}, o);
    EXPECT_EQ(fast.node, slow.node);
    EXPECT_EQ(fast.leaf, slow.leaf);
    EXPECT_EQ(fast.kind, slow.kind);
    return fast;
  }
  static HitOptions zoomed(double zoom) {
    HitOptions o;
    o.zoom = zoom;
    return o;
  }

  Document doc;
  std::unique_ptr<HitIndex> index;
};

TEST_F(HitQueryTest, FillStrokeAndPaintOrder) {
  load(
      "<svg><rect id='back' width='20' height='20' stroke='#000' stroke-width='4'/>"
      "<g id='layer'><g id='grp'><rect id='front' x='10' y='10' width='20' height='20'/></g></g>"
      "</svg>");
  const HitResult on_border = hit(0.5, 5);  // inside the fill and on the stroke
  EXPECT_EQ(on_border.leaf, nid("back"));
  EXPECT_EQ(on_border.kind, HitKind::fill);

  EXPECT_EQ(hit(-1.5, 5).kind, HitKind::stroke);  // outside the fill, within half the width

  const HitResult overlap = hit(15, 15);
  EXPECT_EQ(overlap.node, nid("front"));
  HitOptions top;
  top.top_level = true;
  const HitResult grouped = hit(15, 15, top);
  EXPECT_EQ(grouped.node, nid("grp"));
  EXPECT_EQ(grouped.leaf, nid("front"));

  EXPECT_EQ(hit(100, 100).kind, HitKind::none);
  EXPECT_EQ(hit(100, 100).node, 0u);
}

TEST_F(HitQueryTest, StrokeToleranceFollowsZoomWithinTheMargin) {
  load(
      "<svg><path id='line' d='M0 0H100' fill='none' stroke='#000'/>"
      "<path id='wide' d='M0 50H100' fill='none' stroke='#000' stroke-width='10'/></svg>");
  EXPECT_EQ(hit(50, 2.5, zoomed(1)).kind, HitKind::stroke);  // tolerance 3 units
  EXPECT_EQ(hit(50, 2.5, zoomed(2)).kind, HitKind::none);    // tolerance 1.5 units
  // At zoom 0.25 the tolerance is 12 units, but the bounds reach only 0.5 + 4 from the line.
  EXPECT_EQ(hit(50, 4.4, zoomed(0.25)).kind, HitKind::stroke);
  EXPECT_EQ(hit(50, 6, zoomed(0.25)).kind, HitKind::none);
  // Half the width beats a smaller tolerance at any zoom.
  EXPECT_EQ(hit(50, 54.9, zoomed(100)).kind, HitKind::stroke);
  HitOptions no_strokes;
  no_strokes.hit_strokes = false;
  EXPECT_EQ(hit(50, 0, no_strokes).kind, HitKind::none);
}

TEST_F(HitQueryTest, AreaFallbackForUnfilledClosedOutlines) {
  load(
      "<svg><circle id='ring' cx='50' cy='50' r='20' fill='none' stroke='#000'/>"
      "<path id='open' d='M100 0H140V40H100' fill='none' stroke='#000'/></svg>");
  HitOptions area;
  area.hit_area = true;
  EXPECT_EQ(hit(50, 50).kind, HitKind::none);
  const HitResult inside = hit(50, 50, area);
  EXPECT_EQ(inside.kind, HitKind::area);
  EXPECT_EQ(inside.leaf, nid("ring"));
  EXPECT_EQ(hit(70, 50).kind, HitKind::stroke);
  EXPECT_EQ(hit(70, 50, area).kind, HitKind::stroke);
  EXPECT_EQ(hit(120, 20, area).kind, HitKind::none);  // no close segment: no inside
}

TEST_F(HitQueryTest, BoxPrimitivesHitByTheirBounds) {
  load(
      "<svg><image id='img' width='10' height='10' transform='rotate(45)'/>"
      "<defs><circle id='dot' r='5'/></defs><use id='u' href='#dot' x='100' y='100'/></svg>");
  // A corner of the rotated image's world box, outside the image itself.
  const HitResult corner = hit(6, 1);
  EXPECT_EQ(corner.leaf, nid("img"));
  EXPECT_EQ(corner.kind, HitKind::bbox);
  // The corner of the circle's box.
  EXPECT_EQ(hit(95.5, 95.5).kind, HitKind::bbox);
  EXPECT_EQ(hit(95.5, 95.5).leaf, nid("u"));
}

TEST_F(HitQueryTest, AllHitsFrontToBack) {
  load(
      "<svg><g id='layer'><g id='grp'><rect id='a' width='20' height='20'/>"
      "<rect id='b' x='5' y='5' width='20' height='20' fill='none' stroke='#000'/></g></g>"
      "<circle id='ring' cx='10' cy='10' r='100' fill='none' stroke='#000'/></svg>");
  const std::vector<HitResult> leaves = index->hit_test_all({5, 10}, HitOptions{});
  ASSERT_EQ(leaves.size(), 2u);  // the ring's inside never counts here
  EXPECT_EQ(leaves[0].leaf, nid("b"));
  EXPECT_EQ(leaves[0].kind, HitKind::stroke);
  EXPECT_EQ(leaves[1].leaf, nid("a"));
  EXPECT_EQ(leaves[1].kind, HitKind::fill);

  HitOptions top;
  top.top_level = true;
  top.hit_area = true;
  const std::vector<HitResult> tops = index->hit_test_all({5, 10}, top);
  ASSERT_EQ(tops.size(), 1u);
  EXPECT_EQ(tops[0].node, nid("grp"));
  EXPECT_EQ(tops[0].leaf, nid("b"));
  EXPECT_EQ(tops[0].kind, HitKind::stroke);
}

TEST_F(HitQueryTest, RectangleModes) {
  load(
      "<svg><rect id='filled' width='100' height='100'/>"
      "<rect id='hollow' x='200' width='100' height='100' fill='none' stroke='#000'/>"
      "<path id='tri' d='M400 0L450 50L400 50Z' fill='none'/></svg>");
  const auto select = [&](Rect r, RectMode mode) {
    return index->nodes_in_rect(r, mode, HitOptions{});
  };
  using Ids = std::vector<std::uint64_t>;
  // A marquee wholly inside a filled shape touches it; inside a hollow one it does not.
  EXPECT_EQ(select({40, 40, 60, 60}, RectMode::touch), Ids{nid("filled")});
  EXPECT_EQ(select({240, 40, 260, 60}, RectMode::touch), Ids{});
  EXPECT_EQ(select({240, 40, 260, 60}, RectMode::intersect), Ids{nid("hollow")});
  EXPECT_EQ(select({290, 40, 310, 60}, RectMode::touch), Ids{nid("hollow")});  // crosses its edge
  // A vertex on the border touches; an edge along the border with both ends outside does not.
  EXPECT_EQ(select({450, 50, 470, 70}, RectMode::touch), Ids{nid("tri")});
  EXPECT_EQ(select({410, 50, 420, 60}, RectMode::touch), Ids{});
  // Contain judges the grown bounds: the geometry alone fitting is not enough.
  EXPECT_EQ(select({-1, -1, 101, 101}, RectMode::contain), Ids{});
  EXPECT_EQ(select({-5, -5, 105, 105}, RectMode::contain), Ids{nid("filled")});
  // Back to front.
  EXPECT_EQ(select({-10, -10, 500, 200}, RectMode::intersect),
            (Ids{nid("filled"), nid("hollow"), nid("tri")}));
}

TEST_F(HitQueryTest, GroupsStandOnceAtTheirBackMostSelectedLeaf) {
  load(
      "<svg><g id='layer'><rect id='a' width='10' height='10'/>"
      "<g id='grp'><rect id='b' x='20' width='10' height='10'/>"
      "<rect id='b2' x='30' width='10' height='10'/></g>"
      "<rect id='c' x='40' width='10' height='10'/></g></svg>");
  HitOptions top;
  top.top_level = true;
  EXPECT_EQ(index->nodes_in_rect({-10, -10, 100, 20}, RectMode::intersect, top),
            (std::vector<std::uint64_t>{nid("a"), nid("grp"), nid("c")}));
  EXPECT_EQ(index->nodes_in_rect({-10, -10, 100, 20}, RectMode::intersect, HitOptions{}),
            (std::vector<std::uint64_t>{nid("a"), nid("b"), nid("b2"), nid("c")}));
}

TEST(PolylinesContain, WindingAndEvenOdd) {
  // The same square twice: winding number 2, two crossings.
  const std::vector<Polyline> twice = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                       {{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  EXPECT_TRUE(polylines_contain(twice, {5, 5}, false));
  EXPECT_FALSE(polylines_contain(twice, {5, 5}, true));
  EXPECT_FALSE(polylines_contain(twice, {15, 5}, false));
  EXPECT_FALSE(polylines_contain({}, {0, 0}, false));
  EXPECT_FALSE(polylines_contain({{{0, 0}}}, {0, 0}, false));
}

// The tree must give exactly the answers of the linear scan, wherever the point falls.
TEST_F(HitQueryTest, TreeAgreesWithLinearScan) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0, 1000);
  std::uniform_real_distribution<double> size(1, 60);
  std::string s = "<svg><g>";
  for (int i = 0; i < 800; ++i) {
    const double x = pos(rng);
    const double y = pos(rng);
    switch (i % 4) {
      case 0:
        s += "<rect x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' width='" +
             std::to_string(size(rng)) + "' height='" + std::to_string(size(rng)) + "'/>";
        break;
      case 1:
        s += "<circle cx='" + std::to_string(x) + "' cy='" + std::to_string(y) + "' r='" +
             std::to_string(size(rng)) + "' fill='none' stroke='red'/>";
        break;
      case 2:
        s += "<path d='M" + std::to_string(x) + " " + std::to_string(y) + "l40 10l-10 30' " +
             "fill='none' stroke='blue' transform='rotate(" + std::to_string(i) + ")'/>";
        break;
      default:
        s += "<image x='" + std::to_string(x) + "' y='" + std::to_string(y) +
             "' width='20' height='20'/>";
        break;
    }
    if (i % 50 == 49) s += "</g><g>";
  }
  s += "</g></svg>";
  load(s);
  HitOptions o;
  o.hit_area = true;
  o.top_level = true;
  int hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const HitResult r = hit(pos(rng), pos(rng), o);
    if (r.kind != HitKind::none) ++hits;
  }
  EXPECT_GT(hits, 100);
}

}  // namespace
}  // namespace svgscene
