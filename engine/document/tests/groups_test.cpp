#include "document/groups.h"

#include <gtest/gtest.h>

#include "document/structure_helpers.h"
#include "scene/tree_helpers.h"
#include "structure_test_util.h"

namespace svgscene {
namespace {

using testing::child_ids;
using testing::undo_steps;

const char* const kHead = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"root\">";

class GroupsTest : public testing::StructureTest {};

TEST(StyleDeclarations, ReadAndEdit) {
  EXPECT_EQ(style_property("fill: red ; stroke:blue", "stroke"), "blue");
  EXPECT_EQ(style_property("fill:red;fill:green", "fill"), "red");  // first wins
  EXPECT_EQ(style_property("Fill:red", "fill"), "");                // case matters
  EXPECT_EQ(style_property("nocolon;fill:red", "fill"), "red");

  struct Case {
    const char* style;
    const char* name;
    std::optional<std::string> value;
    const char* expected;
  };
  const Case cases[] = {
      {"", "fill", "red", "fill: red"},
      {" a:1 ;fill:blue; b:2;fill:x ", "fill", "red", "a:1; fill: red; b:2"},
      {"a:1; ; b:2", "fill", std::nullopt, "a:1; b:2"},
      {"fill:1;a:2;fill:3", "fill", std::nullopt, "a:2"},
      {"a:1", "fill", "red", "a:1; fill: red"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(style_set_property(c.style, c.name, c.value), c.expected) << c.style;
  }
}

TEST(StyleDeclarations, UrlReferencesAndMatrices) {
  EXPECT_EQ(url_ref_id("url(#a)"), "a");
  EXPECT_EQ(url_ref_id("url( '#a b' )"), "a");
  EXPECT_EQ(url_ref_id("url(\"#clip\")"), "clip");
  EXPECT_EQ(url_ref_id("#a"), "");
  EXPECT_EQ(url_ref_id("url(a)"), "");
  EXPECT_EQ(matrix_string(Mat3{2, 0, 0, 2, 10, -0.5}), "matrix(2,0,0,2,10,-0.5)");
}

TEST_F(GroupsTest, SortsIntoDocumentOrder) {
  load(std::string(kHead) + "<g id=\"a\"><rect id=\"b\"/></g><rect id=\"c\"/></svg>");
  EXPECT_EQ(sort_by_document_order(sc(), {nid("c"), 999999, nid("b"), nid("a")}),
            (std::vector<std::uint64_t>{nid("a"), nid("b"), nid("c"), 999999}));
}

TEST_F(GroupsTest, GroupsAcrossLayersAtTheEndOfTheTarget) {
  load(std::string(kHead) +
       "<g id=\"L1\"><title>1</title><rect id=\"r1\" transform=\"scale(2)\"/></g>"
       "<g id=\"L2\"><title>2</title><circle id=\"c2\"/><rect id=\"r2\"/></g></svg>");
  GroupResult r = group_selection(sc(), {nid("r2"), nid("r1")}, nid("L2"), "grp");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(child_ids(*el("L2")), (std::vector<std::string>{"", "c2", "grp"}));
  EXPECT_EQ(child_ids(*el("grp")), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(attr("r1", "transform"), "scale(2)");
  EXPECT_EQ(sc().selection, std::vector<std::uint64_t>{r.nid});
  EXPECT_EQ(testing::last_label(sc()), "Group Elements");
}

TEST_F(GroupsTest, GroupingRefusals) {
  load(std::string(kHead) + "<g id=\"L\"><g id=\"inner\"><rect id=\"r\"/></g></g></svg>");
  EXPECT_EQ(group_selection(sc(), {}, nid("L"), "g").error, "empty selection");
  EXPECT_EQ(group_selection(sc(), {nid("r")}, 424242, "g").error, "no layer");
  // A group cannot be put inside one of the nodes it would swallow.
  EXPECT_EQ(group_selection(sc(), {nid("inner")}, nid("inner"), "g").error,
            "target inside selection");
  EXPECT_EQ(group_selection(sc(), {nid("L")}, nid("inner"), "g").error, "target inside selection");
  EXPECT_EQ(undo_steps(sc()), 0u);
}

TEST_F(GroupsTest, GroupingIntoAnEmptyElementTargetKeepsTheMarkupWellFormed) {
  load(std::string(kHead) + "<g id=\"L\"/><rect id=\"r\"/></svg>");
  ASSERT_TRUE(group_selection(sc(), {nid("r")}, nid("L"), "grp").ok);
  EXPECT_EQ(text(),
            std::string(kHead) + "<g id=\"L\"><g id=\"grp\"><rect id=\"r\"/></g></g></svg>");
}

TEST_F(GroupsTest, UngroupPushesTransformAndInheritedPaint) {
  load(std::string(kHead) +
       "<g id=\"L\"><g id=\"g\" transform=\"translate(10,20)\" style=\"fill:red\" "
       "stroke=\" blue \" class=\"k\"><title>t</title><rect id=\"a\"/>"
       "<rect id=\"b\" transform=\"scale(2)\" fill=\"green\"/><defs id=\"d\"/></g></g></svg>");
  UngroupResult r = ungroup_selection(sc(), {nid("g")});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(child_ids(*el("L")), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(attr("a", "transform"), "matrix(1,0,0,1,10,20)");
  EXPECT_EQ(attr("b", "transform"), "matrix(2,0,0,2,10,20)");
  EXPECT_EQ(attr("a", "fill"), "red");
  EXPECT_EQ(attr("b", "fill"), "green");
  EXPECT_EQ(attr("a", "stroke"), "blue");
  EXPECT_EQ(attr("d", "fill"), "");  // non-rendering children receive nothing
  EXPECT_EQ(r.nids, (std::vector<std::uint64_t>{nid("a"), nid("b")}));
  EXPECT_EQ(sc().selection, r.nids);
  sc().undo();
  EXPECT_NE(el("g"), nullptr);
}

TEST_F(GroupsTest, UngroupMultipliesOpacity) {
  struct Case {
    const char* group;
    const char* child;
    const char* expected;
  };
  const Case cases[] = {
      {"opacity=\"0.5\"", "opacity=\"0.5\"", "0.25"},
      {"opacity=\"0.255\"", "", "0.26"},
      {"opacity=\"0.7\"", "opacity=\"0.7\"", "0.49"},
      {"opacity=\"1\"", "opacity=\"0.3\"", "0.3"},
      {"opacity=\"abc\"", "", ""},
      {"opacity=\"50%\"", "", "0.5"},
      // What the group's `style` sets is what renders, so it is pushed as well.
      {"style=\"opacity:0.5\"", "opacity=\"0.5\"", "0.25"},
      {"opacity=\"0.9\" style=\"opacity: 0.4\"", "", "0.4"},
  };
  for (const Case& c : cases) {
    load(std::string(kHead) + "<g id=\"L\"><g id=\"g\" " + c.group + "><rect id=\"a\" " + c.child +
         "/><rect/></g></g></svg>");
    ASSERT_TRUE(ungroup_selection(sc(), {nid("g")}).ok) << c.group;
    EXPECT_EQ(attr("a", "opacity"), c.expected) << c.group << " / " << c.child;
  }
  // A child whose `style` declares its opacity has that declaration scaled.
  load(std::string(kHead) +
       "<g id=\"L\"><g id=\"g\" opacity=\"0.5\"><rect id=\"a\" opacity=\"1\" "
       "style=\"opacity:0.5;fill:red\"/><rect/></g></g></svg>");
  ASSERT_TRUE(ungroup_selection(sc(), {nid("g")}).ok);
  EXPECT_EQ(attr("a", "style"), "opacity: 0.25; fill:red");
  EXPECT_EQ(attr("a", "opacity"), "1");
}

TEST_F(GroupsTest, BlendModeGoesIntoChildStyle) {
  load(std::string(kHead) +
       "<g id=\"L\"><g id=\"g\" style=\"mix-blend-mode:multiply\"><rect id=\"a\" "
       "style=\"fill:red\"/><rect id=\"b\" style=\"mix-blend-mode:screen\"/></g></g></svg>");
  ASSERT_TRUE(ungroup_selection(sc(), {nid("g")}).ok);
  EXPECT_EQ(attr("a", "style"), "fill:red; mix-blend-mode: multiply");
  EXPECT_EQ(attr("b", "style"), "mix-blend-mode:screen");
}

TEST_F(GroupsTest, GroupsCarryingAFilterAreNotDissolved) {
  load(std::string(kHead) +
       "<g id=\"L\"><g id=\"f1\" filter=\"url(#blur)\"><rect id=\"a\"/></g>"
       "<g id=\"f2\" style=\"filter:url(#blur)\"><rect id=\"b\"/></g>"
       "<g id=\"plain\"><rect id=\"c\"/><rect id=\"d\"/></g></g></svg>");
  UngroupResult only = ungroup_selection(sc(), {nid("f1"), nid("f2")});
  EXPECT_FALSE(only.ok);
  EXPECT_EQ(only.error, "group has a filter");
  EXPECT_EQ(undo_steps(sc()), 0u);

  UngroupResult mixed = ungroup_selection(sc(), {nid("f1"), nid("plain")});
  ASSERT_TRUE(mixed.ok);
  EXPECT_NE(el("f1"), nullptr);
  EXPECT_EQ(el("plain"), nullptr);
  EXPECT_EQ(mixed.nids, (std::vector<std::uint64_t>{nid("f1"), nid("c"), nid("d")}));
}

TEST_F(GroupsTest, NestedAndClippingGroups) {
  load(std::string(kHead) +
       "<g id=\"L\"><g id=\"outer\" opacity=\"0.5\"><g id=\"inner\" fill=\"red\">"
       "<rect id=\"a\"/><rect id=\"b\"/></g></g>"
       "<g id=\"wrap\"><g id=\"clipped\" clip-path=\"url(#c)\"><rect id=\"x\"/></g></g>"
       "<g id=\"only\"><title>t</title><defs id=\"d\"/></g>"
       "<a id=\"link\" href=\"#z\"><rect id=\"y\"/></a></g></svg>");
  UngroupResult r = ungroup_selection(sc(), {nid("outer"), nid("wrap"), nid("only"), nid("link")});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(el("outer"), nullptr);
  EXPECT_EQ(el("inner"), nullptr);  // a lone plain group collapses too
  EXPECT_EQ(attr("a", "opacity"), "0.5");
  EXPECT_EQ(attr("a", "fill"), "red");
  EXPECT_NE(el("clipped"), nullptr);
  EXPECT_EQ(el("link"), nullptr);
  EXPECT_EQ(child_ids(*el("L")), (std::vector<std::string>{"a", "b", "clipped", "d", "y"}));
  EXPECT_EQ(r.nids, (std::vector<std::uint64_t>{nid("a"), nid("b"), nid("clipped"), nid("y")}));

  load(std::string(kHead) + "<g id=\"c\" clip-path=\"url(#k)\"><rect/></g></svg>");
  EXPECT_EQ(ungroup_selection(sc(), {nid("c")}).error, "no group in selection");
  EXPECT_EQ(ungroup_selection(sc(), {}).error, "empty selection");
}

TEST_F(GroupsTest, DeepChainOfSingleGroupsCollapses) {
  std::string doc = std::string(kHead) + "<g id=\"L\">";
  const int depth = 1000;
  doc += "<g id=\"top\">";
  for (int i = 1; i < depth; ++i) doc += "<g>";
  doc += "<rect id=\"leaf\"/>";
  for (int i = 0; i < depth; ++i) doc += "</g>";
  doc += "</g></svg>";
  load(doc);
  UngroupResult r = ungroup_selection(sc(), {nid("top")});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.nids, std::vector<std::uint64_t>{nid("leaf")});
  EXPECT_EQ(child_ids(*el("L")), std::vector<std::string>{"leaf"});
}

}  // namespace
}  // namespace svgscene
