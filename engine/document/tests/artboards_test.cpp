#include "document/artboards.h"

#include <gtest/gtest.h>

#include "document/artboard_overlap.h"
#include "document_test_util.h"
#include "scene/svg_content.h"

namespace svgscene {
namespace {

void expect_rect(const Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_DOUBLE_EQ(r.x0, x0);
  EXPECT_DOUBLE_EQ(r.y0, y0);
  EXPECT_DOUBLE_EQ(r.x1, x1);
  EXPECT_DOUBLE_EQ(r.y1, y1);
}

TEST(Artboards, ImplicitBoardOverThePage) {
  Document doc = parse("<svg width=\"612\" height=\"792\"/>");
  auto boards = artboards(doc.root);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0].nid, 0u);
  EXPECT_EQ(boards[0].id, "ab1");
  EXPECT_EQ(boards[0].name, "Artboard 1");
  expect_rect(boards[0].rect(), 0, 0, 612, 792);
  EXPECT_TRUE(boards[0].current);
  EXPECT_FALSE(has_artboard_metadata(doc.root));
  EXPECT_FALSE(apply_union_page_to_document(doc.root));
  EXPECT_EQ(artboards(parse("").root).size(), 1u);
}

TEST(Artboards, ReadingRules) {
  Document doc = parse(
      "<svg><metadata><x:artboards current=\"nope\">"
      "<x:artboard id=\"ab1\" name=\"\" x=\"10\" y=\"20\" width=\"30\" height=\"40\" "
      "data-fnwa-asset=\"A\" foo=\"1\"/>"
      "<x:artboard width=\"0\" height=\"5\"/>"
      "<x:artboard id=\"ab1\" name=\"Second\" width=\"5\" height=\"5\"/>"
      "<x:artboard name=\"Artboard 1\" width=\"1\" height=\"1\" x=\"-5\"/>"
      "<other/></x:artboards></metadata></svg>");
  auto boards = artboards(doc.root);
  ASSERT_EQ(boards.size(), 3u);
  EXPECT_EQ(boards[0].name, "Artboard 1");
  EXPECT_TRUE(boards[0].current);  // "current" names no board
  EXPECT_EQ(boards[0].extra_attrs.size(), 2u);
  EXPECT_EQ(boards[0].extra_attrs[0].first, "data-fnwa-asset");
  EXPECT_EQ(boards[1].id, "ab1");  // duplicates are kept on reading
  EXPECT_EQ(boards[2].id, "ab2");
  EXPECT_NE(boards[2].nid, 0u);
  expect_rect(artboards_union(doc.root), -5, 0, 40, 60);
  EXPECT_TRUE(has_artboard_metadata(doc.root));
  EXPECT_TRUE(apply_union_page_to_document(doc.root));
  EXPECT_EQ(svg_content(doc.root)->attr("viewBox"), "-5 0 45 60");
}

TEST(Artboards, CurrentAndAllInvalid) {
  Document doc = parse(
      "<svg width=\"100\" height=\"50\"><metadata><fnwa:artboards current=\"b\">"
      "<fnwa:artboard id=\"a\" width=\"1\" height=\"1\"/><fnwa:artboard id=\"b\" width=\"1\" "
      "height=\"1\"/></fnwa:artboards></metadata></svg>");
  EXPECT_EQ(current_artboard_index(doc.root), 1u);
  Document invalid = parse(
      "<svg width=\"100\" height=\"50\"><metadata><fnwa:artboards>"
      "<fnwa:artboard id=\"a\" width=\"0\" height=\"1\"/><fnwa:artboard width=\"nan\" "
      "height=\"1\"/></fnwa:artboards></metadata></svg>");
  auto boards = artboards(invalid.root);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0].nid, 0u);
  expect_rect(boards[0].rect(), 0, 0, 100, 50);
  EXPECT_TRUE(has_artboard_metadata(invalid.root));
}

TEST(ArtboardOverlap, MoveSlidesClear) {
  const std::vector<Rect> one{{0, 0, 100, 100}};
  const Rect far{1000, 1000, 1100, 1100};
  expect_rect(artboard_resolve_move(one, {0, 0, 100, 100}, far), -140, 0, -40, 100);
  expect_rect(artboard_resolve_move(one, {140, 0, 240, 100}, far), 140, 0, 240, 100);
  // Was 10 units away before the move: the neighbour counts at its own size.
  expect_rect(artboard_resolve_move(one, {110, 50, 210, 150}, {110, 0, 210, 100}), 110, 50, 210,
              150);
  expect_rect(artboard_resolve_move(one, {90, 0, 190, 100}, {110, 0, 210, 100}), 100, 0, 200, 100);
  Rect empty;
  EXPECT_TRUE(artboard_resolve_move(one, empty, far).empty());
  expect_rect(artboard_resolve_move({}, {1, 2, 3, 4}, far), 1, 2, 3, 4);
}

TEST(ArtboardOverlap, MoveWithoutAFreePlace) {
  // A gap too narrow for the board between two tall neighbours: it bounces between them until
  // the step budget is used up.
  const std::vector<Rect> walls{{-1000, -1000, 0, 1100}, {100, -1000, 1100, 1100}};
  const Rect want{0, 0, 100, 100};
  expect_rect(artboard_resolve_move(walls, want, {5000, 0, 5100, 100}), 5000, 0, 5100, 100);
  // A new board goes 40 units right of everything instead.
  expect_rect(artboard_resolve_move(walls, want, Rect{}), 1140, 0, 1240, 100);
}

TEST(ArtboardOverlap, ResizeTrimsMovedEdges) {
  const std::vector<Rect> right{{300, 0, 400, 100}};
  const Rect from{0, 0, 100, 100};
  expect_rect(artboard_resolve_resize(right, {0, 0, 350, 100}, from), 0, 0, 260, 100);
  // Right and bottom moved into a corner neighbour: the smaller cut wins, horizontal on a tie.
  const std::vector<Rect> corner{{200, 200, 300, 300}};
  expect_rect(artboard_resolve_resize(corner, {0, 0, 250, 170}, from), 0, 0, 250, 160);
  expect_rect(artboard_resolve_resize(corner, {0, 0, 170, 250}, from), 0, 0, 160, 250);
  expect_rect(artboard_resolve_resize(corner, {0, 0, 250, 250}, from), 0, 0, 160, 250);
  // The overlap cannot be trimmed away by the edge that moved: snap back.
  const std::vector<Rect> wide{{100, 0, 700, 50}};
  const Rect was{500, 0, 600, 100};
  expect_rect(artboard_resolve_resize(wide, {150, 0, 600, 100}, was), 500, 0, 600, 100);
  EXPECT_TRUE(artboard_resolve_resize(right, Rect{}, from).empty());
}

}  // namespace
}  // namespace svgscene
