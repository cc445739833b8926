#include "document/clipping_groups.h"

#include <gtest/gtest.h>

#include "structure_test_util.h"

namespace svgscene {
namespace {

using testing::child_ids;
using testing::undo_steps;

const std::string kHead = "<svg xmlns=\"http://www.w3.org/2000/svg\">";

class ClipTest : public testing::StructureTest {};

TEST_F(ClipTest, MakeAndReleaseRoundTrip) {
  load(kHead + "<g id=\"L\"><path id=\"x\"/><rect id=\"r\"/><circle id=\"c\"/></g></svg>");
  ClipMakeResult m = clip_make(sc(), {nid("c"), nid("r")}, "grp", "clip");
  ASSERT_TRUE(m.ok) << m.error;
  const Node& svg = sc().root().children[0];
  EXPECT_EQ(svg.children[0].tag, "defs");
  EXPECT_EQ(child_ids(*el("L")), (std::vector<std::string>{"x", "grp"}));
  EXPECT_EQ(child_ids(*el("grp")), std::vector<std::string>{"r"});
  EXPECT_EQ(attr("grp", "clip-path"), "url(#clip)");
  EXPECT_EQ(attr("grp", "data-fnwa-mask"), "clip");
  EXPECT_EQ(attr("clip", "clipPathUnits"), "userSpaceOnUse");
  EXPECT_EQ(child_ids(*el("clip")), std::vector<std::string>{"c"});
  EXPECT_EQ(testing::last_label(sc()), "Make mask");

  ClipReleaseResult r = clip_release(sc(), {m.group}, nullptr);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(child_ids(*el("L")), (std::vector<std::string>{"x", "r", "c"}));
  EXPECT_EQ(el("clip"), nullptr);
  EXPECT_EQ(el("grp"), nullptr);
  EXPECT_EQ(r.nids, (std::vector<std::uint64_t>{nid("c"), nid("r")}));
  EXPECT_EQ(sc().selection, r.nids);
  EXPECT_EQ(el("c")->find("transform"), nullptr);
  EXPECT_EQ(testing::last_label(sc()), "Release mask");
}

TEST_F(ClipTest, ReleaseComposesTransformsAndCopiesSharedDefinitions) {
  load(kHead +
       "<defs><clipPath id=\"k\"><rect id=\"shape\" data-fnwa-nid=\"4\" "
       "transform=\"scale(2)\"/></clipPath><mask id=\"m\"><circle id=\"mc\"/></mask>"
       "</defs><g id=\"L\"><g id=\"g\" transform=\"translate(5,0)\" "
       "clip-path=\"url(#k)\"><rect id=\"in\"/></g>"
       "<g id=\"g2\" style=\"clip-path: url('#k'); opacity:0.5\"><rect id=\"in2\"/></g>"
       "<g id=\"gm\" mask=\"url(#m)\"><rect id=\"in3\"/></g></g></svg>");
  int n = 0;
  ClipReleaseResult r =
      clip_release(sc(), {nid("g"), nid("gm")}, [&] { return "n" + std::to_string(++n); });
  ASSERT_TRUE(r.ok);
  // The clip path is still used by g2: its content is copied with a fresh id.
  ASSERT_NE(el("k"), nullptr);
  EXPECT_NE(el("shape"), nullptr);
  EXPECT_EQ(attr("n1", "transform"), "matrix(2,0,0,2,5,0)");
  EXPECT_EQ(el("n1")->find("data-fnwa-nid"), nullptr);
  EXPECT_EQ(attr("in", "transform"), "matrix(1,0,0,1,5,0)");
  // The mask was not shared: its node comes out and the mask goes.
  EXPECT_EQ(el("m"), nullptr);
  EXPECT_EQ(child_ids(*el("L")), (std::vector<std::string>{"in", "n1", "g2", "in3", "mc"}));

  ClipReleaseResult r2 = clip_release(sc(), nid("g2"));
  ASSERT_TRUE(r2.ok);
  EXPECT_EQ(el("k"), nullptr);
  EXPECT_EQ(el("g2"), nullptr);
  EXPECT_EQ(attr("in2", "opacity"), "0.5");  // the style's opacity is not lost
  EXPECT_EQ(el("shape")->find("transform")->value, "matrix(2,0,0,2,0,0)");
}

TEST_F(ClipTest, NestedGroupsErrorsAndCaps) {
  load(kHead +
       "<g id=\"L\"><g id=\"outer\"><g id=\"cg\" clip-path=\"url(#k)\">"
       "<rect id=\"a\"/></g></g><g id=\"plain\"><rect id=\"p1\"/><rect id=\"p2\"/></g>"
       "<rect id=\"solo\"/><g id=\"fx\" clip-path=\"url(#k2)\" filter=\"url(#f)\">"
       "<rect id=\"b\"/></g></g>"
       "<defs><clipPath id=\"k\"><rect id=\"kr\"/></clipPath>"
       "<clipPath id=\"k2\"><rect id=\"kr2\"/></clipPath></defs></svg>");
  EXPECT_EQ(clip_release(sc(), {nid("plain")}, nullptr).error, "no clip-path");
  EXPECT_EQ(clip_release(sc(), {nid("solo")}, nullptr).error, "not a <g>");
  EXPECT_EQ(clip_make(sc(), {nid("solo")}, "g", "c").error, "need >=2 selected elements");
  EXPECT_EQ(undo_steps(sc()), 0u);

  ClipCaps caps = clip_caps(sc(), {nid("outer")});
  EXPECT_TRUE(caps.release);
  EXPECT_FALSE(caps.make);
  caps = clip_caps(sc(), {nid("plain")});
  EXPECT_TRUE(caps.make);
  EXPECT_FALSE(caps.release);

  ClipReleaseResult r = clip_release(sc(), {nid("outer")}, nullptr);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(sc().selection, std::vector<std::uint64_t>{nid("outer")});
  EXPECT_EQ(child_ids(*el("outer")), (std::vector<std::string>{"a", "kr"}));

  // A clipping group that carries a filter keeps its group (and the filter) when released.
  ASSERT_TRUE(clip_release(sc(), {nid("fx")}, nullptr).ok);
  ASSERT_NE(el("fx"), nullptr);
  EXPECT_EQ(attr("fx", "filter"), "url(#f)");
  EXPECT_EQ(el("fx")->find("clip-path"), nullptr);

  // A single plain group with several children stands for its children.
  ClipMakeResult m = clip_make(sc(), {nid("plain")}, "ng", "nc");
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(child_ids(*el("plain")), std::vector<std::string>{"ng"});
  EXPECT_EQ(child_ids(*el("nc")), std::vector<std::string>{"p2"});
}

TEST(ClipRefs, CountsHashAndUrlReferences) {
  Scene scene(
      parse("<svg><use href=\"#k\"/><g clip-path=\"url(#k) url(#x)\" "
            "style=\"mask:url('#k')\"/><g fill=\"#kk\"/></svg>"));
  std::size_t n = 0;
  count_id_refs(scene.root(), "k", n);
  EXPECT_EQ(n, 3u);
}

}  // namespace
}  // namespace svgscene
