#include "document/compound_paths.h"

#include <gtest/gtest.h>

#include "document/bounds.h"
#include "scene/path_data.h"
#include "structure_test_util.h"

namespace svgscene {
namespace {

using testing::child_ids;
using testing::undo_steps;

const std::string kHead = "<svg xmlns=\"http://www.w3.org/2000/svg\">";

class CompoundTest : public testing::StructureTest {
 protected:
  const Node* made(std::uint64_t n) { return by_nid(n); }
  Rect box_of_d(const std::string& d) { return parse_path_d(d).bbox(); }
};

TEST_F(CompoundTest, JoinsTwoPathsInPlaceOfTheBackOne) {
  load(kHead +
       "<g id=\"L\"><rect id=\"x\"/><path id=\"a\" d=\"M0 0 L10 0 L10 10 Z\" "
       "fill=\"red\" stroke=\"\"/><path id=\"b\" d=\"M2 2 L8 2 L8 8 Z\" "
       "fill=\"blue\"/></g></svg>");
  CompoundMakeResult r = compound_make(sc(), {nid("b"), nid("a")}, "cp");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(attr("cp", "d"), "M0 0 L10 0 L10 10 Z M2 2 L8 2 L8 8 Z");
  EXPECT_EQ(attr("cp", "fill-rule"), "evenodd");
  EXPECT_EQ(attr("cp", "fill"), "red");
  EXPECT_EQ(el("cp")->find("stroke"), nullptr);
  EXPECT_EQ(child_ids(*el("L")), (std::vector<std::string>{"x", "cp"}));
  EXPECT_EQ(sc().selection, std::vector<std::uint64_t>{r.nid});
  EXPECT_EQ(testing::last_label(sc()), "Make compound path");
}

TEST_F(CompoundTest, OutlinesStayWhereTheyWereDrawn) {
  // A relative start, an own transform, an ancestor transform and a group's contents.
  load(kHead +
       "<g id=\"L\" transform=\"translate(100,0)\">"
       "<path id=\"a\" d=\"m0 0 h10 v10 z\"/>"
       "<rect id=\"r\" width=\"4\" height=\"2\" transform=\"rotate(90)\"/></g>"
       "<g id=\"other\" transform=\"translate(0,50)\">"
       "<path id=\"b\" d=\"M0 0 L5 5\"/></g>"
       "<g id=\"grp\" transform=\"scale(2)\"><circle id=\"c\" cx=\"5\" cy=\"5\" r=\"1\"/>"
       "<defs><rect id=\"hidden\" width=\"900\" height=\"900\"/></defs></g></svg>");
  std::vector<Rect> before;
  for (const char* id : {"a", "r", "b", "c"}) before.push_back(absolute_bbox(sc().root(), nid(id)));
  CompoundMakeResult res = compound_make(sc(), {nid("a"), nid("r"), nid("b"), nid("grp")}, "cp");
  ASSERT_TRUE(res.ok) << res.error;
  EXPECT_EQ(el("grp"), nullptr);
  EXPECT_EQ(el("other")->children.size(), 0u);

  // The new path sits in the first layer: its pieces, mapped back, cover the old outlines.
  const Rect whole = absolute_bbox(sc().root(), res.nid);
  Rect expected;
  for (const Rect& b : before) expected.unite(b);
  EXPECT_NEAR(whole.x0, expected.x0, 1e-6);
  EXPECT_NEAR(whole.y0, expected.y0, 1e-6);
  EXPECT_NEAR(whole.x1, expected.x1, 1e-6);
  EXPECT_NEAR(whole.y1, expected.y1, 1e-6);
  const std::string d = attr("cp", "d");
  EXPECT_EQ(d.find('m'), std::string::npos) << d;
  EXPECT_EQ(el("cp")->find("transform"), nullptr);
}

TEST_F(CompoundTest, PaintSetThroughStyleIsKept) {
  load(kHead +
       "<g id=\"L\"><path id=\"a\" d=\"M0 0 L1 1\" fill=\"blue\" "
       "style=\"fill:red;stroke-width:3\"/><g id=\"g\" style=\"stroke:green\">"
       "<path id=\"b\" d=\"M5 5 L6 6\"/></g></g></svg>");
  ASSERT_TRUE(compound_make(sc(), {nid("a"), nid("g")}, "cp").ok);
  EXPECT_EQ(attr("cp", "fill"), "red");
  EXPECT_EQ(attr("cp", "stroke-width"), "3");

  // Paint a shape inherits from a selected group comes along.
  load(kHead +
       "<g id=\"L\"><g id=\"g\" style=\"fill:green\" opacity=\"0.5\">"
       "<path id=\"b\" d=\"M5 5 L6 6\"/></g><path id=\"a\" d=\"M0 0 L1 1\"/></g></svg>");
  ASSERT_TRUE(compound_make(sc(), {nid("a"), nid("g")}, "cp").ok);
  EXPECT_EQ(attr("cp", "fill"), "green");
  EXPECT_EQ(el("cp")->find("opacity"), nullptr);
}

TEST_F(CompoundTest, RefusalsLeaveTheDocumentAlone) {
  load(kHead +
       "<g id=\"L\"><path id=\"a\" d=\"M0 0 L1 1\"/><text id=\"t\">Hi</text>"
       "<g id=\"g\"><use id=\"u\" href=\"#a\"/></g><g id=\"e\"/><g id=\"e2\"/>"
       "</g></svg>");
  const std::string before = text();
  EXPECT_EQ(compound_make(sc(), {nid("a")}, "cp").error, "need >=2 selected elements");
  EXPECT_EQ(compound_make(sc(), {nid("a"), nid("t")}, "cp").error, "artwork without an outline");
  EXPECT_EQ(compound_make(sc(), {nid("a"), nid("g")}, "cp").error, "artwork without an outline");
  EXPECT_EQ(compound_make(sc(), {nid("e"), nid("e2")}, "cp").error, "no path data");
  EXPECT_EQ(text(), before);
  EXPECT_EQ(undo_steps(sc()), 0u);
}

TEST_F(CompoundTest, SplitsSubpaths) {
  EXPECT_EQ(split_subpaths(" ,M0 0 L10 0 Z M2 2 L4 2 Z , "),
            (std::vector<std::string>{"M0 0 L10 0 Z", "M2 2 L4 2 Z"}));
  EXPECT_EQ(split_subpaths("M0 0 L10 0 m5 5 l1 1"),
            (std::vector<std::string>{"M 0 0 L 10 0", "M 15 5 L 16 6"}));
  EXPECT_TRUE(split_subpaths("  ").empty());
  // A parse that disagrees with the text split keeps the text pieces.
  EXPECT_EQ(split_subpaths("M0 0 L1 1 m2 2 L x").size(), 2u);
}

TEST_F(CompoundTest, ReleaseSplitsAndCopiesAttributes) {
  load(kHead +
       "<g id=\"L\"><path id=\"cp\" d=\"M0 0 L10 0 Z M2 2 L4 2 Z\" fill=\"red\" "
       "data-fnwa-nid=\"7\" style=\"stroke:blue\" transform=\"scale(2)\"/>"
       "<rect id=\"r\"/></g></svg>");
  int n = 0;
  CompoundReleaseResult r =
      compound_release(sc(), {nid("cp"), nid("r")}, [&] { return "p" + std::to_string(++n); });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(child_ids(*el("L")), (std::vector<std::string>{"p1", "p2", "r"}));
  EXPECT_EQ(attr("p1", "d"), "M0 0 L10 0 Z");
  EXPECT_EQ(attr("p2", "d"), "M2 2 L4 2 Z");
  EXPECT_EQ(attr("p2", "fill"), "red");
  EXPECT_EQ(attr("p2", "transform"), "scale(2)");
  EXPECT_EQ(el("p2")->find("data-fnwa-nid"), nullptr);
  EXPECT_EQ(sc().selection, (std::vector<std::uint64_t>{nid("r"), nid("p1"), nid("p2")}));

  EXPECT_EQ(compound_release(sc(), {nid("p1")}, nullptr).error, "no compound path in selection");
  EXPECT_EQ(compound_release(sc(), nid("p1"), {}).error, "single subpath");
  EXPECT_EQ(compound_release(sc(), nid("r"), {}).error, "not a <path>");
}

TEST_F(CompoundTest, ReleaseInsideASelectedGroupAndCaps) {
  load(kHead +
       "<g id=\"L\"><g id=\"g\"><path id=\"a\" d=\"M0 0 L1 1 M2 2 L3 3\"/>"
       "<path id=\"b\" d=\"M0 0 L1 1 m2 2 l1 1\"/></g>"
       "<g id=\"clip\" clip-path=\"url(#c)\"/></g></svg>");
  StructureCaps caps = structure_caps(sc(), {nid("g"), nid("clip")});
  EXPECT_TRUE(caps.ungroup);
  EXPECT_FALSE(caps.ungroupClippedOnly);
  EXPECT_TRUE(caps.compoundRelease);
  caps = structure_caps(sc(), {nid("clip")});
  EXPECT_FALSE(caps.ungroup);
  EXPECT_TRUE(caps.ungroupClippedOnly);
  EXPECT_FALSE(caps.compoundRelease);

  CompoundReleaseResult r = compound_release(sc(), {nid("g")}, nullptr);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.nids.size(), 4u);
  EXPECT_EQ(sc().selection, std::vector<std::uint64_t>{nid("g")});
  EXPECT_EQ(by_nid(r.nids[3])->attr("d"), "M 3 3 L 4 4");
}

}  // namespace
}  // namespace svgscene
