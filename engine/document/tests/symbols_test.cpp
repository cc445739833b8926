#include "document/symbols.h"

#include <gtest/gtest.h>

#include <cmath>

#include "structure_test_util.h"

namespace svgscene {
namespace {

using testing::child_ids;
using testing::undo_steps;

const std::string kHead =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";

class SymbolsTest : public testing::StructureTest {};

TEST(SymbolNumbers, Format) {
  const std::pair<double, const char*> cases[] = {
      {3, "3"},        {2.5, "2.5"}, {1.0 / 3, "0.333"},         {0.9999, "1"},
      {-0.0001, "-0"}, {-12, "-12"}, {1e15, "1000000000000000"}, {NAN, "0"},
      {INFINITY, "0"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(number_text(v), text) << v;
}

TEST_F(SymbolsTest, CreateReplacesArtworkWithOneInstance) {
  load(kHead +
       "<g id=\"L\"><circle id=\"back\"/><rect id=\"r\" x=\"10\" y=\"20\" "
       "width=\"30\" height=\"40\"/></g></svg>");
  SymbolCreateResult res = symbol_create(sc(), {nid("r")}, "sym", "inst", "Symbol");
  ASSERT_TRUE(res.ok) << res.error;
  const Node* svg = &sc().root().children[0];
  EXPECT_EQ(svg->children[0].tag, "defs");  // made first when missing
  EXPECT_EQ(attr("sym", "viewBox"), "10 20 30 40");
  EXPECT_EQ(attr("sym", "overflow"), "visible");
  EXPECT_EQ(symbol_display_name(*el("sym")), "Symbol");
  EXPECT_EQ(el("sym")->children.size(), 2u);
  EXPECT_EQ(el("sym")->children[1].find("id"), nullptr);
  EXPECT_EQ(child_ids(*el("L")), (std::vector<std::string>{"back", "inst"}));
  EXPECT_EQ(attr("inst", "href"), "#sym");
  EXPECT_EQ(attr("inst", "x"), "10");
  EXPECT_EQ(attr("inst", "height"), "40");
  EXPECT_TRUE(el("inst")->self_closing);
  EXPECT_EQ(undo_steps(sc()), 1u);
  EXPECT_EQ(sc().selection, std::vector<std::uint64_t>{res.instance});

  // Breaking the new instance draws the artwork where it was.
  BreakLinkResult b = symbol_break_link(sc(), {res.instance});
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(by_nid(b.nids[0])->attr("transform"), "translate(10,20) translate(-10,-20)");
  EXPECT_EQ(by_nid(b.nids[0])->attr("id"), "inst");
}

TEST_F(SymbolsTest, CreateFallbacksAndPlacement) {
  load(kHead +
       "<defs/><g id=\"L1\"><g id=\"grp\"><rect width=\"5\" height=\"5\"/></g></g>"
       "<g id=\"L2\"><rect id=\"thin\" x=\"0.3333333\" width=\"0.2\" height=\"3\"/>"
       "</g></svg>");
  SymbolCreateResult res = symbol_create(sc(), {nid("grp")}, "s1", "u1", "");
  ASSERT_TRUE(res.ok);
  EXPECT_EQ(attr("s1", "viewBox"), "0 0 1 1");
  EXPECT_EQ(symbol_display_name(*el("s1")), "s1");
  EXPECT_EQ(text().find("<defs/>"), std::string::npos);  // reopened to hold the symbol

  res = symbol_create(sc(), {nid("thin"), nid("u1")}, "s2", "u2", "T");
  ASSERT_TRUE(res.ok);
  EXPECT_EQ(attr("s2", "viewBox"), "0.333 0 1 3");
  EXPECT_EQ(child_ids(*el("L1")), std::vector<std::string>{"u2"});  // first in document order
  EXPECT_TRUE(child_ids(*el("L2")).empty());
  EXPECT_EQ(symbol_create(sc(), {}, "a", "b", "").error, "empty selection");
}

TEST_F(SymbolsTest, DeleteDuplicateRename) {
  load(kHead +
       "<defs id=\"d\"><symbol id=\"s\"><title>Old</title><title>x</title>"
       "<rect id=\"r\"/></symbol><symbol id=\"bare\"/></defs>"
       "<use id=\"u1\" xlink:href=\"#s\"/><use id=\"u2\" href=\"#s\"/>"
       "<use id=\"u3\" href=\" #s\"/></svg>");
  EXPECT_EQ(symbol_duplicate(sc(), nid("s"), "u1", "T"), 0u);
  EXPECT_EQ(symbol_duplicate(sc(), nid("u1"), "new", "T"), 0u);
  std::uint64_t copy = symbol_duplicate(sc(), nid("s"), "s2", "");
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(child_ids(*el("d")), (std::vector<std::string>{"s", "s2", "bare"}));
  EXPECT_EQ(symbol_display_name(*el("s2")), "s2");
  EXPECT_EQ(el("s2")->children[0].tag, "title");
  EXPECT_EQ(el("s2")->children.size(), 2u);

  const std::size_t steps = undo_steps(sc());
  EXPECT_FALSE(symbol_rename(sc(), nid("s"), "Old"));
  EXPECT_EQ(undo_steps(sc()), steps);
  EXPECT_TRUE(symbol_rename(sc(), nid("s"), "A & B"));
  EXPECT_EQ(symbol_display_name(*el("s")), "A & B");
  EXPECT_TRUE(symbol_rename(sc(), nid("bare"), "Named"));
  EXPECT_EQ(symbol_display_name(*el("bare")), "Named");
  EXPECT_EQ(text().find("<symbol id=\"bare\"/>"), std::string::npos);

  EXPECT_TRUE(symbol_delete(sc(), nid("s")));
  EXPECT_EQ(el("s"), nullptr);
  EXPECT_EQ(el("u1"), nullptr);
  EXPECT_EQ(el("u2"), nullptr);
  EXPECT_NE(el("u3"), nullptr);
  EXPECT_FALSE(symbol_delete(sc(), nid("u3")));
}

TEST_F(SymbolsTest, BreakLinkViewportTransforms) {
  struct Case {
    const char* symbol_extra;
    const char* use_extra;
    const char* expected;
  };
  const Case cases[] = {
      {"", "", "translate(5,6) translate(5,0)"},
      {" preserveAspectRatio=\"none\"", "", "translate(5,6) scale(2,1)"},
      {" preserveAspectRatio=\"xMinYMin slice\"", "", "translate(5,6) scale(2)"},
      {"", " transform=\"rotate(45)\"", "rotate(45) translate(5,6) translate(5,0)"},
  };
  for (const Case& c : cases) {
    load(kHead + "<defs><symbol id=\"s\" viewBox=\"0 0 10 10\"" + c.symbol_extra +
         "><title>t</title><rect id=\"r\" width=\"10\" height=\"10\"/></symbol></defs>"
         "<g id=\"L\"><use id=\"u\" href=\"#s\" x=\"5\" y=\"6\" width=\"20\" height=\"10\"" +
         c.use_extra + "/></g></svg>");
    BreakLinkResult b = symbol_break_link(sc(), {nid("u")});
    ASSERT_TRUE(b.ok) << b.error;
    const Node* g = by_nid(b.nids[0]);
    EXPECT_EQ(g->attr("transform"), c.expected) << c.symbol_extra << c.use_extra;
    ASSERT_EQ(g->children.size(), 1u);  // no inner group: nothing to carry
    EXPECT_EQ(g->children[0].tag, "rect");
    EXPECT_EQ(g->children[0].find("id"), nullptr);
  }
}

TEST_F(SymbolsTest, BreakLinkOtherTargetsAndSkips) {
  load(kHead +
       "<defs><symbol id=\"s\" viewBox=\"0 0 10 10\" fill=\"red\"><rect/></symbol>"
       "<symbol id=\"empty\"><title>t</title><desc>d</desc></symbol></defs>"
       "<path id=\"p\" d=\"M0 0\"/>"
       "<use id=\"a\" href=\"#s\" width=\"10\" height=\"10\" class=\"k\"/>"
       "<use id=\"b\" href=\"#p\" x=\"3\"/>"
       "<use id=\"self\" href=\"#self\"/><use id=\"gone\" href=\"#nothing\"/>"
       "<use id=\"e\" href=\"#empty\"/><use id=\"file\" href=\"f.svg#s\"/></svg>");
  EXPECT_EQ(symbol_break_link(sc(), {nid("self"), nid("gone"), nid("e"), nid("file")}).error,
            "no resolvable symbol instance");
  EXPECT_EQ(symbol_break_link(sc(), {nid("p")}).error, "no symbol instance in the selection");
  EXPECT_EQ(undo_steps(sc()), 0u);
  BreakLinkResult r = symbol_break_link(sc(), {nid("b"), nid("self"), nid("a")});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.replaced, 2);
  const Node* ga = by_nid(r.nids[0]);
  EXPECT_EQ(ga->attr("class"), "k");
  EXPECT_EQ(ga->find("transform"), nullptr);
  ASSERT_EQ(ga->children.size(), 1u);
  EXPECT_EQ(ga->children[0].attr("fill"), "red");  // the inner group carries the symbol's paint
  const Node* gb = by_nid(r.nids[1]);
  EXPECT_EQ(gb->attr("transform"), "translate(3,0)");
  EXPECT_EQ(gb->children[0].tag, "path");
  EXPECT_EQ(gb->children[0].find("id"), nullptr);
}

}  // namespace
}  // namespace svgscene
