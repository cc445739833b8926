#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/area_partners.h"
#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class Edits : public ::testing::Test {
 protected:
  void load(const std::string& body) { ASSERT_TRUE(model.loadMasterSVG(svg(body))); }
  std::string attr(const std::string& id, const std::string& name) {
    const svgscene::Node* n = by_id(model, id);
    return n ? n->attr(name) : "<gone>";
  }
  std::uint64_t nid(const std::string& id) { return by_id(model, id)->nid; }
  // Marks stamped on what the load left unmarked, so undo can be compared byte for byte.
  std::string saved() {
    model.masterSeedUnmarkedNids();
    return model.serializeMaster().value_or("");
  }
  FNWASkiaModel model;
};

constexpr const char* kAreaPair =
    "<rect id='frame' data-fnwa-nid='1' x='0' y='0' width='50' height='50' "
    "data-fnwa-area-text='#t'/>"
    "<text id='t' data-fnwa-nid='2' x='5' y='10' data-fnwa-area-shape='#frame'>Hi</text>";

TEST_F(Edits, AreaPartnersNeedTheRightKindAndAMatchingBackLink) {
  load(std::string(kAreaPair) +
       "<g id='grp' data-fnwa-nid='3'/>"
       "<text id='t2' data-fnwa-nid='4' data-fnwa-area-shape='#grp'>a</text>"
       "<rect id='r2' data-fnwa-nid='5' data-fnwa-area-text='#t3'/>"
       "<text id='t3' data-fnwa-nid='6' data-fnwa-area-shape='#other'>b</text>");
  const svgscene::Node& root = model.master()->root();
  EXPECT_EQ(svgscene::fnwa_area_text_partner(root, *by_id(model, "t")), by_id(model, "frame"));
  EXPECT_EQ(svgscene::fnwa_area_text_partner(root, *by_id(model, "frame")), by_id(model, "t"));
  EXPECT_EQ(svgscene::fnwa_area_text_partner(root, *by_id(model, "t2")), nullptr);  // names a g
  EXPECT_EQ(svgscene::fnwa_area_text_partner(root, *by_id(model, "r2")), nullptr);  // links away

  std::vector<std::uint64_t> both{nid("t"), nid("frame")};
  svgscene::fnwa_append_area_text_partners(root, both);
  EXPECT_EQ(both, (std::vector<std::uint64_t>{nid("t"), nid("frame")}));
  std::vector<std::uint64_t> text{nid("t"), nid("grp")};
  svgscene::fnwa_append_area_text_partners(root, text);
  EXPECT_EQ(text, (std::vector<std::uint64_t>{nid("t"), nid("grp"), nid("frame")}));
  EXPECT_EQ(svgscene::fnwa_with_area_text_partners(root, {nid("grp"), nid("t")}),
            (std::vector<std::uint64_t>{nid("grp"), nid("frame"), nid("t")}));
}

TEST_F(Edits, NudgeBakesOrPrependsAPageExactTranslation) {
  load(
      "<defs><clipPath id='c'><rect width='5' height='5'/></clipPath></defs>"
      "<g transform='scale(2)'><rect id='a' data-fnwa-nid='1' x='1' y='1' width='2' height='2'/>"
      "<rect id='b' data-fnwa-nid='2' clip-path='url(#c)' width='2' height='2'/></g>"
      "<rect id='r' data-fnwa-nid='3' width='2' height='2' transform='rotate(30)' "
      "clip-path='url(#c)'/>"
      "<g transform='scale(0,1)'><rect id='s' data-fnwa-nid='4' clip-path='url(#c)'/></g>");
  ASSERT_TRUE(model.masterNudgeSelection({"1", "2", "3", "4"}, 10, 4));
  EXPECT_EQ(attr("a", "x"), "6");
  EXPECT_EQ(attr("a", "y"), "3");
  EXPECT_EQ(attr("b", "transform"), "translate(5,2)");
  EXPECT_EQ(attr("r", "transform"), "translate(10,4) rotate(30)");
  EXPECT_EQ(attr("s", "transform"), "translate(10,4)");  // singular parent: unconverted
  EXPECT_EQ(model.undoLabel(), "Move");
}

TEST_F(Edits, NudgeRefusesZeroAndNonFiniteOffsets) {
  load("<rect id='a' data-fnwa-nid='1' x='1' width='2' height='2'/>");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, double> refused[] = {{0, 0}, {nan, 0}, {0, nan}, {inf, 1}, {1, -inf}};
  for (const auto& [dx, dy] : refused) {
    EXPECT_FALSE(model.masterNudgeSelection({"1"}, dx, dy)) << dx << "," << dy;
  }
  EXPECT_FALSE(model.canUndo());
  EXPECT_EQ(attr("a", "x"), "1");
  EXPECT_FALSE(model.masterNudgeSelection({"nope"}, 1, 1));
  EXPECT_TRUE(model.masterNudgeSelection({"1"}, 0, 1));
  EXPECT_EQ(attr("a", "y"), "1");
}

TEST_F(Edits, NudgingAnAreaTextMovesItsFrameAndKeepsOnlyTheTextSelected) {
  load(kAreaPair);
  ASSERT_TRUE(model.masterNudgeSelection({"2"}, 3, 0));
  EXPECT_EQ(attr("t", "x"), "8");
  EXPECT_EQ(attr("frame", "x"), "3");
  EXPECT_EQ(model.master()->selection, (std::vector<std::uint64_t>{nid("t")}));
}

TEST_F(Edits, DeleteTakesTheAreaTextAlongAndEmptiesTheSelection) {
  load(std::string(kAreaPair) + "<rect id='x' data-fnwa-nid='9'/>");
  const std::string before = saved();
  ASSERT_TRUE(model.masterDeleteSelection({"1"}));
  EXPECT_EQ(by_id(model, "t"), nullptr);
  EXPECT_EQ(by_id(model, "frame"), nullptr);
  EXPECT_NE(by_id(model, "x"), nullptr);
  EXPECT_TRUE(model.master()->selection.empty());
  EXPECT_EQ(model.undoLabel(), "Delete Elements");
  EXPECT_FALSE(model.masterDeleteSelection({"1", "2"}));  // all gone: no step
  model.undo();
  EXPECT_EQ(saved(), before);
}

// A committing edit ends an open preview first: otherwise the previewed state would stay
// behind in the document once the edit is undone.
TEST_F(Edits, CommittingEditsEndAnOpenPreviewFirst) {
  load(
      "<rect id='a' data-fnwa-nid='1' x='1' width='2' height='2'/>"
      "<rect id='b' data-fnwa-nid='2' x='1' width='2' height='2'/>");
  const std::string before = saved();
  using Edit = std::function<bool(FNWASkiaModel&)>;
  const Edit edits[] = {
      [](FNWASkiaModel& m) { return m.masterDeleteSelection({"1"}); },
      [](FNWASkiaModel& m) { return m.masterNudgeSelection({"1"}, 1, 1); },
      [](FNWASkiaModel& m) { return !m.masterDuplicateSelection({"1"}).empty(); },
      [](FNWASkiaModel& m) { return !m.masterDuplicateInPlace({"1"}).empty(); },
  };
  for (const Edit& edit : edits) {
    svgscene::Transaction* preview = model.openPreview("preview");
    ASSERT_NE(preview, nullptr);
    preview->set_attr(nid("a"), "transform", std::string("matrix(2 0 0 2 0 0)"));
    ASSERT_TRUE(edit(model));
    EXPECT_EQ(model.preview(), nullptr);
    model.undo();
    EXPECT_EQ(saved(), before);
  }
}

TEST_F(Edits, DuplicateLeavesACopyBehindAndMovesTheSelection) {
  load(
      "<g id='L'><rect id='a' data-fnwa-nid='1' x='10' y='0' width='5' height='5'/>"
      "<rect id='z' data-fnwa-nid='2'/></g>");
  const std::string before = saved();
  EXPECT_EQ(model.masterDuplicateSelection({"1"}), (std::vector<std::string>{"1"}));
  EXPECT_EQ(attr("a", "x"), "30");
  const svgscene::Node* layer = by_id(model, "L");
  ASSERT_EQ(layer->children.size(), 3u);
  const svgscene::Node& copy = layer->children.back();
  EXPECT_EQ(copy.attr("x"), "10");
  EXPECT_NE(copy.attr("id"), "a");
  EXPECT_FALSE(copy.attr("data-fnwa-nid").empty());
  EXPECT_NE(copy.attr("data-fnwa-nid"), "1");
  EXPECT_EQ(model.master()->selection, (std::vector<std::uint64_t>{nid("a")}));
  EXPECT_EQ(model.undoLabel(), "Clone Elements");
  model.undo();
  EXPECT_EQ(saved(), before);

  // A zero offset still copies; a non-finite one does nothing.
  EXPECT_EQ(model.masterDuplicateSelectionOffsetX({"1"}, 0, 0).size(), 1u);
  EXPECT_EQ(attr("a", "x"), "10");
  EXPECT_TRUE(model.masterDuplicateSelectionOffsetX({"1"}, std::nan(""), 0).empty());
  EXPECT_TRUE(model.masterDuplicateSelection({"nope"}).empty());
}

TEST_F(Edits, DuplicateWritesTheFallbackOffsetUnconverted) {
  load(
      "<defs><clipPath id='c'><rect width='5' height='5'/></clipPath></defs>"
      "<g transform='scale(2)'><rect id='b' data-fnwa-nid='1' clip-path='url(#c)'/>"
      "<rect id='a' data-fnwa-nid='2' x='1' width='2' height='2'/></g>");
  ASSERT_EQ(model.masterDuplicateSelection({"1", "2"}).size(), 2u);
  EXPECT_EQ(attr("b", "transform"), "translate(20,20)");
  EXPECT_EQ(attr("a", "x"), "11");
}

TEST_F(Edits, DuplicatedAreaTextsLinkEachOtherAndThreadsOutsideAreDropped) {
  load(std::string(kAreaPair) +
       "<text id='u' data-fnwa-nid='7' data-fnwa-thread-next='#v'>a</text><text id='v'>b</text>");
  const std::vector<std::string> copies = model.masterDuplicateInPlace({"2", "7"});
  ASSERT_EQ(copies.size(), 2u);
  const svgscene::Node& root = model.master()->root();
  const svgscene::Node* text = svgscene::find_by_nid_indexed(root, copies[0]);
  const svgscene::Node* thread = svgscene::find_by_nid_indexed(root, copies[1]);
  ASSERT_TRUE(text && thread);
  const svgscene::Node* frame = svgscene::fnwa_area_text_partner(root, *text);
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame, by_id(model, "frame"));
  EXPECT_EQ(frame->attr("data-fnwa-area-text"), "#" + text->attr("id"));
  EXPECT_FALSE(thread->find("data-fnwa-thread-next"));
  EXPECT_EQ(attr("u", "data-fnwa-thread-next"), "#v");
  EXPECT_EQ(model.master()->selection.size(), 2u);
  EXPECT_EQ(model.undoLabel(), "Duplicate");
}

TEST_F(Edits, InPlaceCopiesFormOneBlockAboveTheTopmostSelected) {
  std::string body = "<g id='L'>";
  for (int i = 0; i < 8; ++i) {
    body +=
        "<rect id='e" + std::to_string(i) + "' data-fnwa-nid='" + std::to_string(10 + i) + "'/>";
  }
  load(body + "</g>");
  const std::vector<std::string> copies = model.masterDuplicateInPlace({"15", "12"});
  ASSERT_EQ(copies.size(), 2u);
  const svgscene::Node* layer = by_id(model, "L");
  ASSERT_EQ(layer->children.size(), 10u);
  // Copies of positions 2 and 5 land at 6 and 7, in the sources' order.
  EXPECT_EQ(layer->children[5].attr("id"), "e5");
  EXPECT_EQ(layer->children[6].attr("data-fnwa-nid"), copies[1]);
  EXPECT_EQ(layer->children[7].attr("data-fnwa-nid"), copies[0]);
  EXPECT_EQ(layer->children[8].attr("id"), "e6");
}

TEST_F(Edits, ACopiedShapeKeepsNamingTheSourceGroupsGradient) {
  load(
      "<g id='g' data-fnwa-nid='1'><linearGradient id='grad'/>"
      "<rect id='s' fill='url(#grad)'/></g>");
  const std::vector<std::string> copies = model.masterDuplicateInPlace({"1"});
  ASSERT_EQ(copies.size(), 1u);
  const svgscene::Node& copy = *svgscene::find_by_nid_indexed(model.master()->root(), copies[0]);
  ASSERT_EQ(copy.children.size(), 2u);
  EXPECT_NE(copy.children[0].attr("id"), "grad");
  EXPECT_EQ(copy.children[1].attr("fill"), "url(#grad)");
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

TEST(EditsDepth, DeepNestsAreDuplicatedMovedAndDeleted) {
  constexpr int kDepth = 100000;
  std::string body;
  body.reserve(kDepth * 8 + 200);
  body += "<g id='top' data-fnwa-nid='1'>";
  for (int i = 0; i < kDepth; ++i) body += "<g>";
  body += "<rect id='leaf' data-fnwa-area-text='#none' x='1' width='2' height='2'/>";
  for (int i = 0; i < kDepth; ++i) body += "</g>";
  body += "</g>";
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(test::svg(body)));
  EXPECT_EQ(model.masterDuplicateInPlace({"1"}).size(), 1u);
  EXPECT_TRUE(model.masterNudgeSelection({"1"}, 1, 0));
  EXPECT_TRUE(model.masterDeleteSelection({"1"}));
  EXPECT_TRUE(model.undo());
  EXPECT_NE(test::by_id(model, "top"), nullptr);
}

}  // namespace
}  // namespace fenwa
