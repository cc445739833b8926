#include <gtest/gtest.h>

#include "facade/model.h"
#include "model_fixture.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelConversions : public test::ModelFixture {};

TEST_F(ModelConversions, ConvertToPathSkipsGroupsAndUndoRestoresTheDocument) {
  load(
      "<g><title>L</title><g id='g'><circle cx='5' cy='5' r='4'/></g>"
      "<rect id='r' x='1' y='2' width='30' height='20' rx='3' ry='3' fill='red'/></g>");
  const std::string before = text();
  EXPECT_TRUE(model.masterConvertToPath({}).empty());
  EXPECT_TRUE(model.masterConvertToPath({"999999"}).empty());
  const std::vector<std::string> out = model.masterConvertToPath({mark("g"), mark("r")});
  ASSERT_EQ(out.size(), 1u);
  const svgscene::Node* r = by_id(model, "r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->tag, "path");
  EXPECT_EQ(r->attr("data-fnwa-nid"), out[0]);
  for (const char* gone : {"x", "y", "width", "height", "rx", "ry"})
    EXPECT_FALSE(r->attr(gone).size() > 0);
  EXPECT_FALSE(r->attr("d").empty());
  EXPECT_EQ(by_id(model, "g")->tag, "g");
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(model.undoLabel(), "Convert to Path");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(text(), before);
}

TEST_F(ModelConversions, ProbesAndOffsetJoins) {
  load(
      "<g><title>L</title><g id='gc'><circle cx='50' cy='50' r='20'/></g>"
      "<g id='gi'><image width='10' height='10'/></g>"
      "<path id='s' d='M0 0 L100 0' stroke='black' stroke-width='4' fill='none'/>"
      "<rect id='n' x='0' y='0' width='10' height='10' stroke='none'/>"
      "<rect id='rot' x='0' y='0' width='10' height='10' transform='rotate(30)'/></g>");
  EXPECT_TRUE(model.masterCanOffsetPath({mark("gc")}));
  EXPECT_FALSE(model.masterCanOffsetPath({mark("gi")}));
  EXPECT_FALSE(model.masterCanOffsetPath({}));
  EXPECT_TRUE(model.masterCanOutlineStroke({mark("n"), mark("s")}));
  EXPECT_FALSE(model.masterCanOutlineStroke({mark("n")}));
  EXPECT_TRUE(model.masterCanResetBoundingBox({mark("rot")}));
  EXPECT_FALSE(model.masterCanResetBoundingBox({mark("n")}));

  // A missing join and an upper-case word both mean miter: the same geometry.
  const auto offset_d = [&](std::optional<std::string_view> join) {
    const std::vector<std::string> out = model.masterOffsetPath({mark("n")}, 5, join);
    EXPECT_EQ(out.size(), 1u);
    std::string d;
    if (!out.empty()) {
      const auto nids = model.masterNodeIdsForNids(out);
      d = nids.empty() ? "" : model.master()->find(nids[0])->attr("d");
    }
    model.undo();
    return d;
  };
  const std::string miter = offset_d(std::nullopt);
  EXPECT_FALSE(miter.empty());
  EXPECT_EQ(offset_d("Round"), miter);
  EXPECT_NE(offset_d("round"), miter);
  EXPECT_TRUE(model.masterOffsetPath({mark("n")}, 0, std::nullopt).empty());

  const std::vector<std::string> outlined = model.masterOutlineStroke({mark("s")});
  ASSERT_EQ(outlined.size(), 1u);
  EXPECT_EQ(model.undoLabel(), "Outline Stroke");
}

TEST_F(ModelConversions, ResetBoundingBoxClosesAnOpenPreviewFirst) {
  load(
      "<g><title>L</title><rect id='rot' x='0' y='0' width='10' height='10' "
      "transform='rotate(30)' fill='red'/></g>");
  const std::string before = text();
  svgscene::Transaction* tx = model.openPreview("colour-preview");
  ASSERT_NE(tx, nullptr);
  tx->set_attr(model.masterNodeIdsForNids({mark("rot")})[0], "fill", "blue");
  EXPECT_EQ(model.masterResetBoundingBox({mark("rot")}).size(), 1u);
  EXPECT_EQ(model.preview(), nullptr);
  EXPECT_EQ(by_id(model, "rot")->attr("fill"), "red");
  EXPECT_FALSE(by_id(model, "rot")->attr("transform").size() > 0);
  EXPECT_EQ(steps(), 1u);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(text(), before);
}

TEST_F(ModelConversions, FlattenAgainstWhiteWhenNoBackgroundIsGiven) {
  load(
      "<g><title>L</title><rect id='a' width='10' height='10' fill='#000000' opacity='0.5'/>"
      "<rect id='o' width='10' height='10' fill='#000000'/></g>");
  EXPECT_FALSE(model.masterCanFlattenTransparency({mark("o")}));
  EXPECT_FALSE(model.masterFlattenTransparency({mark("o")}, std::nullopt));
  EXPECT_TRUE(model.masterCanFlattenTransparency({mark("a")}));
  EXPECT_TRUE(model.masterFlattenTransparency({mark("a")}, std::nullopt));
  const std::string fill = by_id(model, "a")->attr("fill");
  EXPECT_NE(fill, "#000000");
  EXPECT_EQ(model.undoLabel(), "Flatten Transparency");
}

TEST_F(ModelConversions, ExpandTurnsFillsAndStrokesIntoPaths) {
  load(
      "<g><title>L</title><rect id='r' width='10' height='10' fill='red' stroke='blue' "
      "stroke-width='2'/></g>");
  EXPECT_TRUE(model.masterExpandSelection({}, true).empty());
  const std::vector<std::string> out = model.masterExpandSelection({mark("r")}, true);
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(model.undoLabel(), "Expand");
  EXPECT_EQ(steps(), 1u);
}

}  // namespace
}  // namespace fenwa
