#include <gtest/gtest.h>

#include <limits>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

constexpr const char* kStart =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:se=\"http://svg-edit.googlecode.com\">";

class Clipboard : public ::testing::Test {
 protected:
  void load(const std::string& body) { ASSERT_TRUE(model.loadMasterSVG(svg(body))); }
  std::string attr(const std::string& id, const std::string& name) {
    const svgscene::Node* n = by_id(model, id);
    return n ? n->attr(name) : "<gone>";
  }
  std::string saved() {
    model.masterSeedUnmarkedNids();
    return model.serializeMaster().value_or("");
  }
  const svgscene::Node* by_mark(const std::string& mark) {
    return svgscene::find_by_nid_indexed(model.master()->root(), mark);
  }
  FNWASkiaModel model;
};

TEST_F(Clipboard, CopyWritesTheFragmentWithDefinitionsAndPartners) {
  load(
      "<defs><linearGradient id='base'/><linearGradient id='g' href='#base'/></defs>"
      "<rect id='r' data-fnwa-nid='1' width='5' height='5'/>"
      "<rect id='f' data-fnwa-nid='2' fill='url(#g)' width='5' height='5' "
      "data-fnwa-area-text='#t'/>"
      "<text id='t' data-fnwa-nid='3' data-fnwa-area-shape='#f'>Hi</text>");
  EXPECT_EQ(model.masterCopySelectionSVG({"1"}),
            std::string(kStart) + "<rect id='r' width='5' height='5'/></svg>");
  const std::string frag = model.masterCopySelectionSVG({"3"}).value_or("");
  const std::size_t defs = frag.find("<defs>");
  const std::size_t base = frag.find("id=\"base\"") != std::string::npos ? frag.find("id=\"base\"")
                                                                         : frag.find("id='base'");
  const std::size_t shape = frag.find("<rect id='f'");
  const std::size_t text = frag.find("<text id='t'");
  ASSERT_NE(defs, std::string::npos) << frag;
  EXPECT_NE(base, std::string::npos) << frag;
  ASSERT_NE(shape, std::string::npos) << frag;
  EXPECT_LT(defs, shape);
  EXPECT_LT(shape, text);
  // The partners travel in the body, never a second time among the definitions.
  EXPECT_EQ(frag.find("<text", text + 1), std::string::npos) << frag;
  EXPECT_EQ(frag.find("<rect id='f'", shape + 1), std::string::npos) << frag;
  EXPECT_EQ(frag.find("data-fnwa-nid"), std::string::npos);
  EXPECT_NE(frag.find("data-fnwa-area-shape='#f'"), std::string::npos);
  EXPECT_FALSE(model.masterCopySelectionSVG({}));
  EXPECT_FALSE(model.masterCopySelectionSVG({"nope"}));
  EXPECT_FALSE(model.masterCutSelectionSVG({"nope"}));
  EXPECT_FALSE(model.canUndo());
}

TEST_F(Clipboard, CutRemovesPartnersInOneStepAndEndsAPreview) {
  load(
      "<rect id='f' data-fnwa-nid='2' width='5' height='5' data-fnwa-area-text='#t'/>"
      "<text id='t' data-fnwa-nid='3' data-fnwa-area-shape='#f'>Hi</text>");
  const std::string before = saved();
  svgscene::Transaction* preview = model.openPreview("move-preview");
  preview->set_attr(by_id(model, "f")->nid, "transform", std::string("matrix(1,0,0,1,5,5)"));
  ASSERT_TRUE(model.masterCutSelectionSVG({"3"}));
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ(by_id(model, "f"), nullptr);
  EXPECT_EQ(by_id(model, "t"), nullptr);
  EXPECT_TRUE(model.master()->selection.empty());
  EXPECT_EQ(model.undoLabel(), "Cut Elements");
  model.undo();
  EXPECT_EQ(saved(), before);
}

TEST_F(Clipboard, APastedFragmentArrivesOnTopWithFreshIdsAndUndoesByteForByte) {
  load("<rect id='r' data-fnwa-nid='1' x='2' width='5' height='5'/>");
  const std::string frag = model.masterCopySelectionSVG({"1"}).value_or("");
  const std::string before = saved();
  const std::vector<std::string> pasted = model.masterPasteSVG(
      frag, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_EQ(pasted.size(), 1u);
  const svgscene::Node* copy = by_mark(pasted[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->attr("id"), "r");
  EXPECT_EQ(copy->attr("x"), "2");
  EXPECT_EQ(model.master()->selection, (std::vector<std::uint64_t>{copy->nid}));
  EXPECT_EQ(model.undoLabel(), "Paste elements");
  model.undo();
  EXPECT_EQ(saved(), before);
}

TEST_F(Clipboard, ViewBoxesMapIntoTheDocument) {
  struct Case {
    const char* file;
    const char* want;  // the transform of the one pasted element
  };
  const Case cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' width='200' height='200'>"
       "<rect width='1' height='1'/><circle r='1'/></svg>",
       "scale(2,2)"},
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='10,20,100,100'><rect/><rect/></svg>",
       "translate(-10,-20)"},
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' width='100.01' "
       "height='100'><rect/><rect/></svg>",
       ""},
  };
  for (const Case& c : cases) {
    load("<rect id='r' data-fnwa-nid='1'/>");
    const std::vector<std::string> pasted = model.masterPasteSVG(
        c.file, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Place");
    ASSERT_EQ(pasted.size(), 1u) << c.file;
    const svgscene::Node* g = by_mark(pasted[0]);
    EXPECT_EQ(g->tag, "g");
    EXPECT_EQ(g->attr("transform"), c.want) << c.file;
    EXPECT_EQ(g->children.size(), 2u);
  }
  load("<rect id='r' data-fnwa-nid='1'/>");
  const std::vector<std::string> groups = model.masterPasteSVG(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:i='urn:x' viewBox='0 0 10 10' width='20' "
      "height='20'><defs/><g i:label='Layer 1'><rect/></g><g id='two'/></svg>",
      std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(by_mark(groups[0])->attr("data-name"), "Layer 1");
  EXPECT_EQ(by_mark(groups[0])->attr("transform"), "scale(2,2)");
}

TEST_F(Clipboard, PlacementByAnchorCentreAndOffsets) {
  load(
      "<g id='L'><title>L</title><rect id='a' data-fnwa-nid='1'/><rect id='b' "
      "data-fnwa-nid='2'/></g>");
  const std::string frag = std::string(kStart) +
                           "<rect id='n' x='0' y='0' width='10' "
                           "height='10'/></svg>";
  const std::vector<std::string> back =
      model.masterPasteSVG(frag, std::nullopt, "back", "2", svgscene::Point{500, 500}, "P");
  ASSERT_EQ(back.size(), 1u);
  const svgscene::Node* layer = by_id(model, "L");
  EXPECT_EQ(layer->children[2].attr("data-fnwa-nid"), back[0]);  // behind b, not centred
  EXPECT_EQ(by_mark(back[0])->attr("x"), "0");

  const std::vector<std::string> centred =
      model.masterPasteSVG(frag, "L", "top", std::nullopt, svgscene::Point{100, 50}, "P");
  ASSERT_EQ(centred.size(), 1u);
  EXPECT_EQ(by_mark(centred[0])->attr("x"), "95");
  EXPECT_EQ(by_mark(centred[0])->attr("y"), "45");

  const std::vector<std::string> three =
      model.masterPasteSVG(frag, "L", std::nullopt, std::nullopt, std::nullopt,
                           std::vector<svgscene::Point>{{0, 0}, {10, 0}, {20, 0}}, "P");
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(by_mark(three[0])->attr("x"), "0");
  EXPECT_EQ(by_mark(three[1])->attr("x"), "10");
  EXPECT_EQ(by_mark(three[2])->attr("x"), "20");
  EXPECT_EQ(model.master()->selection.size(), 3u);
}

TEST_F(Clipboard, NonFinitePlacementAndEmptyTextsPasteNothing) {
  load("<rect id='r' data-fnwa-nid='1'/>");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string frag = std::string(kStart) + "<rect id='n' width='10' height='10'/></svg>";
  EXPECT_TRUE(model
                  .masterPasteSVG(frag, std::nullopt, std::nullopt, std::nullopt,
                                  svgscene::Point{nan, 0}, std::nullopt)
                  .empty());
  EXPECT_TRUE(model
                  .masterPasteSVG(frag, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  svgscene::Point{1, nan}, std::nullopt)
                  .empty());
  EXPECT_TRUE(
      model.masterPasteSVG("", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)
          .empty());
  EXPECT_TRUE(model
                  .masterPasteSVG(std::string(kStart) + "<defs/><title>x</title></svg>",
                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt)
                  .empty());
  EXPECT_FALSE(model.canUndo());
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

TEST(AiPreview, MarkupWrapsTheTopLevelInOneMappedGroup) {
  const std::string head =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
  struct Case {
    const char* in;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 50 50' width='100' height='100'>"
       "<circle r='5'/></svg>",
       head + "<g transform=\"scale(2,2)\"><circle r='5'/></g></svg>"},
      {"<svg xmlns='http://www.w3.org/2000/svg'><rect/></svg>", head + "<g><rect/></g></svg>"},
      {"<path d='M0 0L1 1'/>", head + "<g><path d='M0 0L1 1'/></g></svg>"},
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='bad'><defs/></svg>",
       head + "<g><defs/></g></svg>"},
      {"", std::nullopt},
      {"<svg xmlns='http://www.w3.org/2000/svg'>text only</svg>", std::nullopt},
      {"<<<", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FNWASkiaModel::aiPreviewMarkupFromSVG(c.in), c.want) << c.in;
  }
  // An element the reader closed itself gets its end tag, so the wrapper's stay outside it.
  EXPECT_EQ(FNWASkiaModel::aiPreviewMarkupFromSVG(
                "<svg xmlns='http://www.w3.org/2000/svg'><g id='open'><rect/>"),
            head + "<g><g id='open'><rect/></g></g></svg>");
}

}  // namespace
}  // namespace fenwa
