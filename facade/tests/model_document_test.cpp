// Document settings, artboards with their artwork, one artboard as SVG, align and review
// comments through the model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "facade/deliverable_passes.h"
#include "facade/model.h"
#include "facade/scene_passes.h"
#include "model_test_util.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using test::by_id;

const std::string kNs = std::string(" xmlns:fnwa=\"") + svgscene::kFenwaNamespace + "\"";

// Two 100 x 100 artboards side by side, one layer with a rect on each.
std::string two_boards(const std::string& extra_art = "", const std::string& current = "0") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + kNs +
         " width=\"300\" height=\"100\" viewBox=\"0 0 300 100\"><metadata><fnwa:artboards "
         "current=\"" +
         current +
         "\"><fnwa:artboard id=\"ab1\" name=\"A\" x=\"0\" y=\"0\" width=\"100\" height=\"100\"/>"
         "<fnwa:artboard id=\"ab2\" name=\"B\" x=\"200\" y=\"0\" width=\"100\" height=\"100\"/>"
         "</fnwa:artboards></metadata><g id=\"L\"><title>L</title>"
         "<rect id=\"r1\" data-fnwa-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>"
         "<rect id=\"r2\" data-fnwa-nid=\"2\" x=\"210\" y=\"10\" width=\"20\" height=\"20\"/>" +
         extra_art + "</g></svg>";
}

std::string attr(FNWASkiaModel& m, const std::string& id, const std::string& name) {
  const svgscene::Node* n = by_id(m, id);
  return n ? n->attr(name) : std::string("<missing>");
}

// --- Document settings

TEST(ModelSettings, ResolutionRefusesSizesThatAreNotPositiveAndFinite) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(test::svg("<rect/>", " width=\"10\" height=\"10\"")));
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, double> bad[] = {{nan, 10}, {10, nan}, {inf, 10}, {10, -inf},
                                           {0, 10},   {10, 0},   {-5, 10},  {10, 10}};
  for (auto [w, h] : bad) {
    EXPECT_FALSE(m.masterSetResolution(w, h)) << w << " x " << h;
  }
  EXPECT_FALSE(m.canUndo());
  EXPECT_TRUE(m.masterSetResolution(800, 600));
  EXPECT_EQ(m.undoLabel(), "Change Image Dimensions");
  const svgscene::Node* svg = svgscene::document_root_element(m.master()->root());
  EXPECT_EQ(svg->attr("viewBox"), "0 0 800 600");
  EXPECT_EQ(svg->attr("width"), "800");
}

TEST(ModelSettings, ColourModeSettingsRulerAndReview) {
  FNWASkiaModel m;
  EXPECT_EQ(m.masterDocumentReview(),
            (nlohmann::json{{"id", ""}, {"revision", ""}, {"permission", ""}, {"url", ""}}));
  ASSERT_TRUE(m.loadMasterSVG(test::svg("<rect/>")));
  EXPECT_TRUE(m.masterSetColorMode("CMYK"));
  EXPECT_EQ(svgscene::document_root_element(m.master()->root())->attr("data-fnwa-color-mode"),
            "rgb");
  EXPECT_FALSE(m.canUndo());

  EXPECT_FALSE(m.masterSetDocumentSettings(nlohmann::json::object(), std::nullopt));
  EXPECT_TRUE(m.masterSetDocumentSettings({{"b", "2"}, {"a", "1"}}, std::nullopt));
  EXPECT_EQ(m.undoLabel(), "Document Setup");
  EXPECT_EQ(m.masterDocumentSetting("a"), "1");
  EXPECT_FALSE(m.masterSetDocumentSettings({{"b", "2"}, {"a", "1"}}, std::nullopt));

  EXPECT_FALSE(m.masterSetRulerOrigin(std::nan(""), 1));
  EXPECT_TRUE(m.masterSetRulerOrigin(10, -2.5));
  EXPECT_EQ(m.masterRulerOrigin(), (std::pair<double, double>{10, -2.5}));
  EXPECT_FALSE(m.masterSetRulerOrigin(10, -2.5));

  EXPECT_TRUE(m.masterSetDocumentReview({{"id", "R1"}, {"url", "u"}}));
  EXPECT_EQ(m.undoLabel(), "Share for Review");
  EXPECT_EQ(m.masterDocumentReview()["id"], "R1");
}

// --- Preview transactions

TEST(ModelPreview, ArtboardAlignAndResolutionCommandsCloseAnOpenPreviewFirst) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(two_boards()));
  const std::uint64_t r1 = by_id(m, "r1")->nid;
  auto open_preview = [&] {
    svgscene::Transaction* p = m.openPreview("Preview");
    p->set_attr(r1, "opacity", "0.5");
  };
  open_preview();
  EXPECT_TRUE(m.masterSetCurrentArtboard(1));
  EXPECT_EQ(m.preview(), nullptr);
  EXPECT_EQ(attr(m, "r1", "opacity"), "");
  EXPECT_EQ(m.undoLabel(), "Artboard");

  open_preview();
  EXPECT_TRUE(m.masterAlign({"1", "2"}, "l", "selected"));
  EXPECT_EQ(m.preview(), nullptr);
  EXPECT_EQ(attr(m, "r1", "opacity"), "");

  open_preview();
  EXPECT_TRUE(m.masterSetResolution(640, 480));
  EXPECT_EQ(m.preview(), nullptr);
  EXPECT_EQ(attr(m, "r1", "opacity"), "");
}

// --- Artboards and their artwork

TEST(ModelArtboards, ListAndArgumentChecks) {
  FNWASkiaModel m;
  EXPECT_TRUE(m.masterArtboards().empty());
  ASSERT_TRUE(m.loadMasterSVG(test::svg("<rect/>")));
  EXPECT_TRUE(m.masterArtboards().empty());
  ASSERT_TRUE(m.loadMasterSVG(two_boards()));
  const nlohmann::json boards = m.masterArtboards();
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[1]["id"], "ab2");
  EXPECT_EQ(boards[1]["x"], 200.0);
  EXPECT_EQ(boards[0]["asset"], "");
  EXPECT_FALSE(m.masterDeleteArtboard(-1));
  EXPECT_FALSE(m.masterMoveArtboards({}, 5, 5));
  EXPECT_FALSE(m.masterMoveArtboards({0, -1}, 5, 5));
  EXPECT_FALSE(m.masterRearrangeArtboardsLayout(4, false, 1, 0, true));
  EXPECT_FALSE(m.masterRearrangeArtboardsLayout(-1, false, 1, 0, true));
  EXPECT_FALSE(m.masterRenameArtboard(0, std::nullopt));
  EXPECT_FALSE(m.canUndo());
}

TEST(ModelArtboards, OptionsLabelsAndRearrangeClamps) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(two_boards()));
  EXPECT_TRUE(m.masterApplyArtboardOptions(0, std::nullopt, 0, 0, 100, 120, std::nullopt));
  EXPECT_EQ(m.undoLabel(), "Artboard Options");
  EXPECT_EQ(m.masterArtboards()[0]["name"], "A");
  // A count of 0 arranges one per row; a negative spacing counts as 0; artwork stays.
  EXPECT_TRUE(m.masterRearrangeArtboardsLayout(0, false, 0, -10, false));
  EXPECT_EQ(m.undoLabel(), "Rearrange Artboards");
  const nlohmann::json boards = m.masterArtboards();
  EXPECT_EQ(boards[1]["x"], boards[0]["x"]);
  EXPECT_EQ(attr(m, "r2", "transform"), "");
  EXPECT_FALSE(m.masterDeleteArtboard(5));
  EXPECT_TRUE(m.masterDeleteArtboard(1));
  EXPECT_EQ(attr(m, "r2", "x"), "210");
}

TEST(ModelArtboards, MovingABoardCarriesItsArtworkOnly) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(two_boards()));
  ASSERT_TRUE(m.masterMoveArtboards({0}, 0, 300));
  EXPECT_EQ(m.undoLabel(), "Move Artboards");
  // The move is baked into the geometry of the board's artwork.
  EXPECT_EQ(attr(m, "r1", "y"), "310");
  EXPECT_EQ(attr(m, "r1", "transform"), "");
  EXPECT_EQ(attr(m, "r2", "y"), "10");
  m.undo();
  EXPECT_EQ(attr(m, "r1", "y"), "10");
}

TEST(ModelArtboards, DuplicatingABoardCopiesItsArtworkAfterTheOriginal) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(
      two_boards("<clipPath id=\"cp\"><rect width=\"5\" height=\"5\"/></clipPath>"
                 "<rect id=\"r3\" data-fnwa-nid=\"3\" x=\"40\" y=\"40\" width=\"10\" height=\"10\" "
                 "clip-path=\"url(#cp)\"/>")));
  ASSERT_TRUE(m.masterDuplicateArtboards({0, 0}, 0, 200));
  const svgscene::Node* layer = by_id(m, "L");
  std::vector<std::string> ids;
  for (const svgscene::Node& c : layer->children) {
    if (c.is_element() && c.tag != "title") ids.push_back(c.attr("id"));
  }
  // Only the first of the two copies of board 0 takes the artwork.
  ASSERT_EQ(ids.size(), 7u) << svgscene::serialize(m.master()->root());
  EXPECT_EQ(ids[0], "r1");
  EXPECT_NE(ids[1], "r1");
  const svgscene::Node* copy = by_id(m, ids[1]);
  EXPECT_TRUE(copy->attr("data-fnwa-nid").empty());
  EXPECT_EQ(copy->attr("y"), "210");  // baked 200 down
  // The copy of r3 points at its own clone of the clip path.
  const svgscene::Node* copy3 = by_id(m, ids[5]);  // r1, copy, r2, cp, r3, copy, clone
  ASSERT_NE(copy3, nullptr);
  EXPECT_EQ(by_id(m, "r3")->attr("clip-path"), "url(#cp)");
  const std::string clip = copy3->attr("clip-path");
  EXPECT_NE(clip, "url(#cp)");
  EXPECT_NE(by_id(m, clip.substr(5, clip.size() - 6)), nullptr);
}

// --- One artboard as SVG

TEST(ModelArtboardSVG, DeliverableCropsMovesAndStrips) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(two_boards("<text id=\"t\" x=\"500\" y=\"500\">far</text>")));
  EXPECT_FALSE(m.masterArtboardDeliverableSVG(-1, false));
  EXPECT_FALSE(m.masterArtboardDeliverableSVG(2, false));
  const std::optional<std::string> out = m.masterArtboardDeliverableSVG(1, false);
  ASSERT_TRUE(out);
  svgscene::Document d = svgscene::parse(*out);
  const svgscene::Node* svg = svgscene::document_root_element(d.root);
  EXPECT_EQ(svg->attr("viewBox"), "0 0 100 100");
  EXPECT_EQ(svg->attr("width"), "100");
  EXPECT_EQ(test::by_id(d, "r1"), nullptr);
  ASSERT_NE(test::by_id(d, "r2"), nullptr);
  EXPECT_NE(test::by_id(d, "t"), nullptr);  // text cannot be measured here: it stays
  EXPECT_EQ(out->find("data-fnwa-"), std::string::npos);
  EXPECT_EQ(out->find("fnwa:"), std::string::npos);
  EXPECT_EQ(out->find("<title>"), std::string::npos);
  EXPECT_NE(out->find("translate(-200,0)"), std::string::npos);

  const std::optional<std::string> whole = m.masterArtboardExportSVG(1);
  ASSERT_TRUE(whole);
  EXPECT_NE(whole->find("id=\"r1\""), std::string::npos);
  EXPECT_NE(whole->find("viewBox=\"200 0 100 100\""), std::string::npos);
  EXPECT_EQ(whole->find("data-fnwa-nid"), std::string::npos);
}

TEST(ModelArtboardSVG, DefinitionsReachedThroughOtherDroppedElementsSurvive) {
  // The kept rect paints with g2, which lives in a group off the board and takes its stops
  // from g1 in another group off the board: both groups must come back.
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(two_boards(
      "<rect id=\"paint\" x=\"220\" y=\"50\" width=\"10\" height=\"10\" fill=\"url(#g2)\"/>"
      "<g id=\"far2\"><linearGradient id=\"g2\" href=\"#g1\"/>"
      "<rect x=\"600\" y=\"600\" width=\"1\" height=\"1\"/></g>"
      "<g id=\"far1\"><linearGradient id=\"g1\"><stop offset=\"0\" stop-color=\"red\"/>"
      "</linearGradient><rect x=\"700\" y=\"700\" width=\"1\" height=\"1\"/></g>"
      "<g id=\"far0\"><rect x=\"800\" y=\"800\" width=\"1\" height=\"1\"/></g>")));
  const std::optional<std::string> out = m.masterArtboardDeliverableSVG(1, true);
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("id=\"g2\""), std::string::npos);
  EXPECT_NE(out->find("id=\"g1\""), std::string::npos) << *out;
  EXPECT_EQ(out->find("id=\"far0\""), std::string::npos);
}

TEST(ModelArtboardSVG, DeepNestingIsMeasuredAndWrittenWithoutOverflow) {
  std::string deep = "<g id=\"top\">";
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  deep += "<rect x=\"220\" y=\"10\" width=\"5\" height=\"5\"/>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  deep += "</g>";
  // Straight into a scene: the model's load would spend its time giving ids to the groups.
  svgscene::Scene scene(svgscene::parse(two_boards(deep)));
  const svgscene::Node* top = svgscene::find_element_by_id(scene.root(), "top");
  EXPECT_EQ(fnwa_page_box(scene.root(), *top).x0, 220);
  const std::optional<std::string> out = fnwa_artboard_deliverable_svg(scene.doc, 1, {});
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("id=\"top\""), std::string::npos);
}

// --- Align and geometry

TEST(ModelAlign, CodesReferencesAndBoxes) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(two_boards(
      "<rect id=\"r3\" data-fnwa-nid=\"3\" x=\"230\" y=\"60\" width=\"10\" height=\"10\" "
      "stroke=\"#000\" stroke-width=\"4\"/>")));
  EXPECT_FALSE(m.masterAlign({"2", "3"}, "x", "selected"));
  EXPECT_FALSE(m.masterAlign({"99"}, "l", "selected"));
  EXPECT_TRUE(m.masterAlign({"2", "3"}, "l", "artboard"));
  EXPECT_EQ(m.undoLabel(), "Align to Artboard");
  EXPECT_EQ(attr(m, "r2", "x"), "200");  // baked 10 to the left
  EXPECT_TRUE(m.masterAlign({"2", "3"}, "t", "Page"));
  EXPECT_EQ(m.undoLabel(), "Align");

  const nlohmann::json halo = nlohmann::json::parse(*m.masterSelectionInkHalo({"3"}));
  EXPECT_EQ(halo, (nlohmann::json{{"l", 2.0}, {"t", 2.0}, {"r", 2.0}, {"b", 2.0}}));
  const nlohmann::json box = nlohmann::json::parse(*m.masterSelectionPageBox({"1"}));
  EXPECT_EQ(box, (nlohmann::json{{"x", 10.0}, {"y", 10.0}, {"w", 20.0}, {"h", 20.0}}));
  EXPECT_FALSE(m.masterSelectionPageBox({"nope"}));
  const nlohmann::json all = nlohmann::json::parse(*m.masterLayerBBoxesJSON());
  EXPECT_EQ(all["r1"], (nlohmann::json{10.0, 10.0, 20.0, 20.0}));
}

TEST(ModelAlign, PageToSelectionMovesVisibleArtworkAndResizes) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(
      test::svg("<g id=\"L\"><title>L</title><rect id=\"a\" data-fnwa-nid=\"1\" x=\"10\" y=\"20\" "
                "width=\"100.5\" height=\"50.2\"/></g><g id=\"H\" display=\"none\"><title>H</title>"
                "<rect id=\"h\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/></g>",
                " width=\"500\" height=\"500\"")));
  EXPECT_EQ(m.masterPageToSelection({"1"}), "101,50");
  EXPECT_EQ(attr(m, "a", "x"), "0");  // baked to the new origin
  EXPECT_EQ(attr(m, "a", "y"), "0");
  EXPECT_EQ(attr(m, "h", "x"), "0");  // hidden layers stay
  EXPECT_EQ(m.undoLabel(), "Set Page to Selection");
  EXPECT_FALSE(m.masterPageToSelection({"1"}));
}

// --- Review comments

TEST(ModelComments, EditsAndTheirLabels) {
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(two_boards()));
  EXPECT_EQ(m.masterCommentArtboardAtX(250, 50), "ab2");
  EXPECT_EQ(m.masterCommentArtboardAtX(1000, 50), "ab1");  // the current board
  EXPECT_FALSE(m.masterAddCommentOnArtboard("ab1", std::nan(""), 0, "a", "t", "b"));
  EXPECT_EQ(m.masterAddCommentOnArtboard("ab1", 10.005, -0.001, "a", "t", "hello"), "c1");
  EXPECT_EQ(m.undoLabel(), "Add Comment");
  EXPECT_EQ(m.masterReplyToComment("c1", "b", "t2", "re"), "c1-r1");
  const nlohmann::json list = m.masterComments();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["x"], 10.01);
  EXPECT_EQ(list[0]["y"], 0.0);
  EXPECT_EQ(list[0]["replies"][0]["body"], "re");
  EXPECT_EQ(list[0].size(), 12u);
  EXPECT_FALSE(m.masterSetCommentResolved("c1", false));
  EXPECT_TRUE(m.masterSetCommentResolved("c1", true));
  EXPECT_EQ(m.undoLabel(), "Resolve Comment");
  EXPECT_FALSE(m.masterDeleteReply(-1, "c1"));
  EXPECT_FALSE(m.masterDeleteReply(1, "c1"));
  EXPECT_TRUE(m.masterDeleteReply(0, "c1"));
}

TEST(ModelComments, UndoAndRedoAcrossASyncTakeTheirOwnNodes) {
  // c1 has no body: the sync's body goes in as its first child, before the reply that the
  // user's last step added.
  FNWASkiaModel m;
  ASSERT_TRUE(m.loadMasterSVG(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"" + kNs +
      "><metadata><fnwa:document><fnwa:comment id=\"c1\" x=\"1\" y=\"1\" author=\"a\" "
      "created=\"t\" resolved=\"false\"></fnwa:comment></fnwa:document></metadata>"
      "<g><title>L</title></g></svg>"));
  ASSERT_EQ(m.masterReplyToComment("c1", "b", "t", "mine"), "c1-r1");
  const nlohmann::json ops = nlohmann::json::parse(
      R"([{"kind":"update","commentId":"c1","body":"synced"},
          {"kind":"addComment","attrs":[["remote","R9"],["x","3.456"]],"body":"web"},
          {"kind":"addComment","attrs":[["remote","R9"]]}])");
  EXPECT_EQ(m.masterSyncComments(ops), 2);
  EXPECT_EQ(m.undoLabel(), "Reply to Comment");
  m.undo();
  nlohmann::json list = m.masterComments();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["body"], "synced");
  EXPECT_TRUE(list[0]["replies"].empty());
  EXPECT_EQ(list[1]["x"], 3.46);
  m.redo();
  list = m.masterComments();
  EXPECT_EQ(list[0]["body"], "synced");
  ASSERT_EQ(list[0]["replies"].size(), 1u);
  EXPECT_EQ(list[0]["replies"][0]["body"], "mine");
  EXPECT_EQ(m.masterSyncComments(nlohmann::json::array()), 0);
}

}  // namespace
}  // namespace fenwa
