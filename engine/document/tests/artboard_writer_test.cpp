#include "document/artboard_writer.h"

#include <gtest/gtest.h>

#include "document/artboard_edit.h"
#include "document/document_element.h"
#include "document/review_comments.h"
#include "document_test_util.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using testing::last_label;
using testing::text_of;
using testing::undo_steps;

struct Board {
  const char* id;
  double x, y, w, h;
};

std::string board_markup(const std::vector<Board>& boards, const std::string& current,
                         const std::string& extra = "") {
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
      "<metadata>\n    <fnwa:artboards current=\"" +
      current + "\">";
  for (const Board& b : boards) {
    s += "\n      <fnwa:artboard id=\"" + std::string(b.id) + "\" name=\"N " + b.id + "\" x=\"" +
         std::to_string(b.x) + "\" y=\"" + std::to_string(b.y) + "\" width=\"" +
         std::to_string(b.w) + "\" height=\"" + std::to_string(b.h) + "\"" + extra + "/>";
  }
  s += "\n    </fnwa:artboards>\n  </metadata><g><title>L</title></g></svg>";
  return s;
}

// Records every call of the artwork hook; removes the hook again when the test ends.
class ArtboardWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_artboard_artwork_hook([this](Node&, Transaction& tx, const std::vector<ArtboardCarry>& c) {
      calls.push_back(c);
      EXPECT_TRUE(tx.is_open());
    });
  }
  void TearDown() override { set_artboard_artwork_hook({}); }
  std::vector<std::vector<ArtboardCarry>> calls;
};

TEST_F(ArtboardWriterTest, ImplicitBoardIsNotWritten) {
  Scene scene(parse("<svg width=\"612\" height=\"792\"/>"));
  EXPECT_FALSE(
      artboard_set_all(scene, artboards(scene.root()), 0, "x", ArtboardResolve::Auto, true));
  EXPECT_EQ(undo_steps(scene), 0u);
}

TEST_F(ArtboardWriterTest, FirstAddWritesTheStoredForm) {
  Scene scene(parse("<svg width=\"100\" height=\"100\"><rect/></svg>"));
  ASSERT_TRUE(artboard_add(scene, 0));
  EXPECT_EQ(last_label(scene), "Add Artboard");
  EXPECT_EQ(
      text_of(scene),
      "<svg width=\"100\" height=\"100\" xmlns:fnwa=\"" + std::string(kFenwaNamespace) +
          "\"><metadata>\n    <fnwa:artboards current=\"ab2\">"
          "\n      <fnwa:artboard id=\"ab1\" name=\"Artboard 1\" x=\"0\" y=\"0\" "
          "width=\"100\" height=\"100\"/>"
          "\n      <fnwa:artboard id=\"ab2\" name=\"Artboard 2\" x=\"140\" y=\"0\" "
          "width=\"100\" height=\"100\"/>\n    </fnwa:artboards>\n  </metadata><rect/></svg>");
  EXPECT_TRUE(calls.empty());  // nothing moved
  scene.undo();
  EXPECT_EQ(text_of(scene), "<svg width=\"100\" height=\"100\"><rect/></svg>");
}

TEST_F(ArtboardWriterTest, RepairsIdsKeepsExtrasAndPosition) {
  Scene scene(
      parse("<svg><metadata>\n    <fnwa:document/><fnwa:artboards>"
            "<fnwa:artboard id=\"ab1\" name=\"A\" width=\"10\" height=\"10\" k=\"v\"/>"
            "</fnwa:artboards><x/>\n  </metadata></svg>"));
  auto boards = artboards(scene.root());
  Artboard second = boards[0];
  second.nid = 0;
  second.name.clear();
  second.x = 500;
  boards.push_back(second);
  ASSERT_TRUE(artboard_set_all(scene, boards, 0, "Edit", ArtboardResolve::None, true));
  auto read = artboards(scene.root());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].id, "ab2");
  EXPECT_EQ(read[1].name, "Artboard 1");
  const std::string out = text_of(scene);
  EXPECT_NE(out.find("height=\"10\" k=\"v\"/>"), std::string::npos);
  const Node* meta = find_metadata_entry(scene.root(), "artboards").metadata;
  EXPECT_TRUE(is_element_named(meta->children[2], "artboards"));  // same place as before
}

TEST_F(ArtboardWriterTest, OnlyTheCurrentIndexChanges) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}, {"b", 200, 0, 100, 100}}, "a")));
  EXPECT_FALSE(artboard_set_current(scene, 0));
  ASSERT_TRUE(artboard_set_current(scene, 1));
  EXPECT_EQ(current_artboard_index(scene.root()), 1u);
  EXPECT_EQ(last_label(scene), "Artboard");
  EXPECT_TRUE(calls.empty());
}

TEST_F(ArtboardWriterTest, AutoTrimsResizeAndCarriesNothing) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}, {"b", 300, 0, 100, 100}}, "a")));
  ASSERT_TRUE(artboard_set_rect(scene, 0, 0, 0, 350, 100));
  auto boards = artboards(scene.root());
  EXPECT_DOUBLE_EQ(boards[0].width, 260);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ArtboardWriterTest, MoveResolutionCarriesByCornerMovement) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}, {"b", 300, 0, 100, 100}}, "a")));
  ASSERT_TRUE(artboard_apply_options(scene, 0, "", 0, 0, 350, 100, "Artboard Options"));
  auto boards = artboards(scene.root());
  EXPECT_DOUBLE_EQ(boards[0].x, -90);
  EXPECT_DOUBLE_EQ(boards[0].width, 350);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].size(), 1u);
  EXPECT_DOUBLE_EQ(calls[0][0].dx, -90);
  EXPECT_FALSE(calls[0][0].duplicate);
  EXPECT_DOUBLE_EQ(calls[0][0].from.x1, 100);
}

TEST_F(ArtboardWriterTest, MoveGroupShiftsClearAndCommentsFollow) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}, {"b", 300, 0, 100, 100}}, "a")));
  ASSERT_NE(comment_add(scene, "a", 100, 50, "me", "t", "edge pin"), "");
  ASSERT_NE(comment_add(scene, "b", 350, 50, "me", "t", "other"), "");
  ASSERT_TRUE(artboard_move_many(scene, {0}, 280, 0));
  EXPECT_EQ(last_label(scene), "Move Artboards");
  auto boards = artboards(scene.root());
  EXPECT_DOUBLE_EQ(boards[0].x, 160);  // slid back out by the shorter way, 40 units clear
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_DOUBLE_EQ(calls[0][0].dx, 160);
  auto pins = comments(scene.root());
  EXPECT_DOUBLE_EQ(pins[0].x, 260);  // the pin on the board's edge moved with it
  EXPECT_DOUBLE_EQ(pins[1].x, 350);
  // One undo step for list, artwork and pins.
  scene.undo();
  EXPECT_DOUBLE_EQ(comments(scene.root())[0].x, 100);
  EXPECT_DOUBLE_EQ(artboards(scene.root())[0].x, 0);
}

TEST_F(ArtboardWriterTest, WithoutHookNothingFollows) {
  set_artboard_artwork_hook({});
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}}, "a")));
  ASSERT_NE(comment_add(scene, "a", 50, 50, "me", "t", "pin"), "");
  ASSERT_TRUE(artboard_set_origin(scene, 0, 500, 0));
  EXPECT_DOUBLE_EQ(comments(scene.root())[0].x, 50);
}

TEST_F(ArtboardWriterTest, CallbackCanAbortEverything) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}}, "a")));
  const std::string before = text_of(scene);
  bool called = false;
  EXPECT_FALSE(artboard_add_sized(scene, 50, 50, 0, "Asset", {{"data-fnwa-asset", "x"}}, "Open",
                                  [&](Node&, Transaction& tx, const std::vector<Artboard>& list) {
                                    called = true;
                                    EXPECT_EQ(list.back().name, "Asset");
                                    return !tx.set.empty() && false;
                                  }));
  EXPECT_TRUE(called);
  EXPECT_EQ(text_of(scene), before);
  EXPECT_EQ(undo_steps(scene), 0u);
  EXPECT_TRUE(
      artboard_add_sized(scene, 50, 50, 0, "Asset", {{"data-fnwa-asset", "x"}}, "Open", {}));
  EXPECT_EQ(last_label(scene), "Open");
  EXPECT_EQ(artboard_find_by_attr(scene.root(), "data-fnwa-asset", "x"), 1);
  EXPECT_EQ(artboard_find_by_attr(scene.root(), "data-fnwa-asset", ""), -1);
  EXPECT_FALSE(artboard_add_sized(scene, 0, 50, 0, "", {}, "Open", {}));
}

TEST_F(ArtboardWriterTest, DuplicateCopiesArtworkAndDropsAsset) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}}, "a", " data-fnwa-asset=\"X\"")));
  ASSERT_NE(comment_add(scene, "a", 50, 50, "me", "t", "pin"), "");
  ASSERT_TRUE(artboard_duplicate(scene, 0));
  auto boards = artboards(scene.root());
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[1].name, "Artboard 1");
  EXPECT_TRUE(boards[1].extra_attrs.empty());
  EXPECT_TRUE(boards[1].current);
  EXPECT_DOUBLE_EQ(boards[1].x, 140);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0][0].duplicate);
  EXPECT_DOUBLE_EQ(calls[0][0].dx, 140);
  EXPECT_DOUBLE_EQ(comments(scene.root())[0].x, 50);  // pins stay with the original
}

TEST_F(ArtboardWriterTest, EditRefusals) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}}, "a")));
  EXPECT_FALSE(artboard_delete(scene, 0));
  EXPECT_FALSE(artboard_rename(scene, 0, "N a"));
  EXPECT_FALSE(artboard_rename(scene, 0, ""));
  EXPECT_FALSE(artboard_rename(scene, 3, "x"));
  EXPECT_FALSE(artboard_set_rect(scene, 0, 0, 0, 100, 100));
  EXPECT_FALSE(artboard_set_rect(scene, 0, 0, 0, -1, 100));
  EXPECT_FALSE(artboard_set_origin(scene, 0, 0, 0));
  EXPECT_FALSE(artboard_move_many(scene, {0}, 0, 0));
  EXPECT_FALSE(artboard_move_many(scene, {0, 1}, 5, 0));
  EXPECT_FALSE(artboard_move(scene, 0, 1));
  EXPECT_FALSE(artboard_duplicate_many(scene, {}, 0, 0));
  EXPECT_FALSE(artboard_add_rect(scene, 0, 0, 0, 10));
  EXPECT_FALSE(artboard_rearrange(scene, ArtboardLayout::gridByRow, false, 2, 20, true));
  EXPECT_EQ(undo_steps(scene), 0u);
  EXPECT_TRUE(artboard_rename(scene, 0, "Renamed"));
  EXPECT_EQ(last_label(scene), "Rename Artboard");
}

TEST_F(ArtboardWriterTest, AddPlacementRowsAndLimit) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}}, "a")));
  ASSERT_TRUE(artboard_add(scene, 200));
  auto boards = artboards(scene.root());
  EXPECT_DOUBLE_EQ(boards[1].x, 0);
  EXPECT_DOUBLE_EQ(boards[1].y, 140);

  // Boards within 0.4 of the last board's y share its row; 0.5 apart they do not.
  Scene near(parse(board_markup({{"a", 0, 0, 100, 100}, {"b", 300, 0.4, 100, 100}}, "a")));
  ASSERT_TRUE(artboard_add(near, 0));
  EXPECT_DOUBLE_EQ(artboards(near.root())[2].x, 440);
  Scene apart(parse(board_markup({{"a", 300, 0, 100, 100}, {"b", 0, 0.5, 100, 100}}, "a")));
  ASSERT_TRUE(artboard_add(apart, 0));
  EXPECT_DOUBLE_EQ(artboards(apart.root())[2].x, 140);
}

TEST_F(ArtboardWriterTest, DeleteMoveAndDuplicateMany) {
  Scene scene(parse(board_markup(
      {{"a", 0, 0, 100, 100}, {"b", 200, 0, 100, 100}, {"c", 400, 0, 100, 100}}, "c")));
  ASSERT_TRUE(artboard_delete(scene, 0));
  EXPECT_EQ(artboards(scene.root())[current_artboard_index(scene.root())].id, "c");
  ASSERT_TRUE(artboard_duplicate_many(scene, {0, 0}, 0, 300));
  auto boards = artboards(scene.root());
  ASSERT_EQ(boards.size(), 4u);
  EXPECT_EQ(current_artboard_index(scene.root()), 2u);
  EXPECT_EQ(last_label(scene), "Duplicate Artboards");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].size(), 2u);
  EXPECT_TRUE(calls[0][0].duplicate && calls[0][1].duplicate);
  EXPECT_DOUBLE_EQ(calls[0][1].dy, 300);
  calls.clear();

  Scene three(parse(board_markup(
      {{"a", 0, 0, 100, 100}, {"b", 200, 0, 100, 100}, {"c", 400, 0, 100, 100}}, "a")));
  ASSERT_TRUE(artboard_move(three, 0, 2));
  auto moved = artboards(three.root());
  EXPECT_EQ(moved[0].id, "c");
  EXPECT_EQ(moved[1].id, "b");
  EXPECT_EQ(moved[2].id, "a");
  EXPECT_EQ(current_artboard_index(three.root()), 2u);
  EXPECT_TRUE(calls.empty());
}

TEST(ArtboardRearrange, GridArithmetic) {
  std::vector<Artboard> boards(5);
  for (std::size_t i = 0; i < boards.size(); ++i) {
    boards[i].x = 1000.0 * static_cast<double>(i);
    boards[i].width = 100;
    boards[i].height = 100;
  }
  boards[0].x = 0;
  auto rects = artboard_rearranged_rects(boards, ArtboardLayout::gridByRow, false, 2, 20);
  ASSERT_EQ(rects.size(), 5u);
  EXPECT_DOUBLE_EQ(rects[1].x0, 120);
  EXPECT_DOUBLE_EQ(rects[3].y0, 120);
  EXPECT_DOUBLE_EQ(rects[4].x0, 0);
  EXPECT_DOUBLE_EQ(rects[4].y0, 240);
  auto rtl = artboard_rearranged_rects(boards, ArtboardLayout::gridByRow, true, 2, 20);
  EXPECT_DOUBLE_EQ(rtl[0].x0, 120);
  EXPECT_DOUBLE_EQ(rtl[1].x0, 0);
  auto column = artboard_rearranged_rects(boards, ArtboardLayout::arrangeByColumn, true, 2, 20);
  EXPECT_DOUBLE_EQ(column[4].x0, 0);
  EXPECT_DOUBLE_EQ(column[4].y0, 480);
  auto by_col = artboard_rearranged_rects(boards, ArtboardLayout::gridByColumn, false, 2, -5);
  EXPECT_DOUBLE_EQ(by_col[1].y0, 100);  // spacing below 0 counts as 0
  EXPECT_DOUBLE_EQ(by_col[2].x0, 100);
  EXPECT_TRUE(artboard_rearranged_rects({}, ArtboardLayout::gridByRow, false, 0, 0).empty());
}

TEST_F(ArtboardWriterTest, RearrangeCarriesArtworkWhenAsked) {
  Scene scene(parse(board_markup({{"a", 0, 0, 100, 100}, {"b", 500, 300, 100, 100}}, "a")));
  ASSERT_TRUE(artboard_rearrange(scene, ArtboardLayout::arrangeByRow, false, 1, 20, true));
  auto boards = artboards(scene.root());
  EXPECT_DOUBLE_EQ(boards[1].x, 120);
  EXPECT_DOUBLE_EQ(boards[1].y, 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_DOUBLE_EQ(calls[0][0].dx, -380);
  EXPECT_DOUBLE_EQ(calls[0][0].dy, -300);
  EXPECT_FALSE(artboard_rearrange(scene, ArtboardLayout::arrangeByRow, false, 1, 20, true));
}

}  // namespace
}  // namespace svgscene
