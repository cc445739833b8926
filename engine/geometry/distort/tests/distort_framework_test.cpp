#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/distort/distort.h"
#include "geometry/distort/expand_appearance.h"
#include "scene/shapes.h"
#include "scene/writer.h"
#include "test_support.h"

namespace svgscene {
namespace {

using testing_support::nid_of;
using testing_support::svg_doc;

class DistortFramework : public ::testing::Test {
 protected:
  DistortFramework()
      : scene(parse(svg_doc(
            "<g id='layer'>"
            "<path id='a' fill='red' d='M0 0 L40 0 L40 40 L0 40 Z'/>"
            "<rect id='r' class='c' x='60' y='0' width='40' height='20' rx='5' stroke='blue'"
            " transform='translate(1,2)' data-fnwa-corners='x'/>"
            "<g id='grp'><a id='link'><path id='b' d='M0 60 L10 70'/></a><circle id='c' cx='50'"
            " cy='60' r='5'/><text id='t'>hi</text></g>"
            "<text id='t2'>x</text><image id='img' width='5' height='5'/>"
            "<path id='cornered' d='M0 100 L20 100 L20 120 Z' data-fnwa-corners='r2'"
            " data-fnwa-corner-src='M0 100 L20 100 L20 120 Z'/>"
            "</g>"))) {}

  std::uint64_t id(const char* xml_id) const { return nid_of(scene, xml_id); }
  const Node& node(std::uint64_t nid) const { return *scene.find(nid); }
  std::size_t steps() const { return scene.history.steps.size(); }

  Scene scene;
};

TEST_F(DistortFramework, DoNothingPassesLeaveNoUndoStep) {
  EXPECT_FALSE(punk_bloat(scene, {id("a")}, 0).ok);
  EXPECT_FALSE(punk_bloat(scene, {id("t"), id("t2"), id("img")}, 30).ok);
  EXPECT_FALSE(punk_bloat(scene, {}, 30).ok);
  EXPECT_EQ(steps(), 0u);
}

TEST_F(DistortFramework, GroupTargetsAreDistortedOnceEvenWhenAlsoListed) {
  const std::uint64_t b = id("b");
  const std::string before = node(b).attr("d");
  // The group and a path below it, listed out of document order.
  const DistortResult r = zig_zag(scene, {b, id("grp"), b}, 1, false, 5);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 2);  // path b and circle c
  ASSERT_EQ(r.nids.size(), 2u);
  EXPECT_EQ(r.nids[0], b);
  EXPECT_EQ(scene.selection, r.nids);
  // One application only: the stored source is the original path.
  EXPECT_EQ(node(b).attr(kEffectSrcAttr), before);
  EXPECT_EQ(node(b).attr("d"), make_distort_op({"zigzag", {{"size", 5}, {"ridges", 1}}})
                                   .fn(parse_path_d(before), Rect{})
                                   .toDString());
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(scene.history.steps.back().label, "Zig Zag");
}

TEST_F(DistortFramework, ShapeBecomesPathInItsPlace) {
  const std::uint64_t r = id("r");
  std::uint64_t parent = 0;
  std::size_t index = 0;
  ASSERT_TRUE(find_parent_and_index(scene.root(), r, parent, index));
  const DistortResult res = punk_bloat(scene, {r}, 20);
  ASSERT_TRUE(res.ok);
  ASSERT_EQ(res.nids.size(), 1u);
  const std::uint64_t made = res.nids[0];
  EXPECT_NE(made, r);
  EXPECT_EQ(scene.find(r), nullptr);
  const Node& p = node(made);
  EXPECT_EQ(p.tag, "path");
  EXPECT_EQ(&scene.find(parent)->children[index], &p);
  std::vector<std::string> names;
  for (const Attr& a : p.attrs) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "class", "stroke", "transform", "d", kEffectAttr,
                                             kEffectParamsAttr, kEffectSrcAttr}));
  // The source is the rounded rectangle's outline; the rectangle is its own box.
  EXPECT_EQ(p.attr(kEffectSrcAttr), rect_to_path(60, 0, 40, 20, 5, 5).toDString());
  EXPECT_EQ(p.attr(kEffectParamsAttr), "amount=20;fh=20;fw=40;fx=60;fy=0");
  scene.undo();
  EXPECT_NE(scene.find(r), nullptr);
  EXPECT_EQ(scene.find(made), nullptr);
}

TEST_F(DistortFramework, PathLosesLiveCornersWhenDistorted) {
  const std::uint64_t p = id("cornered");
  ASSERT_TRUE(twirl(scene, {p}, 45).ok);
  EXPECT_EQ(node(p).find("data-fnwa-corners"), nullptr);
  EXPECT_EQ(node(p).find("data-fnwa-corner-src"), nullptr);
  EXPECT_EQ(node(p).attr(kEffectAttr), "twirl");
}

TEST_F(DistortFramework, TwirlSharesTheCommonBoxAndEditsReproduceFromTheSource) {
  const std::uint64_t a = id("a"), r = id("r");
  const std::string source_a = node(a).attr("d");
  const DistortResult first = twirl(scene, {a, r}, 90);
  ASSERT_TRUE(first.ok);
  // The common box in document coordinates is (0,0)-(101,22); the rectangle's own coordinates
  // are shifted by its translation.
  EXPECT_EQ(node(a).attr(kEffectParamsAttr), "angle=90;fh=40;fw=101;fx=0;fy=0");
  EXPECT_EQ(node(first.nids[1]).attr(kEffectParamsAttr), "angle=90;fh=40;fw=101;fx=-1;fy=-2");

  DistortSpec spec;
  ASSERT_TRUE(live_distort(scene, {id("layer")}, spec));
  EXPECT_EQ(spec.kind, "twirl");
  EXPECT_EQ(spec.params, (std::map<std::string, double>{
                             {"angle", 90}, {"fh", 40}, {"fw", 101}, {"fx", 0}, {"fy", 0}}));

  // An edit with a new angle starts again from the source, in the stored rectangle.
  spec.params["angle"] = -30;
  const DistortResult edited = apply_distort_edit(scene, {a}, spec, true);
  ASSERT_TRUE(edited.ok);
  EXPECT_EQ(node(a).attr(kEffectSrcAttr), source_a);
  EXPECT_EQ(node(a).attr("d"), make_distort_op({"twirl", {{"angle", -30}}})
                                   .fn(parse_path_d(source_a), Rect{0, 0, 101, 40})
                                   .toDString());
  EXPECT_EQ(node(a).attr(kEffectParamsAttr), "angle=-30;fh=40;fw=101;fx=0;fy=0");
  EXPECT_EQ(scene.history.steps.back().label, "Twirl");

  // Another kind does not edit a twirl; nothing changes and no step is made.
  const std::size_t before = steps();
  EXPECT_FALSE(apply_distort_edit(scene, {a}, {"zigzag", {{"size", 3}, {"ridges", 2}}}, true).ok);
  EXPECT_EQ(steps(), before);
}

TEST_F(DistortFramework, EditedPathsAreNoLongerLive) {
  const std::uint64_t a = id("a");
  ASSERT_TRUE(punk_bloat(scene, {a}, 40).ok);
  LiveDistort live;
  ASSERT_TRUE(read_live_distort(node(a), live));
  EXPECT_TRUE(live_distort_intact(node(a), live));
  PathData moved = parse_path_d(node(a).attr("d"));
  moved.segs[0].pts[0].x += 0.02;
  {
    Transaction tx = scene.begin("edit");
    tx.set_attr(a, "d", moved.toDString());
    scene.commit(tx);
  }
  EXPECT_FALSE(live_distort_intact(node(a), live));
  DistortSpec spec;
  EXPECT_FALSE(live_distort(scene, {a}, spec));
  EXPECT_TRUE(spec.kind.empty());
  EXPECT_FALSE(apply_distort_edit(scene, {a}, {"punkbloat", {{"amount", 10}}}, true).ok);
}

TEST_F(DistortFramework, PreviewHidesShapesAndRollsBackExactly) {
  const std::string before = serialize(scene.root());
  const std::uint64_t c = id("c");
  Transaction tx = scene.begin("distort-preview", true);
  const DistortResult r =
      distort_preview(scene, tx, {c, id("a")}, {"twirl", {{"angle", 40}}}, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(node(c).attr("display"), "none");
  std::uint64_t parent = 0;
  std::size_t index = 0;
  ASSERT_TRUE(find_parent_and_index(scene.root(), c, parent, index));
  EXPECT_EQ(scene.find(parent)->children[index - 1].nid, r.nids[1]);
  EXPECT_TRUE(scene.selection.empty());
  scene.rollback(tx);
  EXPECT_EQ(serialize(scene.root()), before);
  EXPECT_EQ(steps(), 0u);
}

TEST_F(DistortFramework, NonFiniteStoredParametersWriteNoItem) {
  const std::uint64_t a = id("a");
  DistortSpec spec{
      "twirl", {{"angle", 90}, {"junk", std::numeric_limits<double>::quiet_NaN()}, {"keep", 1.5}}};
  ASSERT_TRUE(apply_distort_edit(scene, {a}, spec, false).ok);
  EXPECT_EQ(node(a).attr(kEffectParamsAttr), "angle=90;fh=40;fw=40;fx=0;fy=0;keep=1.5");
}

TEST_F(DistortFramework, ExpandAppearanceBakesLiveDistortionsOnce) {
  const std::uint64_t grp = id("grp");
  ASSERT_TRUE(punk_bloat(scene, {grp}, 25).ok);
  const std::vector<std::uint64_t> selection = scene.selection;
  // A path with only parameters is no live effect.
  {
    Transaction tx = scene.begin("x");
    tx.set_attr(id("a"), kEffectParamsAttr, std::string("amount=1"));
    scene.commit(tx);
  }
  EXPECT_FALSE(can_expand_appearance(scene, {id("a")}));
  EXPECT_TRUE(can_expand_appearance(scene, {id("a"), grp}));
  const std::string d_b = node(id("b")).attr("d");
  const LiveEffectBakeResult r = bake_live_effects(scene, {grp, id("b"), 999999});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.count, 2u);
  EXPECT_EQ(r.nodes, (std::vector<std::uint64_t>{grp, id("b")}));
  EXPECT_EQ(node(id("b")).find(kEffectAttr), nullptr);
  EXPECT_EQ(node(id("b")).find(kEffectSrcAttr), nullptr);
  EXPECT_EQ(node(id("b")).find(kEffectParamsAttr), nullptr);
  EXPECT_EQ(node(id("b")).attr("d"), d_b);
  EXPECT_EQ(scene.selection, selection);
  EXPECT_EQ(scene.history.steps.back().label, "Expand Appearance");
  // Nothing left: rolled back, no step.
  const std::size_t before = steps();
  const LiveEffectBakeResult again = bake_live_effects(scene, {grp});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.count, 0u);
  EXPECT_EQ(steps(), before);
  // Undo makes the distortion live again.
  scene.undo();
  DistortSpec spec;
  EXPECT_TRUE(live_distort(scene, {grp}, spec));
  EXPECT_EQ(spec.kind, "punkbloat");
}

}  // namespace
}  // namespace svgscene
