#include "scene/hit_visibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene_test_util.h"

namespace svgscene {
namespace {

class HitVisibilityTest : public ::testing::Test {
 protected:
  void load(const std::string& markup) { doc = parse(markup); }
  std::uint64_t nid(const std::string& id) const { return testing::nid_of(doc.root, id); }
  HitVisibility vis(const std::string& id) const {
    HitVisibility v;
    EXPECT_TRUE(hit_visibility_of(doc.root, nid(id), v));
    return v;
  }

  Document doc;
};

TEST_F(HitVisibilityTest, DisplayAndVisibilityRules) {
  load(
      "<svg>"
      "<g id='none' display='none'><rect id='inline' display='inline'/></g>"
      "<g id='hid' visibility='hidden'><g id='vis' visibility='visible'><rect id='grand'/></g>"
      "<rect id='inherit' visibility='inherit'/><rect id='odd' visibility='bogus'/></g>"
      "<rect id='caps' style='DISPLAY : None'/>"
      "<rect id='empty-decl' style='display:' display='none'/>"
      "<rect id='attr' display='none'/>"
      "<rect id='collapse' style='visibility: Collapse'/>"
      "</svg>");
  struct Case {
    const char* id;
    bool hidden;
    bool invisible;
  };
  const Case cases[] = {
      {"none", true, false}, {"inline", true, false},   {"hid", false, true},
      {"vis", false, false}, {"grand", false, false},   {"inherit", false, true},
      {"odd", false, true},  {"caps", true, false},     {"empty-decl", false, false},
      {"attr", true, false}, {"collapse", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const HitVisibility v = vis(c.id);
    EXPECT_EQ(v.hidden, c.hidden);
    EXPECT_EQ(v.invisible, c.invisible);
    EXPECT_EQ(hidden_for_hit(doc.root, nid(c.id)), c.hidden || c.invisible);
  }
  HitVisibility untouched{true, true};
  EXPECT_FALSE(hit_visibility_of(doc.root, 0, untouched));
  EXPECT_FALSE(hit_visibility_of(doc.root, 99999, untouched));
  EXPECT_TRUE(untouched.hidden && untouched.invisible);
  EXPECT_FALSE(hidden_for_hit(doc.root, 99999));
}

TEST_F(HitVisibilityTest, LayerAndObjectLocks) {
  load(
      "<svg><g id='soft-layer' locked='1'><rect id='in-soft'/>"
      "<g id='locked-group' locked='1'><g><rect id='deep'/></g></g></g>"
      "<g id='hard-layer' data-fnwa-locked='true'><rect id='in-hard'/></g>"
      "<g id='other-layer' data-locked='true'/>"
      "<rect id='caps' data-fnwa-locked='TRUE'/><rect id='blank' data-fnwa-locked=' true'/>"
      "<rect id='free'/></svg>");
  struct Case {
    const char* id;
    bool locked;
  };
  const Case cases[] = {
      {"soft-layer", false}, {"in-soft", false}, {"locked-group", true}, {"deep", true},
      {"hard-layer", true},  {"in-hard", true},  {"other-layer", true},  {"caps", false},
      {"blank", false},      {"free", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(locked_for_hit(doc.root, nid(c.id)), c.locked);
  }
  EXPECT_FALSE(locked_for_hit(doc.root, 0));
  EXPECT_FALSE(locked_for_hit(doc.root, doc.root.nid));
  EXPECT_FALSE(locked_for_hit(doc.root, 99999));

  const std::uint64_t five = nid("deep");
  const std::uint64_t nine = nid("free");
  EXPECT_EQ(drop_locked_for_hit(doc.root, {five, 0, nine, five}),
            (std::vector<std::uint64_t>{0, nine}));
  EXPECT_EQ(drop_locked_for_hit(doc.root, {99999, nine, nine}),
            (std::vector<std::uint64_t>{99999, nine, nine}));
  EXPECT_TRUE(drop_locked_for_hit(doc.root, {}).empty());
}

TEST(HitKindNames, NamesAndUnknown) {
  EXPECT_STREQ(hitKindName(HitKind::none), "none");
  EXPECT_STREQ(hitKindName(HitKind::fill), "fill");
  EXPECT_STREQ(hitKindName(HitKind::stroke), "stroke");
  EXPECT_STREQ(hitKindName(HitKind::bbox), "bbox");
  EXPECT_STREQ(hitKindName(HitKind::area), "area");
  EXPECT_STREQ(hitKindName(static_cast<HitKind>(7)), "?");
}

TEST(HitVisibilityDepth, DeepTreesDoNotOverflow) {
  std::string markup = "<svg>";
  for (int i = 0; i < 100000; ++i) markup += "<g>";
  markup += "<rect id='leaf' locked='1'/>";
  for (int i = 0; i < 100000; ++i) markup += "</g>";
  markup += "</svg>";
  const Document doc = parse(markup);
  const Node* n = &doc.root;
  while (!n->children.empty()) n = &n->children.front();
  EXPECT_FALSE(hidden_for_hit(doc.root, n->nid));
  EXPECT_TRUE(locked_for_hit(doc.root, n->nid));
}

}  // namespace
}  // namespace svgscene
