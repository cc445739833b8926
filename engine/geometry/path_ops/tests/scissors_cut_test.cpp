#include "geometry/path_ops/scissors_cut.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/reader.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

class ScissorsCutTest : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    scene_ = std::make_unique<Scene>(parse("<svg>" + body + "</svg>"));
  }
  std::uint64_t nid(const char* id) const {
    const Node* n = find_element_by_id(scene_->root(), id);
    return n ? n->nid : 0;
  }
  const Node& node(std::uint64_t id) const { return *scene_->find(id); }
  const Node& svg() const { return scene_->root().children.front(); }
  IdSource ids() {
    return [] { return std::string("fresh"); };
  }
  std::unique_ptr<Scene> scene_;
};

TEST_F(ScissorsCutTest, OpenPathFallsApart) {
  load("<path id='p' d='M0,0 L10,0 L10,10' stroke='red' data-fnwa-corner-src='x'/>");
  const std::uint64_t p = nid("p");
  const ScissorsCutResult r = scissors_cut(*scene_, p, 1, 0.5, 1, ids());
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.ids.size(), 2u);
  EXPECT_EQ(r.ids[0], p);
  EXPECT_EQ(node(p).attr("d"), "M0,0L5,0");
  EXPECT_EQ(node(p).attr("id"), "p");
  const Node& second = node(r.second);
  EXPECT_EQ(second.attr("d"), "M5,0L10,0L10,10");
  EXPECT_EQ(second.attr("id"), "fresh");
  EXPECT_EQ(second.attr("stroke"), "red");
  EXPECT_FALSE(second.find("data-fnwa-corner-src"));
  EXPECT_EQ(svg().children[1].nid, r.second);  // directly above the first piece
  EXPECT_EQ(scene_->selection, r.ids);
  scene_->undo();
  EXPECT_EQ(svg().children.size(), 1u);
  EXPECT_EQ(node(p).attr("d"), "M0,0 L10,0 L10,10");
}

TEST_F(ScissorsCutTest, ClosedRectOpensInPlace) {
  load("<rect id='r' width='10' height='10' fill='blue' transform='rotate(5)'/>");
  const ScissorsCutResult r = scissors_cut(*scene_, nid("r"), 2, 0.5, 1, ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.second, 0u);
  ASSERT_EQ(r.ids.size(), 1u);
  const Node& cut = node(r.ids[0]);
  EXPECT_EQ(cut.tag, "path");
  EXPECT_EQ(cut.attr("id"), "r");
  EXPECT_EQ(cut.attr("transform"), "rotate(5)");
  EXPECT_EQ(cut.attr("d"), "M10,5L10,10L0,10L0,0L10,0L10,5");
  EXPECT_FALSE(cut.find("width"));
}

TEST_F(ScissorsCutTest, RingOfMultiContourPathListedFirst) {
  load("<path id='p' d='M0,0 L10,0 L10,10 Z M20,0 L30,0 L30,10 Z'/>");
  const ScissorsCutResult r = scissors_cut(*scene_, nid("p"), 5, 0.5, 1, ids());
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.ids.size(), 2u);
  EXPECT_EQ(r.ids[0], r.second);
  EXPECT_EQ(node(r.ids[1]).attr("d"), "M0,0L10,0L10,10Z");
}

TEST_F(ScissorsCutTest, RefusalsChangeNothing) {
  load("<line id='l' x2='10'/><path id='p' d='M0,0 L10,0'/>");
  EXPECT_FALSE(scissors_cut(*scene_, nid("l"), 1, 0.5, 1, ids()).ok);
  EXPECT_FALSE(scissors_cut(*scene_, 999999, 1, 0.5, 1, ids()).ok);
  EXPECT_FALSE(scissors_cut(*scene_, nid("p"), 1, 0.5, 0, ids()).ok);
  EXPECT_FALSE(scene_->history.can_undo());
}

}  // namespace
}  // namespace svgscene
