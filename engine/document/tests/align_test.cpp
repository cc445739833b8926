#include "document/align.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/bounds.h"
#include "structure_test_util.h"

namespace svgscene {
namespace {

using testing::undo_steps;

class AlignTest : public testing::StructureTest {
 protected:
  // Rectangles of height 10 at the given x positions and widths, ids r0, r1, ...
  void boxes(const std::vector<std::pair<double, double>>& xw, const std::string& extra = "") {
    std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"L\">";
    for (std::size_t i = 0; i < xw.size(); ++i) {
      doc += "<rect id=\"r" + std::to_string(i) + "\" x=\"" + std::to_string(xw[i].first) +
             "\" y=\"" + std::to_string(i * 20) + "\" width=\"" + std::to_string(xw[i].second) +
             "\" height=\"10\"/>";
    }
    doc += extra + "</g></svg>";
    load(doc);
  }
  Rect box(const std::string& id) { return absolute_ink_bbox(sc().root(), nid(id)); }
  std::vector<AlignUnit> units(std::initializer_list<const char*> ids) {
    std::vector<AlignUnit> out;
    for (const char* id : ids) out.push_back({nid(id)});
    return out;
  }
};

TEST_F(AlignTest, AlignToSelectionRectAndKeyUnits) {
  boxes({{0, 10}, {30, 20}});
  EXPECT_FALSE(align(sc(), {nid("r0")}, AlignEdge::Left, AlignRelativeTo::Selection, {}));
  EXPECT_EQ(undo_steps(sc()), 0u);
  EXPECT_TRUE(
      align(sc(), {nid("r0")}, AlignEdge::Right, AlignRelativeTo::Rect, Rect{0, 0, 100, 100}));
  EXPECT_DOUBLE_EQ(box("r0").x1, 100);
  EXPECT_EQ(attr("r0", "x"), "90");  // baked into its geometry
  EXPECT_EQ(testing::last_label(sc()), "Align");

  boxes({{0, 10}, {30, 20}, {60, 20}});
  EXPECT_TRUE(align_units(sc(), units({"r0", "r1", "r2"}), AlignEdge::Left,
                          AlignRelativeTo::Largest, {}, "Align to Artboard"));
  EXPECT_DOUBLE_EQ(box("r1").x0, 30);  // the first of the largest is the key
  EXPECT_DOUBLE_EQ(box("r0").x0, 30);
  EXPECT_DOUBLE_EQ(box("r2").x0, 30);
  EXPECT_EQ(testing::last_label(sc()), "Align to Artboard");

  EXPECT_FALSE(align(sc(), {nid("r0"), nid("r2")}, static_cast<AlignEdge>(7),
                     AlignRelativeTo::Selection, {}));
}

TEST_F(AlignTest, UnitsMoveTogetherAndIdsGivenTwiceMoveOnce) {
  boxes({{0, 10}, {50, 10}, {80, 10}});
  std::vector<AlignUnit> u{{nid("r0"), nid("r1")}, {nid("r2")}, {nid("r1")}};
  EXPECT_TRUE(
      align_units(sc(), u, AlignEdge::Left, AlignRelativeTo::Rect, Rect{100, 0, 200, 0}, nullptr));
  EXPECT_DOUBLE_EQ(box("r0").x0, 100);
  EXPECT_DOUBLE_EQ(box("r1").x0, 150);  // moved with its unit, and only once
  EXPECT_DOUBLE_EQ(box("r2").x0, 100);

  boxes({{0, 10}, {50, 10}});
  EXPECT_TRUE(align(sc(), {nid("r1"), nid("r1")}, AlignEdge::Left, AlignRelativeTo::Rect,
                    Rect{0, 0, 10, 10}));
  EXPECT_DOUBLE_EQ(box("r1").x0, 0);
}

TEST_F(AlignTest, NonFiniteInputsNeverReachTheDocument) {
  boxes({{0, 10}, {50, 10}},
        "<rect id=\"bad\" x=\"1e999\" width=\"10\" height=\"10\" stroke=\"red\" "
        "stroke-width=\"1e999\"/>");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(
      align(sc(), {nid("r1")}, AlignEdge::Left, AlignRelativeTo::Rect, Rect{nan, 0, 10, 10}));
  EXPECT_DOUBLE_EQ(box("r1").x0, 0);
  EXPECT_TRUE(
      align(sc(), {nid("bad"), nid("r1")}, AlignEdge::Right, AlignRelativeTo::Selection, {}));
  EXPECT_EQ(text().find("nan"), std::string::npos);
  EXPECT_EQ(text().find("inf"), std::string::npos);
}

TEST_F(AlignTest, DistributeEdgesCentresAndGaps) {
  boxes({{0, 10}, {15, 20}});
  EXPECT_FALSE(distribute(sc(), {nid("r0"), nid("r1")}, DistributeType::Left));

  boxes({{0, 10}, {15, 20}, {100, 10}});
  EXPECT_TRUE(distribute(sc(), {nid("r0"), nid("r1"), nid("r2")}, DistributeType::HGap));
  EXPECT_DOUBLE_EQ(box("r1").x0, 45);
  EXPECT_DOUBLE_EQ(box("r0").x0, 0);
  EXPECT_DOUBLE_EQ(box("r2").x0, 100);
  EXPECT_EQ(testing::last_label(sc()), "Distribute");

  boxes({{0, 10}, {15, 20}, {100, 10}});
  EXPECT_TRUE(distribute(sc(), {nid("r2"), nid("r1"), nid("r0")}, DistributeType::HCenter));
  EXPECT_DOUBLE_EQ(box("r1").x0 + 10, 55);

  // A unit without bounds stops the whole call.
  boxes({{0, 10}, {15, 20}, {100, 10}}, "<g id=\"empty\"/>");
  EXPECT_FALSE(
      distribute(sc(), {nid("r0"), nid("r1"), nid("r2"), nid("empty")}, DistributeType::Left));
  EXPECT_EQ(undo_steps(sc()), 0u);
}

TEST_F(AlignTest, DistributeKeepsTheGivenOrderOfEqualKeys) {
  for (bool b_first : {true, false}) {
    boxes({{0, 10}, {50, 10}, {50, 30}, {90, 10}});
    std::vector<std::uint64_t> ids =
        b_first ? std::vector<std::uint64_t>{nid("r0"), nid("r1"), nid("r2"), nid("r3")}
                : std::vector<std::uint64_t>{nid("r0"), nid("r2"), nid("r1"), nid("r3")};
    EXPECT_TRUE(distribute(sc(), ids, DistributeType::Left));
    EXPECT_DOUBLE_EQ(box(b_first ? "r1" : "r2").x0, 30);
    EXPECT_DOUBLE_EQ(box(b_first ? "r2" : "r1").x0, 60);
  }
}

// Moves are baked into geometry where the node allows it; a clipped node keeps a live move.
TEST_F(AlignTest, MovesAreBakedIntoGeometryWhereAllowed) {
  boxes({{0, 10}, {50, 10}},
        "<clipPath id=\"c\"><rect width=\"1\" height=\"1\"/></clipPath>"
        "<rect id=\"clipped\" x=\"70\" width=\"5\" height=\"5\" clip-path=\"url(#c)\"/>");
  align(sc(), {nid("r1"), nid("clipped")}, AlignEdge::Left, AlignRelativeTo::Rect,
        Rect{0, 0, 1, 1});
  EXPECT_EQ(attr("r1", "x"), "0");
  EXPECT_EQ(attr("r1", "transform"), "");
  EXPECT_EQ(attr("clipped", "x"), "70");
  EXPECT_EQ(attr("clipped", "transform"), "translate(-70,0)");
}

TEST_F(AlignTest, TranslationIsMappedIntoTheParent) {
  load(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"p\" transform=\"scale(2)\">"
      "<rect id=\"r\" width=\"5\" height=\"5\" transform=\"rotate(0)\"/></g></svg>");
  Transaction tx = sc().begin("t", false);
  prepend_translate(sc().root(), tx, nid("r"), Point{10, 4});
  sc().commit(tx);
  EXPECT_EQ(attr("r", "transform"), "translate(5,2) rotate(0)");
}

}  // namespace
}  // namespace svgscene
