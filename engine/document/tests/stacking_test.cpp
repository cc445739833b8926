#include "document/stacking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/bounds.h"
#include "structure_test_util.h"

namespace svgscene {
namespace {

using testing::child_ids;
using testing::last_label;
using testing::undo_steps;

class StackingTest : public testing::StructureTest {
 protected:
  void SetUp() override {
    load(
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"L\"><title>t</title><defs/>\n"
        "<rect id=\"A\"/>\n<rect id=\"B\"/> <rect id=\"C\"/><rect id=\"D\"/></g></svg>");
  }
  std::vector<std::string> order() {
    std::vector<std::string> out;
    for (const std::string& id : child_ids(*el("L"))) {
      if (!id.empty()) out.push_back(id);
    }
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(StackingTest, ForwardStepsMoveTheSelectionAsABlock) {
  EXPECT_TRUE(z_move_up(sc(), {nid("A"), nid("B")}));
  EXPECT_EQ(order(), (V{"C", "A", "B", "D"}));
  EXPECT_EQ(last_label(sc()), "Bring Forward");
  EXPECT_TRUE(z_move_up(sc(), {nid("B"), nid("A")}));
  EXPECT_EQ(order(), (V{"C", "D", "A", "B"}));
  const std::size_t steps = undo_steps(sc());
  EXPECT_FALSE(z_move_up(sc(), {nid("A"), nid("B")}));
  EXPECT_EQ(undo_steps(sc()), steps);
}

TEST_F(StackingTest, ReorderStopsAfterAStepThatMovedNothing) {
  EXPECT_TRUE(z_reorder(sc(), {nid("A"), nid("B")}, true, 5));
  EXPECT_EQ(order(), (V{"C", "D", "A", "B"}));
  EXPECT_EQ(undo_steps(sc()), 1u);
  sc().undo();
  EXPECT_EQ(order(), (V{"A", "B", "C", "D"}));
  EXPECT_FALSE(z_reorder(sc(), {nid("A")}, true, 0));
  EXPECT_FALSE(z_reorder(sc(), {}, true, 3));
}

TEST_F(StackingTest, SelectedNeighboursAreJumpedNotSwapped) {
  EXPECT_TRUE(z_move_up(sc(), {nid("A"), nid("C")}));
  EXPECT_EQ(order(), (V{"B", "A", "D", "C"}));
}

TEST_F(StackingTest, BackwardStepsIgnoreTitleDefsAndText) {
  EXPECT_TRUE(z_move_down(sc(), {nid("B")}));
  EXPECT_EQ(order(), (V{"B", "A", "C", "D"}));
  EXPECT_FALSE(z_move_down(sc(), {nid("B")}));
  EXPECT_EQ(order(), (V{"B", "A", "C", "D"}));
}

TEST_F(StackingTest, DuplicateIdsMoveOnce) {
  EXPECT_TRUE(z_move_up(sc(), {nid("A"), nid("A")}));
  EXPECT_EQ(order(), (V{"B", "A", "C", "D"}));
}

TEST_F(StackingTest, FrontAndBackKeepTheGivenOrder) {
  // The facade reverses the selection for bring to front.
  EXPECT_TRUE(z_move_top(sc(), {nid("B"), nid("A")}));
  EXPECT_EQ(order(), (V{"C", "D", "A", "B"}));
  EXPECT_TRUE(z_move_bottom(sc(), {nid("A"), nid("B")}));
  EXPECT_EQ(order(), (V{"A", "B", "C", "D"}));
  EXPECT_EQ(el("L")->children[0].tag, "title");
  EXPECT_EQ(el("L")->children[1].tag, "defs");
  const std::size_t steps = undo_steps(sc());
  EXPECT_TRUE(z_move_top(sc(), {nid("D")}));  // already on top: still an undo step
  EXPECT_EQ(undo_steps(sc()), steps + 1);
  EXPECT_EQ(last_label(sc()), "Bring To Front");
  EXPECT_FALSE(z_move_top(sc(), {}));
  EXPECT_EQ(undo_steps(sc()), steps + 1);
}

class BoundsTest : public testing::StructureTest {};

void expect_rect(const Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(r.x0, x0, 1e-9);
  EXPECT_NEAR(r.y0, y0, 1e-9);
  EXPECT_NEAR(r.x1, x1, 1e-9);
  EXPECT_NEAR(r.y1, y1, 1e-9);
}

TEST_F(BoundsTest, GeometricAndInkBoxes) {
  load(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"s\" transform=\"scale(2)\">"
      "<rect id=\"r\" width=\"10\" height=\"10\" stroke=\"black\" stroke-width=\"2\"/>"
      "<rect id=\"in\" width=\"10\" height=\"10\" stroke=\"black\" stroke-width=\"2\" "
      "data-fnwa-stroke-align=\"inside\"/></g>"
      "<rect id=\"rot\" width=\"10\" height=\"10\" transform=\"rotate(90)\" stroke=\"red\"/>"
      "<use id=\"u\" href=\"#r\"/>"
      "<g id=\"g\"><defs><rect width=\"500\" height=\"500\"/></defs>"
      "<circle cx=\"5\" cy=\"5\" r=\"1\"/></g></svg>");
  const Node& root = sc().root();
  expect_rect(absolute_ink_bbox(root, nid("r")), -2, -2, 22, 22);
  expect_rect(absolute_ink_bbox(root, nid("in")), 0, 0, 20, 20);
  expect_rect(absolute_bbox(root, nid("rot")), -10, 0, 0, 10);
  EXPECT_TRUE(absolute_bbox(root, nid("g")).empty());
  EXPECT_TRUE(absolute_bbox(root, nid("u")).empty());
  EXPECT_TRUE(absolute_bbox(root, 987654).empty());
  expect_rect(absolute_ink_bbox(root, nid("g")), 4, 4, 6, 6);
}

TEST_F(BoundsTest, NonFiniteNumbersCountAsZero) {
  load(
      "<svg xmlns=\"http://www.w3.org/2000/svg\">"
      "<rect id=\"w\" x=\"0\" width=\"10\" height=\"10\" stroke=\"black\" "
      "stroke-width=\"nan\"/>"
      "<rect id=\"i\" x=\"1e999\" width=\"10\" height=\"10\"/>"
      "<path id=\"p\" d=\"M0 0 L 1e999 5 L 10 10\"/>"
      "<rect id=\"t\" width=\"10\" height=\"10\" transform=\"translate(1e308) scale(1e308)\"/>"
      "</svg>");
  const Node& root = sc().root();
  for (const char* id : {"w", "i", "p", "t"}) {
    const Rect r = absolute_ink_bbox(root, nid(id));
    EXPECT_TRUE(std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) &&
                std::isfinite(r.y1))
        << id;
    const Rect g = absolute_bbox(root, nid(id));
    EXPECT_TRUE(std::isfinite(g.x0) && std::isfinite(g.x1)) << id;
  }
  expect_rect(absolute_ink_bbox(root, nid("w")), 0, 0, 10, 10);
  expect_rect(absolute_ink_bbox(root, nid("p")), 0, 0, 10, 10);
}

}  // namespace
}  // namespace svgscene
