#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::commit_attr;
using test::svg;

class ModelUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(svg("<g><title>L</title><rect id='r' width='1'/></g>")));
    r = by_id(model, "r")->nid;
  }
  std::string width() { return by_id(model, "r")->attr("width"); }
  FNWASkiaModel model;
  std::uint64_t r = 0;
};

TEST_F(ModelUndo, UndoClosesAnOpenPreviewFirst) {
  commit_attr(model, r, "width", "2");
  svgscene::Transaction* preview = model.openPreview("Preview");
  ASSERT_TRUE(preview);
  preview->set_attr(r, "height", "9");
  preview->set_attr(r, "width", "5");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(width(), "1");
  EXPECT_FALSE(by_id(model, "r")->find("height"));
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_FALSE(model.master()->in_transaction());
  EXPECT_TRUE(model.redo());
  EXPECT_EQ(width(), "2");
}

TEST_F(ModelUndo, NothingToUndoLeavesThePreviewOpen) {
  svgscene::Transaction* preview = model.openPreview("Preview");
  preview->set_attr(r, "width", "5");
  EXPECT_FALSE(model.undo());
  EXPECT_FALSE(model.redo());
  ASSERT_EQ(model.preview(), preview);
  EXPECT_EQ(width(), "5");
  model.closePreview();
  EXPECT_EQ(width(), "1");
  EXPECT_FALSE(model.canUndo());
}

TEST_F(ModelUndo, LabelsAsTheMenuShowsThem) {
  EXPECT_EQ(model.undoLabel(), "");
  EXPECT_EQ(model.redoLabel(), "");
  struct Case {
    const char* label;
    const char* shown;
  } cases[] = {{"  move\n", "Move"}, {"", "Change"},   {" \t ", "Change"},
               {"Align", "Align"},   {"élan", "élan"}, {"x", "X"}};
  int i = 0;
  for (const Case& c : cases) {
    commit_attr(model, r, "width", std::to_string(10 + i++), c.label);
    EXPECT_EQ(model.undoLabel(), c.shown) << c.label;
  }
  model.undo();
  EXPECT_EQ(model.redoLabel(), "X");
}

TEST_F(ModelUndo, MergeAndRelabelSinceACursor) {
  for (int i = 0; i < 5; ++i) commit_attr(model, r, "width", std::to_string(i + 2));
  const std::int64_t cursor = model.undoCursor();
  ASSERT_EQ(cursor, 5);
  for (int i = 0; i < 3; ++i) commit_attr(model, r, "height", std::to_string(i + 2));
  EXPECT_EQ(model.masterRelabelStepsSinceCursor(cursor, "Nudge"), 3);
  EXPECT_EQ(model.undoLabel(), "Nudge");
  EXPECT_EQ(model.masterMergeStepsSinceCursor(cursor, "Drag"), 2);
  EXPECT_EQ(model.undoCursor(), 6);
  EXPECT_EQ(model.undoLabel(), "Drag");
  ASSERT_TRUE(model.undo());
  EXPECT_FALSE(by_id(model, "r")->find("height"));

  // A redo branch, a negative cursor or an empty label refuse.
  commit_attr(model, r, "height", "1");
  commit_attr(model, r, "height", "2");
  model.undo();
  EXPECT_EQ(model.masterMergeStepsSinceCursor(5, "Drag"), 0);
  EXPECT_EQ(model.undoCursor(), 6);
  model.redo();
  EXPECT_EQ(model.masterMergeStepsSinceCursor(-1, "Drag"), 0);
  EXPECT_EQ(model.masterMergeStepsSinceCursor(5, ""), 0);
  EXPECT_EQ(model.masterRelabelStepsSinceCursor(-1, "A"), 0);
  EXPECT_EQ(model.masterRelabelStepsSinceCursor(0, ""), 0);
  EXPECT_EQ(model.masterRelabelStepsSinceCursor(99, "A"), 0);
}

TEST_F(ModelUndo, DirtyFollowsTheCleanMark) {
  EXPECT_FALSE(model.isDirty());
  model.markClean();
  commit_attr(model, r, "width", "2");
  EXPECT_TRUE(model.isDirty());
  model.undo();
  EXPECT_FALSE(model.isDirty());

  model.markClean();
  commit_attr(model, r, "width", "3");
  model.undo();
  model.markClean();
  model.undo();  // nothing left: still clean
  EXPECT_FALSE(model.isDirty());

  // The clean state on a discarded redo branch is out of reach.
  commit_attr(model, r, "width", "4");
  model.markClean();
  model.undo();
  commit_attr(model, r, "width", "5");
  EXPECT_TRUE(model.isDirty());
  model.undo();
  EXPECT_TRUE(model.isDirty());

  model.master()->selection = {r};
  model.resetUndo();
  EXPECT_FALSE(model.isDirty());
  EXPECT_FALSE(model.canUndo());
  EXPECT_FALSE(model.canRedo());
  EXPECT_TRUE(model.master()->selection.empty());
}

TEST(ModelUndoWithoutMaster, AnswersNothing) {
  FNWASkiaModel model;
  EXPECT_FALSE(model.undo());
  EXPECT_FALSE(model.redo());
  EXPECT_FALSE(model.canUndo());
  EXPECT_FALSE(model.isDirty());
  EXPECT_EQ(model.undoLabel(), "");
  EXPECT_EQ(model.undoCursor(), 0);
  EXPECT_EQ(model.masterMergeStepsSinceCursor(0, "A"), 0);
  EXPECT_EQ(model.openPreview("P"), nullptr);
  model.markClean();
  model.resetUndo();
}

// A preview open on a master that is discarded or replaced goes with it.
TEST_F(ModelUndo, PreviewNeverOutlivesItsScene) {
  model.openPreview("Preview")->set_attr(r, "width", "7");
  model.discardMaster();
  EXPECT_FALSE(model.hasMaster());
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_FALSE(model.undo());

  ASSERT_TRUE(model.loadMasterSVG(svg("<rect id='r' width='1'/>")));
  r = by_id(model, "r")->nid;
  model.openPreview("Preview")->set_attr(r, "width", "7");
  ASSERT_TRUE(model.loadMasterSVG(svg("<rect id='r' width='3'/>")));
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ(width(), "3");
  commit_attr(model, by_id(model, "r")->nid, "width", "4");
  EXPECT_TRUE(model.undo());
  EXPECT_EQ(width(), "3");
  // The model goes while a preview is open.
  auto other = std::make_unique<FNWASkiaModel>();
  ASSERT_TRUE(other->loadMasterSVG(svg("<rect id='q'/>")));
  other->openPreview("Preview")->set_attr(by_id(*other, "q")->nid, "x", "1");
  other.reset();
}

TEST(ModelSettings, DefaultsAndAcceptedValues) {
  FNWASkiaModel model;
  EXPECT_FALSE(model.hasMaster());
  EXPECT_EQ(model.currentTextFontFamily(), "Helvetica");
  EXPECT_EQ(model.currentShapeStrokeWidth(), std::nullopt);
  EXPECT_EQ(model.currentShapeSides(), std::nullopt);
  EXPECT_EQ(model.currentShapeStarPoints(), std::nullopt);
  EXPECT_EQ(model.currentTextFontSize(), std::nullopt);
  EXPECT_EQ(model.currentShapeFill(), "#fff");
  EXPECT_EQ(model.currentTextFill(), "#000000");

  model.setCurrentShapePaintFill("  #f00\n", std::nullopt);
  EXPECT_EQ(model.currentShapeFill(), "#f00");
  EXPECT_EQ(model.currentShapeStroke(), "#000");
  model.setCurrentShapePaintFill("   ", "\fnone\v");
  EXPECT_EQ(model.currentShapeFill(), "#f00");
  EXPECT_EQ(model.currentShapeStroke(), "\fnone\v");
  model.setCurrentTextPaintFill("url(#g)", "\t");
  EXPECT_EQ(model.currentTextFill(), "url(#g)");
  EXPECT_EQ(model.currentTextStroke(), "#000");

  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {-1.0, std::nan(""), inf, -inf}) model.setCurrentShapeStrokeWidth(bad);
  EXPECT_EQ(model.currentShapeStrokeWidth(), std::nullopt);
  model.setCurrentShapeStrokeWidth(0);
  EXPECT_EQ(model.currentShapeStrokeWidth(), 0.0);
  model.setCurrentTextFontSize(0);
  model.setCurrentTextFontSize(-0.0);
  EXPECT_EQ(model.currentTextFontSize(), std::nullopt);
  model.setCurrentTextFontSize(5e-324);
  EXPECT_EQ(model.currentTextFontSize(), 5e-324);

  for (std::int64_t n : {2, 101, -3}) {
    model.setCurrentShapeSides(n);
    model.setCurrentShapeStarPoints(n);
  }
  EXPECT_EQ(model.currentShapeSides(), std::nullopt);
  model.setCurrentShapeSides(3);
  model.setCurrentShapeStarPoints(100);
  EXPECT_EQ(model.currentShapeSides(), 3);
  EXPECT_EQ(model.currentShapeStarPoints(), 100);

  model.setCurrentTextFontFamily(" Times ");
  EXPECT_EQ(model.currentTextFontFamily(), " Times ");
  model.setCurrentTextFontFamily("");
  model.setCurrentTextFontFamily(std::nullopt);
  EXPECT_EQ(model.currentTextFontFamily(), " Times ");
}

TEST(ModelSettings, EachModelHasItsOwnRevisionRange) {
  FNWASkiaModel a, b;
  EXPECT_EQ(a.linkRev() % (std::uint64_t{1} << 32), 0u);
  EXPECT_GE(a.linkRev(), std::uint64_t{1} << 32);
  EXPECT_EQ(a.symRev(), a.linkRev());
  EXPECT_EQ(b.linkRev() - a.linkRev(), std::uint64_t{1} << 32);
}

}  // namespace
}  // namespace fenwa
