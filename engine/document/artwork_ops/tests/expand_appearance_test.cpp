#include "artwork_ops/expand_appearance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "artwork_ops/tests/artwork_scene_test.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

class ExpandAppearanceTest : public ArtworkSceneTest {
 protected:
  const Node* by_id(const std::string& id) const { return find_element_by_id(scene_->root(), id); }
  ArtworkIdMaker ids() {
    return [this] { return "n" + std::to_string(++counter_); };
  }
  // The shadow copy of an expanded group: its first child.
  const Node& shadow(std::uint64_t group) const { return node(group).children.front(); }
  int counter_ = 0;
};

constexpr const char* kShadow =
    "<defs><filter id='ds'><feDropShadow dx='4' dy='-3' stdDeviation='1.5' "
    "flood-color='#336699' flood-opacity='0.4'/></filter></defs>";

TEST_F(ExpandAppearanceTest, ShadowBecomesAGroupWithAnOffsetFadedBlurredCopy) {
  load(std::string(kShadow) +
       "<g id='l'><circle id='c'/><rect id='r' width='10' height='10' filter='url(#ds)' "
       "transform='rotate(30)' style='stroke:red;opacity:0.5' data-fnwa-nid='7'>"
       "<title id='t'>x</title></rect></g>");
  const ExpandAppearanceResult r = expand_appearance(*scene_, {nid("r")}, ids());
  ASSERT_TRUE(r.committed);
  EXPECT_EQ(r.count, 1);
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.selection, r.groups);
  EXPECT_EQ(scene_->selection, r.groups);
  const Node& g = node(r.groups[0]);
  // The group takes the element's place; ids: the copy's (pre-order), the group, the blur.
  EXPECT_EQ(node(nid("l")).children[1].nid, g.nid);
  EXPECT_EQ(g.attr("id"), "n3");
  ASSERT_EQ(g.children.size(), 2u);
  EXPECT_EQ(g.children[1].nid, nid("r"));
  EXPECT_FALSE(node(nid("r")).find("filter"));
  const Node& c = shadow(g.nid);
  EXPECT_EQ(c.attr("id"), "n1");
  EXPECT_EQ(c.children[0].attr("id"), "n2");
  EXPECT_FALSE(c.find("data-fnwa-nid"));
  EXPECT_EQ(c.attr("fill"), "#336699");  // a rect without fill gets the colour
  EXPECT_EQ(c.attr("style"), "stroke:#336699;opacity:0.2");
  EXPECT_EQ(c.attr("transform"), "rotate(30) translate(4,-3)");
  EXPECT_EQ(c.attr("filter"), "url(#n4)");
  const Node* blur = by_id("n4");
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(blur->attr("x"), "-50%");
  EXPECT_EQ(blur->children.front().tag, "feGaussianBlur");
  EXPECT_EQ(blur->children.front().attr("stdDeviation"), "1.5");
  EXPECT_EQ(by_id("ds"), nullptr);  // its last user is gone

  const std::string after = serialize(scene_->root());
  scene_->undo();
  EXPECT_NE(by_id("ds"), nullptr);
  EXPECT_EQ(node(nid("r")).attr("filter"), "url(#ds)");
  scene_->redo();
  EXPECT_EQ(serialize(scene_->root()), after);
}

TEST_F(ExpandAppearanceTest, ShadowParameters) {
  struct Case {
    const char* fe;
    const char* transform;  // of the copy
    const char* opacity;    // attribute of the copy
    bool blurred;
  };
  const Case cases[] = {
      {"<feDropShadow/>", "translate(2,2)", "1", true},
      {"<feDropShadow dx='0' dy='0' stdDeviation='0' flood-opacity='1.5'/>", "", "1", false},
      {"<feDropShadow dx='1' stdDeviation='-1' flood-opacity='-0.2'/>", "translate(1,2)", "0",
       false},
      {"<feDropShadow dx='0.1234567891' dy='1e-3' stdDeviation='3 9'/>",
       "translate(0.12345679,0.001)", "1", true},
      {"<!-- c --> <feDropShadow flood-opacity='0.25'/> ", "translate(2,2)", "0.25", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fe);
    counter_ = 0;
    load(std::string("<filter id='f'>") + c.fe +
         "</filter><path id='p' d='M0 0L1 1' filter='url(#f)'/>");
    const ExpandAppearanceResult r = expand_appearance(*scene_, {nid("p")}, ids());
    ASSERT_TRUE(r.committed);
    const Node& copy = shadow(r.groups[0]);
    EXPECT_EQ(copy.attr("transform"), c.transform);
    EXPECT_EQ(copy.attr("opacity"), c.opacity);
    EXPECT_EQ(copy.find("filter") != nullptr, c.blurred);
    // No blur: no defs made.
    EXPECT_EQ(find_defs(*scene_) != 0, c.blurred);
  }
}

TEST_F(ExpandAppearanceTest, WhatIsNoDropShadow) {
  const char* cases[] = {
      "<filter id='f'><feDropShadow/><feMerge/></filter><rect id='x' filter='url(#f)'/>",
      "<filter id='f'><feGaussianBlur/></filter><rect id='x' filter='url(#f)'/>",
      "<filter id='f'><feDropShadow/></filter><rect id='x' style='filter:url(#f)'/>",
      "<filter id='g'><feDropShadow/></filter><rect id='x' filter='url(#f)'/>",
      "<rect id='x' filter='none'/>",
  };
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    load(body);
    EXPECT_FALSE(has_drop_shadow(*scene_, nid("x")));
    EXPECT_FALSE(can_expand_drop_shadows(*scene_, {nid("x")}));
    EXPECT_FALSE(expand_appearance(*scene_, {nid("x")}, ids()).committed);
    EXPECT_FALSE(scene_->history.can_undo());
  }
}

TEST_F(ExpandAppearanceTest, GroupsAreRecolouredOnlyWhereTheyPaint) {
  load(std::string(kShadow) +
       "<g id='g' filter='url(#ds)'><rect id='a'/><path id='b' fill='none' stroke='blue'/>"
       "<g id='inner' fill='green'/></g>");
  const ExpandAppearanceResult r = expand_appearance(*scene_, {nid("g")}, ids());
  ASSERT_TRUE(r.committed);
  const Node& copy = shadow(r.groups[0]);
  EXPECT_FALSE(copy.find("fill"));
  EXPECT_EQ(copy.children[0].attr("fill"), "#336699");
  EXPECT_EQ(copy.children[1].attr("fill"), "none");
  EXPECT_EQ(copy.children[1].attr("stroke"), "#336699");
  EXPECT_EQ(copy.children[2].attr("fill"), "#336699");
}

TEST_F(ExpandAppearanceTest, SharedFilterGoesWithItsLastUserAndStyleUsersKeepIt) {
  // Given out of order: processed and grouped in document order.
  load(std::string(kShadow) +
       "<rect id='a' filter='url(#ds)'/><rect id='b' filter='url(#ds)'/>"
       "<rect id='s' style='filter: url(#ds)'/>");
  ExpandAppearanceResult r = expand_appearance(*scene_, {nid("b"), nid("a")}, ids());
  ASSERT_TRUE(r.committed);
  EXPECT_EQ(r.count, 2);
  const Node& svg = scene_->root().children.front();
  EXPECT_EQ(r.groups, (std::vector<std::uint64_t>{svg.children[1].nid, svg.children[2].nid}));
  // The style declaration still names the filter: it stays, not left dangling.
  EXPECT_NE(by_id("ds"), nullptr);

  load(std::string(kShadow) + "<rect id='a' filter='url(#ds)'/><rect id='b' filter='url(#ds)'/>");
  r = expand_appearance(*scene_, {nid("a"), nid("b")}, ids());
  ASSERT_TRUE(r.committed);
  EXPECT_EQ(by_id("ds"), nullptr);
}

TEST_F(ExpandAppearanceTest, AnEmptyIdMakerIsRefused) {
  load(std::string(kShadow) + "<rect id='a' filter='url(#ds)'/>");
  EXPECT_FALSE(expand_appearance(*scene_, {nid("a")}, ArtworkIdMaker{}).committed);
  EXPECT_FALSE(scene_->history.can_undo());
  EXPECT_TRUE(can_expand_drop_shadows(*scene_, {0, nid("a")}));
}

TEST_F(ExpandAppearanceTest, DeepCopiesAreWalkedWithoutRecursion) {
  std::string body = std::string(kShadow) + "<g id='top' filter='url(#ds)'>";
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) body += "<g>";
  body += "<rect id='deep'/>";
  for (int i = 0; i < kDepth; ++i) body += "</g>";
  body += "</g>";
  load(body);
  const ExpandAppearanceResult r = expand_appearance(*scene_, {nid("top")}, ids());
  ASSERT_TRUE(r.committed);
  EXPECT_EQ(counter_, 4);  // the copies of "top" and "deep", the group, the blur
  const Node* copy = find_element_by_id(scene_->root(), "n2");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->attr("fill"), "#336699");
}

TEST(ShadowNumber, EightSignificantDigitsThenShortest) {
  EXPECT_EQ(shadow_number(0.1 + 0.2), "0.3");
  EXPECT_EQ(shadow_number(123456789), "123456790");
  EXPECT_EQ(shadow_number(1.0 / 0.0), "0");
  EXPECT_EQ(shadow_number(-2.5), "-2.5");
}

}  // namespace
}  // namespace svgscene
