#include "scene/hit_index.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene_test_util.h"

namespace svgscene {
namespace {

// A scene with its hit index attached as an observer, as the canvas sets them up.
class HitIndexTest : public ::testing::Test {
 protected:
  ~HitIndexTest() override { detach(); }
  void load(const std::string& markup) {
    detach();
    scene = std::make_unique<Scene>(parse(markup));
    index = std::make_unique<HitIndex>(scene->root());
    scene->observers.push_back(index.get());
  }
  void detach() {
    if (scene && index) std::erase(scene->observers, index.get());
  }
  std::uint64_t nid(const std::string& id) const { return testing::nid_of(scene->root(), id); }
  // The primitive of the element, or null; brings the index up to date first.
  const HitIndex::Prim* prim(const std::string& id) const {
    index->ensure_built();
    const auto it = index->prim_of.find(nid(id));
    return it == index->prim_of.end() ? nullptr : &index->prims[it->second];
  }
  void edit(const std::string& id, const std::string& name, std::optional<std::string> value) {
    Transaction tx = scene->begin("Edit");
    tx.set_attr(nid(id), name, value);
    scene->commit(tx);
  }
  // Primitive leaves and bounds of a fresh index over the same tree, for comparison.
  std::vector<std::array<double, 5>> fresh_prims() const {
    HitIndex fresh(scene->root());
    fresh.ensure_built();
    std::vector<std::array<double, 5>> out;
    for (const HitIndex::Prim& p : fresh.prims)
      out.push_back(
          {static_cast<double>(p.leaf), p.bounds.x0, p.bounds.y0, p.bounds.x1, p.bounds.y1});
    return out;
  }
  std::vector<std::array<double, 5>> current_prims() const {
    index->ensure_built();
    std::vector<std::array<double, 5>> out;
    for (const HitIndex::Prim& p : index->prims)
      out.push_back(
          {static_cast<double>(p.leaf), p.bounds.x0, p.bounds.y0, p.bounds.x1, p.bounds.y1});
    return out;
  }

  std::unique_ptr<Scene> scene;
  std::unique_ptr<HitIndex> index;
};

void expect_rect(const Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(r.x0, x0, 1e-9);
  EXPECT_NEAR(r.y0, y0, 1e-9);
  EXPECT_NEAR(r.x1, x1, 1e-9);
  EXPECT_NEAR(r.y1, y1, 1e-9);
}

TEST_F(HitIndexTest, TopLevelObjects) {
  load(
      "<svg><g id='layer'><rect id='r' width='5' height='5'/>"
      "<g id='grp'><path id='inner' d='M0 0H5V5Z'/></g></g>"
      "<path id='loose' d='M0 0H5V5Z'/><svg id='nested'><rect id='deep' width='1' height='1'/>"
      "</svg></svg>");
  EXPECT_EQ(prim("r")->top, nid("r"));
  EXPECT_EQ(prim("inner")->top, nid("grp"));
  EXPECT_EQ(prim("loose")->top, nid("loose"));
  EXPECT_EQ(prim("deep")->top, nid("deep"));  // a nested svg is never a top-level object
  EXPECT_LT(prim("r")->order, prim("inner")->order);
  EXPECT_LT(prim("inner")->order, prim("loose")->order);
}

TEST_F(HitIndexTest, WhatMakesPrimitives) {
  load(
      "<svg>"
      "<g visibility='hidden'><rect id='shown' visibility='visible' width='1' height='1'/>"
      "<rect id='unseen' width='1' height='1'/></g>"
      "<g display='none'><rect id='gone' display='inline' width='1' height='1'/></g>"
      "<g id='hard' data-fnwa-locked='true'><rect id='in-hard' width='1' height='1'/></g>"
      "<g id='soft' locked='1'><rect id='in-soft' width='1' height='1'/>"
      "<g locked='1'><rect id='in-locked-group' width='1' height='1'/></g></g>"
      "<text id='txt' x='1' y='1'>a<tspan id='ts'>b</tspan></text>"
      "<path id='empty-d' d=''/><rect id='flat' width='0' height='5'/>"
      "<image id='no-height' width='5' height='0'/><image id='img' width='5' height='5'/>"
      "<defs><rect id='in-defs' width='1' height='1'/></defs>"
      "<circle id='c' r='2'/></svg>");
  const char* const made[] = {"shown", "in-soft", "img", "c"};
  const char* const not_made[] = {"unseen", "gone",    "in-hard", "in-locked-group", "txt",
                                  "ts",     "empty-d", "flat",    "no-height",       "in-defs"};
  for (const char* id : made) EXPECT_NE(prim(id), nullptr) << id;
  for (const char* id : not_made) EXPECT_EQ(prim(id), nullptr) << id;
}

TEST_F(HitIndexTest, NoDocumentElementOrHiddenDocument) {
  load("<g><rect width='5' height='5'/></g>");
  index->ensure_built();
  EXPECT_TRUE(index->prims.empty());
  EXPECT_EQ(index->root_node, -1);
  load("<svg display='none'><rect width='5' height='5'/></svg>");
  index->ensure_built();
  EXPECT_TRUE(index->prims.empty());
  EXPECT_EQ(index->hit_test({1, 1}, HitOptions{}).kind, HitKind::none);
}

TEST_F(HitIndexTest, UseResolvesTheFirstDuplicatedId) {
  load(
      "<svg><defs><rect id='t' width='10' height='10'/><rect id='t' width='50' height='50'/>"
      "</defs><use id='u' href='#t' x='100'/></svg>");
  ASSERT_NE(prim("u"), nullptr);
  EXPECT_TRUE(prim("u")->is_box);
  expect_rect(prim("u")->bounds, 100, 0, 110, 10);
}

TEST_F(HitIndexTest, PaintResolution) {
  load(
      "<svg><g stroke='red' stroke-width='6'>"
      "<path id='px' d='M0 0H9' stroke-width='2px'/>"
      "<path id='bad' d='M0 0H9' stroke-width='wide'/>"
      "<path id='none' d='M0 0H9' stroke='none'/>"
      "<path id='empty' d='M0 0H9' stroke=''/></g>"
      "<path id='fill-blank' d='M0 0H9V9Z' fill='none '/>"
      "<path id='style-none' d='M0 0H9V9Z' style='fill: none '/>"
      "<path id='last-wins' d='M0 0H9V9Z' style='FILL:none; fill:red'/>"
      "<path id='eo' d='M0 0H9V9Z' fill-rule='evenodd'/></svg>");
  EXPECT_DOUBLE_EQ(prim("px")->half_width, 1);
  EXPECT_TRUE(prim("px")->stroked);
  EXPECT_DOUBLE_EQ(prim("bad")->half_width, 3);  // the inherited width stays
  EXPECT_FALSE(prim("none")->stroked);
  EXPECT_FALSE(prim("empty")->stroked);
  EXPECT_TRUE(prim("fill-blank")->has_fill);  // attribute values are not trimmed
  EXPECT_FALSE(prim("style-none")->has_fill);
  EXPECT_TRUE(prim("last-wins")->has_fill);
  EXPECT_TRUE(prim("eo")->even_odd);
  EXPECT_TRUE(prim("eo")->closed);
  EXPECT_FALSE(prim("px")->closed);

  HitIndex::Paint inherited;
  inherited.stroke_width = 3;
  const Node& svg = scene->root().children[0];
  EXPECT_EQ(paint_property(svg.children[1], "fill"), "none ");
  EXPECT_EQ(paint_property(svg.children[2], "FILL"), "none");
  EXPECT_DOUBLE_EQ(resolve_paint(svg.children[1], inherited).stroke_width, 3);
}

TEST_F(HitIndexTest, StrokeMarginsAndNonScalingStrokes) {
  load(
      "<svg><g transform='scale(2)'>"
      "<path id='ns' d='M0 0H10V10H0Z' stroke='#000' stroke-width='4' "
      "vector-effect='non-scaling-stroke'/>"
      "<path id='plain' d='M0 0H10V10H0Z' stroke='#000' stroke-width='4'/></g>"
      "<path id='unstroked' d='M0 0H10V10H0Z'/>"
      "<g transform='scale(0)'><path id='singular' d='M0 0H10V10H0Z'/></g></svg>");
  EXPECT_DOUBLE_EQ(prim("ns")->half_width, 1);
  expect_rect(prim("ns")->bounds, -6, -6, 26, 26);
  EXPECT_DOUBLE_EQ(prim("plain")->half_width, 2);
  expect_rect(prim("plain")->bounds, -8, -8, 28, 28);
  expect_rect(prim("unstroked")->bounds, -4.5, -4.5, 14.5, 14.5);  // half of width 1, plus 4
  const HitIndex::Prim* s = prim("singular");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->inverse.isIdentity());
  EXPECT_DOUBLE_EQ(s->scale, 1e-6);
}

std::string row_of_rects(const std::vector<std::pair<int, int>>& origins) {
  std::string s = "<svg>";
  for (const auto& [x, y] : origins) {
    s += "<rect x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' width='1' height='1'/>";
  }
  return s + "</svg>";
}

TEST_F(HitIndexTest, MedianSplitTree) {
  load(row_of_rects({{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
  index->ensure_built();
  ASSERT_EQ(index->nodes.size(), 1u);
  EXPECT_EQ(index->nodes[0].count, 4u);

  // Spread along y: the split takes the two smallest y centres to the left.
  load(row_of_rects({{0, 40}, {1, 0}, {2, 30}, {3, 10}, {4, 20}}));
  index->ensure_built();
  ASSERT_EQ(index->nodes.size(), 3u);
  const HitIndex::BvhNode& root = index->nodes[0];
  ASSERT_EQ(root.left, 1);
  ASSERT_EQ(root.right, 2);
  EXPECT_EQ(index->nodes[1].count, 2u);
  EXPECT_EQ(index->nodes[2].count, 3u);
  for (std::uint32_t i = 0; i < 2; ++i) {
    EXPECT_LT(index->prims[index->perm[i]].bounds.y0, 20);
  }
  expect_rect(root.box, -4.5, -4.5, 9.5, 45.5);

  // A tie between the spreads splits on x.
  load(row_of_rects({{40, 0}, {0, 10}, {30, 20}, {10, 30}, {20, 40}}));
  index->ensure_built();
  for (std::uint32_t i = 0; i < 2; ++i) {
    EXPECT_LT(index->prims[index->perm[i]].bounds.x0, 20);
  }
}

TEST_F(HitIndexTest, AttributeEditsRefreshInPlace) {
  load(
      "<svg><g id='layer'><rect id='r' width='5' height='5'/>"
      "<rect id='s' x='20' width='5' height='5'/></g></svg>");
  index->ensure_built();
  EXPECT_EQ(index->full_builds, 1u);

  edit("r", "fill", "none");
  EXPECT_TRUE(index->built);
  EXPECT_EQ(index->pending, (std::set<std::uint64_t>{nid("r")}));
  EXPECT_FALSE(prim("r")->has_fill);
  EXPECT_EQ(index->full_builds, 1u);
  EXPECT_EQ(index->refreshed_prims, 1u);
  EXPECT_TRUE(index->pending.empty());

  edit("s", "x", "100");  // moved: the tree's boxes follow
  EXPECT_EQ(index->hit_test({102, 2}, HitOptions{}).leaf, nid("s"));
  expect_rect(index->nodes[0].box, -4.5, -4.5, 109.5, 9.5);
  EXPECT_EQ(index->full_builds, 1u);

  scene->undo();  // undo and redo come through the same slot
  EXPECT_EQ(index->hit_test({22, 2}, HitOptions{}).leaf, nid("s"));
  scene->redo();
  EXPECT_EQ(index->hit_test({102, 2}, HitOptions{}).leaf, nid("s"));
  EXPECT_EQ(index->full_builds, 1u);

  edit("layer", "transform", "translate(5)");
  EXPECT_FALSE(index->built);
  EXPECT_TRUE(index->dirty);
  EXPECT_EQ(current_prims(), fresh_prims());
  EXPECT_EQ(index->full_builds, 2u);
}

TEST_F(HitIndexTest, StructuralEditsRebuild) {
  load("<svg><rect id='r' width='5' height='5'/></svg>");
  index->ensure_built();
  Transaction tx = scene->begin("Delete");
  tx.remove(nid("r"));
  scene->commit(tx);
  EXPECT_FALSE(index->built);
  EXPECT_EQ(index->hit_test({1, 1}, HitOptions{}).kind, HitKind::none);
  scene->undo();
  EXPECT_EQ(index->hit_test({1, 1}, HitOptions{}).kind, HitKind::fill);
}

TEST_F(HitIndexTest, RefreshThatCannotBeExactRebuilds) {
  load(
      "<svg><image id='img' width='10' height='10'/>"
      "<rect id='r' x='20' width='10' height='10'/>"
      "<rect id='hide' x='40' width='10' height='10'/></svg>");
  index->ensure_built();

  // An image resized to zero must not stay hittable through its old box.
  edit("img", "width", "0");
  EXPECT_EQ(index->hit_test({5, 5}, HitOptions{}).kind, HitKind::none);
  EXPECT_EQ(prim("img"), nullptr);
  EXPECT_EQ(current_prims(), fresh_prims());

  // A shape whose geometry became empty goes the same way.
  edit("r", "height", "0");
  EXPECT_EQ(index->hit_test({25, 2}, HitOptions{}).kind, HitKind::none);
  EXPECT_EQ(prim("r"), nullptr);

  // Hidden by its own display: queued, then found hidden and dropped by a rebuild.
  edit("hide", "display", "none");
  EXPECT_TRUE(index->built);
  EXPECT_EQ(prim("hide"), nullptr);
  EXPECT_EQ(current_prims(), fresh_prims());
}

TEST_F(HitIndexTest, InstancesFollowWhatTheyReference) {
  load(
      "<svg><rect id='src' width='10' height='10'/>"
      "<use id='u' href='#src' x='100'/><rect id='other' x='50' width='1' height='1'/></svg>");
  expect_rect(prim("u")->bounds, 100, 0, 110, 10);

  edit("u", "transform", "translate(0 50)");  // the instance itself: refreshed in place
  const std::uint64_t builds = index->full_builds;
  expect_rect(prim("u")->bounds, 100, 50, 110, 60);
  EXPECT_EQ(index->full_builds, builds);
  EXPECT_EQ(current_prims(), fresh_prims());

  edit("src", "width", "30");  // what it shows changed: its box grows too
  expect_rect(prim("u")->bounds, 100, 50, 130, 60);
  EXPECT_EQ(current_prims(), fresh_prims());

  edit("other", "id", "src2");  // unrelated to any instance: still in place
  const std::uint64_t later = index->full_builds;
  index->ensure_built();
  EXPECT_EQ(index->full_builds, later);
}

TEST_F(HitIndexTest, RefreshedBoxesEqualAWholeRefit) {
  std::string markup = "<svg><g>";
  for (int i = 0; i < 60; ++i) {
    markup += "<rect id='r" + std::to_string(i) + "' x='" + std::to_string(i * 7 % 50) + "' y='" +
              std::to_string(i * 13 % 40) + "' width='3' height='3'/>";
  }
  markup += "</g></svg>";
  load(markup);
  index->ensure_built();
  Transaction tx = scene->begin("Move");
  tx.set_attr(nid("r5"), "x", std::string("500"));
  tx.set_attr(nid("r41"), "transform", std::string("translate(-300 90)"));
  scene->commit(tx);
  index->ensure_built();
  EXPECT_EQ(index->full_builds, 1u);
  std::vector<std::array<double, 4>> boxes;
  for (const HitIndex::BvhNode& n : index->nodes)
    boxes.push_back({n.box.x0, n.box.y0, n.box.x1, n.box.y1});
  index->refit(index->root_node);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Rect& b = index->nodes[i].box;
    EXPECT_EQ(boxes[i], (std::array<double, 4>{b.x0, b.y0, b.x1, b.y1})) << "node " << i;
  }
  EXPECT_EQ(index->hit_test({501, 26}, HitOptions{}).leaf, nid("r5"));
}

// An index that was not told of a structural edit still refreshes a leaf it is asked to from
// the live tree: the paths kept by the build are checked before they are followed.
TEST_F(HitIndexTest, KeptPathsAreCheckedAgainstTheLiveTree) {
  load(
      "<svg><g id='layer'><rect id='a' width='5' height='5'/><rect id='r' x='10' width='5' "
      "height='5'/></g></svg>");
  index->ensure_built();
  detach();
  Transaction tx = scene->begin("Insert");
  for (int i = 0; i < 20; ++i) {  // enough to move the layer's children in memory
    Node n;
    n.tag = "rect";
    n.kind = ElementKind::rect;
    tx.insert(nid("layer"), 0, std::move(n));
  }
  tx.set_attr(nid("r"), "x", std::string("40"));
  scene->commit(tx);
  index->invalidate({nid("r")});
  index->ensure_built();
  EXPECT_EQ(index->full_builds, 1u);
  expect_rect(prim("r")->bounds, 35.5, -4.5, 49.5, 9.5);
}

// Deep nesting costs neither the call stack nor memory per leaf times depth.
TEST_F(HitIndexTest, DeepDocuments) {
  std::string markup = "<svg><g>";
  for (int i = 0; i < 50000; ++i) markup += "<g>";
  for (int i = 0; i < 2000; ++i) {
    markup += "<rect id='r" + std::to_string(i) + "' x='" + std::to_string(i * 10) +
              "' width='5' height='5'/>";
  }
  for (int i = 0; i < 50000; ++i) markup += "</g>";
  markup += "</g></svg>";
  load(markup);
  EXPECT_EQ(index->hit_test({1002, 2}, HitOptions{}).leaf, nid("r100"));
  edit("r100", "y", "50");
  EXPECT_EQ(index->hit_test({1002, 52}, HitOptions{}).leaf, nid("r100"));
  EXPECT_EQ(index->full_builds, 1u);
}

}  // namespace
}  // namespace svgscene
