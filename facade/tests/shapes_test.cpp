#include <gtest/gtest.h>

#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "model_test_util.h"
#include "scene/node_builders.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::svg;

std::string mark(FNWASkiaModel& m, const std::string& id) {
  return by_id(m, id)->attr("data-fnwa-nid");
}

TEST(NidStrings, NumberNewNodesAboveTheLargestMark) {
  FNWASkiaModel m;
  ASSERT_TRUE(
      m.loadMasterSVG(svg("<g><title>L</title><rect id='a' data-fnwa-nid='41'/>"
                          "<rect id='b'/><rect id='c' data-fnwa-nid=''/>"
                          "<rect id='d' data-fnwa-nid='7x'/></g>")));
  svgscene::Scene& s = *m.master();
  const std::vector<std::uint64_t> nids = {by_id(m, "b")->nid, by_id(m, "a")->nid,
                                           by_id(m, "c")->nid, by_id(m, "b")->nid, 999999};
  EXPECT_EQ(nidStringsForNodes(s, nids), (json{"42", "41", "43", "42"}));
  EXPECT_FALSE(m.canUndo());
}

TEST(NidStrings, MarksNearTheTopDoNotWrapTheCounter) {
  // A mark near 2^64 would wrap the counter onto "1" and "2", which are in use.
  FNWASkiaModel m;
  ASSERT_TRUE(
      m.loadMasterSVG(svg("<g><title>L</title><rect id='a' data-fnwa-nid='1'/>"
                          "<rect id='b' data-fnwa-nid='18446744073709551615'/>"
                          "<rect id='c' data-fnwa-nid='2'/><rect id='n'/></g>")));
  svgscene::Scene& s = *m.master();
  EXPECT_EQ(nidStringsForNodes(s, {by_id(m, "n")->nid}), (json{"3"}));
  m.masterSeedUnmarkedNids();
  EXPECT_EQ(mark(m, "a"), "1");
  EXPECT_EQ(mark(m, "c"), "2");
}

TEST(NidStrings, SeedingRemovesDuplicatesThenMarksTheRest) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(
      svg("<defs><linearGradient id='lg'><stop id='' offset='0'/></linearGradient></defs>"
          "<g><title>L</title><rect id='a' data-fnwa-nid='3'/><rect id='b' data-fnwa-nid='3'/>"
          "<rect id='c' data-fnwa-nid='7'/><path id='p' d='M0 0'/></g>")));
  m.masterSeedUnmarkedNids();
  EXPECT_EQ(mark(m, "a"), "3");
  EXPECT_EQ(mark(m, "b"), "8");
  EXPECT_EQ(mark(m, "c"), "7");
  EXPECT_EQ(mark(m, "lg"), "9");  // inside defs only for its id
  EXPECT_EQ(mark(m, "p"), "11");  // after the layer
  const svgscene::Node* stop = &by_id(m, "lg")->children.front();
  EXPECT_EQ(stop->attr("data-fnwa-nid"), "");
}

TEST(ElementIds, GivesDrawablesOutsideDefsAnId) {
  FNWASkiaModel m;
  EXPECT_EQ(m.masterEnsureElementIds(), 0);
  ASSERT_TRUE(m.loadMasterSVG(svg("<g><title>L</title></g>")));
  m.masterEnsureElementIds();
  svgscene::Scene& s = *m.master();
  const std::uint64_t layer = s.root().children.front().children.front().nid;
  svgscene::Transaction tx = s.begin("add");
  tx.insert(layer, 9, svgscene::make_empty_element("circle", {{"r", "1"}}));
  tx.insert(layer, 9, svgscene::make_empty_element("rect", {{"id", ""}}));
  tx.insert(layer, 9, svgscene::make_element("defs"));
  s.commit(tx);
  tx = s.begin("add");
  tx.insert(s.root().children.front().children.front().children.back().nid, 0,
            svgscene::make_empty_element("path"));
  s.commit(tx);
  EXPECT_EQ(m.masterEnsureElementIds(), 1);  // the circle: an empty id stays, defs are left
  EXPECT_NE(m.serializeMaster()->find("<circle r=\"1\" id=\"svg_"), std::string::npos);
  EXPECT_NE(m.serializeMaster()->find("<rect id=\"\"/>"), std::string::npos);
  EXPECT_NE(m.serializeMaster()->find("<defs><path/></defs>"), std::string::npos)
      << *m.serializeMaster();
  EXPECT_EQ(m.undoLabel(), "Add");  // no step of its own
}

TEST(NidStrings, AMarkWrittenOutsideTheHistoryIsFoundAfterAMiss) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(svg("<g><title>L</title><rect id='a'/></g>")));
  svgscene::Scene& s = *m.master();
  EXPECT_EQ(svgscene::find_by_nid_indexed(s.root(), "1"), nullptr);
  EXPECT_EQ(svgscene::find_by_nid_indexed(s.root(), "1"), nullptr);  // remembered as missing
  EXPECT_EQ(nidStringsForNodes(s, {by_id(m, "a")->nid}), json{"1"});
  EXPECT_EQ(svgscene::find_by_nid_indexed(s.root(), "1"), by_id(m, "a"));
}

class CreateShape : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        m.loadMasterSVG(svg("<g id='l1'><title>Back</title></g>"
                            "<g id='l2'><title>Front</title></g>")));
  }
  const svgscene::Node* created(const std::optional<std::string>& mark) {
    return mark ? svgscene::find_by_nid_indexed(m.master()->root(), *mark) : nullptr;
  }
  FNWASkiaModel m;
};

TEST_F(CreateShape, RefusesBadInput) {
  EXPECT_EQ(m.masterCreateShape(std::nullopt, "", 0, 0, 5, 5), std::nullopt);
  EXPECT_EQ(m.masterCreateShape("rect", "", 0, 0, 0, 5), std::nullopt);
  EXPECT_EQ(m.masterCreateShape("rect", "", 0, 0, 5, -1), std::nullopt);
  EXPECT_EQ(m.masterCreateShape("rect", "", NAN, 0, 5, 5), std::nullopt);
  EXPECT_FALSE(m.canUndo());
}

TEST_F(CreateShape, EllipseRectAndRoundedRect) {
  const svgscene::Node* e = created(m.masterCreateShape("ellipse", "Back", 10, 20, 100, 50));
  ASSERT_TRUE(e);
  EXPECT_EQ(svgscene::serialize(*e).substr(0, 64),
            "<ellipse cx=\"60\" cy=\"45\" rx=\"50\" ry=\"25\" id=\"svg_1\" fill=\"#fff\" ");
  EXPECT_EQ(e->attr("stroke-linejoin"), "round");
  EXPECT_EQ(e->attr("stroke-width"), "1.5");
  EXPECT_EQ(e->attr("style"), "pointer-events:inherit");
  EXPECT_EQ(svgscene::find_parent_indexed(m.master()->root(), e->nid)->attr("id"), "l1");
  EXPECT_EQ(m.undoLabel(), "Create ellipse");
  EXPECT_EQ(m.master()->selection, std::vector<std::uint64_t>{e->nid});

  m.setCurrentShapePaintFill("#123", "none");
  m.setCurrentShapeStrokeWidth(3);
  const svgscene::Node* r = created(m.masterCreateShape("star", "", 1, 2, 3, 4));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tag, "rect");
  EXPECT_EQ(svgscene::find_parent_indexed(m.master()->root(), r->nid)->attr("id"), "l2");
  EXPECT_EQ(r->find("stroke"), nullptr);
  EXPECT_EQ(r->find("stroke-linecap"), nullptr);
  EXPECT_EQ(r->attr("stroke-width"), "3");
  EXPECT_EQ(m.undoLabel(), "Create rect");
  const svgscene::Node* rr = created(m.masterCreateShape("roundedrect", "", 1, 2, 3, 4));
  ASSERT_TRUE(rr);
  EXPECT_EQ(rr->attr("rx"), "10");
  EXPECT_EQ(m.undoLabel(), "Create rounded rect");
}

}  // namespace
}  // namespace fenwa
