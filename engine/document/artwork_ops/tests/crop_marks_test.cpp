#include "artwork_ops/crop_marks.h"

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

class CropMarksTest : public ArtworkSceneTest {
 protected:
  std::function<std::string()> ids() {
    return [this] { return "m" + std::to_string(++counter_); };
  }
  int counter_ = 0;
};

TEST_F(CropMarksTest, MarksAroundTheBoundsInTheTopmostLayer) {
  load(
      "<g id='l1'><title>One</title></g><g id='l2'><title>Two</title></g>"
      "<g id='fnwa_guides_layer'><title>Guides</title></g><g id='plain'/>");
  const CropMarksResult r = make_crop_marks(*scene_, Rect{10, 20, 110, 70}, ids());
  ASSERT_TRUE(r.made);
  EXPECT_EQ(r.lines, 8);
  EXPECT_FALSE(r.replaced);
  ASSERT_EQ(r.nids.size(), 9u);
  EXPECT_EQ(r.nids[0], r.group);
  EXPECT_EQ(scene_->parent_of(r.group)->nid, nid("l2"));
  const Node& g = node(r.group);
  EXPECT_EQ(g.attr("id"), "m1");
  EXPECT_EQ(g.attrs[1].name, "data-fnwa-crop-marks");
  struct Mark {
    int index;
    const char* x1;
    const char* y1;
    const char* x2;
    const char* y2;
  };
  for (const Mark& m : {Mark{0, "-11", "20", "7", "20"}, Mark{5, "10", "73", "10", "91"},
                        Mark{6, "113", "70", "131", "70"}}) {
    const Node& line = node(r.nids[static_cast<std::size_t>(m.index) + 1]);
    EXPECT_EQ(line.attr("x1"), m.x1);
    EXPECT_EQ(line.attr("y1"), m.y1);
    EXPECT_EQ(line.attr("x2"), m.x2);
    EXPECT_EQ(line.attr("y2"), m.y2);
    EXPECT_EQ(line.attr("stroke-width"), "0.3");
    EXPECT_EQ(line.attrs.back().name, "id");
  }
}

TEST_F(CropMarksTest, MakingTwiceReplacesAndUndoBringsTheFirstBack) {
  load("<rect id='r'/>");
  const CropMarksResult first = make_crop_marks(*scene_, Rect{0, 0, 0, 10}, ids());
  ASSERT_TRUE(first.made);
  EXPECT_EQ(scene_->parent_of(first.group)->kind, ElementKind::svg);
  // Zero width: left and right marks share their x.
  EXPECT_EQ(node(first.nids[1]).attr("x2"), "-3");
  EXPECT_EQ(node(first.nids[3]).attr("x1"), "3");
  const CropMarksResult second = make_crop_marks(*scene_, Rect{0, 0, 5, 5}, nullptr);
  ASSERT_TRUE(second.made);
  EXPECT_TRUE(second.replaced);
  EXPECT_EQ(scene_->find(first.group), nullptr);
  EXPECT_FALSE(node(second.group).find("id"));
  EXPECT_FALSE(node(second.nids[1]).find("id"));
  scene_->undo();
  EXPECT_NE(scene_->find(first.group), nullptr);
  EXPECT_EQ(crop_marks_group_nid(scene_->root()), first.group);
}

TEST_F(CropMarksTest, RefusedBoundsAndDocuments) {
  load("<rect/>");
  const double inf = 1.0 / 0.0;
  for (const Rect& b : {Rect{}, Rect{0, 0, inf, 1}, Rect{5, 0, 4, 1}}) {
    EXPECT_FALSE(make_crop_marks(*scene_, b, ids()).made);
  }
  scene_ = std::make_unique<Scene>(parse("<g/>"));
  EXPECT_FALSE(make_crop_marks(*scene_, Rect{0, 0, 1, 1}, ids()).made);
  EXPECT_FALSE(scene_->history.can_undo());
}

TEST_F(CropMarksTest, SelectionAndRelease) {
  load(
      "<rect id='r'/><g id='a' data-fnwa-crop-marks='1'><line id='l'/></g>"
      "<g id='b' data-fnwa-crop-marks='1'/>");
  EXPECT_EQ(selection_without_crop_marks(scene_->root(), {nid("l"), nid("r"), nid("b")}),
            std::vector<std::uint64_t>{nid("r")});
  EXPECT_TRUE(release_crop_marks(*scene_));
  EXPECT_EQ(nid("a"), 0u);
  EXPECT_NE(nid("b"), 0u);
  EXPECT_TRUE(release_crop_marks(*scene_));
  EXPECT_FALSE(release_crop_marks(*scene_));
}

}  // namespace
}  // namespace svgscene
