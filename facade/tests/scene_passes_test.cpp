// The shared passes of the object commands, each on a small tree.
#include "facade/scene_passes.h"

#include <gtest/gtest.h>

#include <string>

#include "model_test_util.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using svgscene::Node;

svgscene::Scene scene_of(const std::string& body) {
  return svgscene::Scene(svgscene::parse(test::svg(body)));
}

const Node& by_id(svgscene::Scene& s, const std::string& id) {
  return *svgscene::find_element_by_id(s.root(), id);
}

TEST(UsePaintReaches, OwnPaintInheritAndChains) {
  struct Case {
    std::string defs;
    bool reaches;
  };
  const Case cases[] = {
      {"<g id=\"s\"><path d=\"M0 0h1\" fill=\"red\"/></g>", false},
      {"<g id=\"s\"><path d=\"M0 0h1\" fill=\"inherit\"/></g>", true},
      {"<g id=\"s\"><path d=\"M0 0h1\"/></g>", true},
      {"<g id=\"s\"><image/></g>", false},
      // Six levels of instances: the sixth is refused.
      {"<use id=\"s\" href=\"#s1\"/><use id=\"s1\" href=\"#s2\"/><use id=\"s2\" href=\"#s3\"/>"
       "<use id=\"s3\" href=\"#s4\"/><use id=\"s4\" href=\"#s5\"/><rect id=\"s5\"/>",
       false},
      {"<use id=\"s\" href=\"#s1\"/><use id=\"s1\" href=\"#s2\"/><use id=\"s2\" href=\"#s3\"/>"
       "<use id=\"s3\" href=\"#s5\"/><rect id=\"s5\"/>",
       true},
  };
  for (const Case& c : cases) {
    svgscene::Scene s = scene_of("<defs>" + c.defs + "</defs><use id=\"u\" href=\"  #s\"/>");
    EXPECT_EQ(fnwa_use_paint_reaches(s.root(), by_id(s, "u"), "fill", 0), c.reaches) << c.defs;
  }
  svgscene::Scene s = scene_of("<rect id=\"r\"/><use id=\"u\" href=\"#\"/><use id=\"v\"/>");
  EXPECT_FALSE(fnwa_use_paint_reaches(s.root(), by_id(s, "u"), "fill", 0));
  EXPECT_FALSE(fnwa_use_paint_reaches(s.root(), by_id(s, "v"), "fill", 0));
}

TEST(UsePaintReaches, WideNestedInstancesEndWithinTheBudgetAsReaching) {
  // Four levels of groups each holding 30 instances of the next level, ending in images:
  // 30^4 visits without a budget. Past the budget the answer is "reaches".
  std::string defs;
  for (int level = 0; level < 4; ++level) {
    defs += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 30; ++i) defs += "<use href=\"#l" + std::to_string(level + 1) + "\"/>";
    defs += "</g>";
  }
  defs += "<g id=\"l4\"><image/></g>";
  svgscene::Scene s = scene_of("<defs>" + defs + "</defs><use id=\"u\" href=\"#l0\"/>");
  EXPECT_TRUE(fnwa_use_paint_reaches(s.root(), by_id(s, "u"), "fill", 0));
}

TEST(UsePaintReaches, InstancesHidingPaintAreBroken) {
  svgscene::Scene s = scene_of(
      "<defs><g id=\"red\"><path d=\"M0 0h1v1z\" fill=\"red\"/></g><g id=\"open\"><path "
      "d=\"M0 0h1v1z\"/></g></defs><g id=\"sel\"><use id=\"a\" href=\"#red\"/>"
      "<use id=\"b\" href=\"#open\"/></g>");
  const std::vector<std::uint64_t> hiding =
      fnwa_instances_hiding_paint(s, {by_id(s, "sel").nid}, {"fill"});
  ASSERT_EQ(hiding.size(), 1u);
  EXPECT_EQ(hiding[0], by_id(s, "a").nid);
}

TEST(NidMarks, DedupeSeedAndCollect) {
  svgscene::Scene s = scene_of(
      "<rect id=\"a\" data-fnwa-nid=\"7\"/><rect id=\"b\" data-fnwa-nid=\"7\"/>"
      "<rect data-fnwa-nid=\"x\"/><defs><path id=\"p\"/><path/></defs><circle/>"
      "<clipPath/>");
  EXPECT_EQ(max_numeric_nid(s.root()), 7u);
  EXPECT_EQ(fnwa_dedupe_nids(s.root(), 10), 11u);
  EXPECT_EQ(by_id(s, "a").attr("data-fnwa-nid"), "7");
  EXPECT_EQ(by_id(s, "b").attr("data-fnwa-nid"), "11");
  EXPECT_EQ(fnwa_seed_unmarked_nids(s.root(), 11), 13u);  // p and the circle
  const std::string out = svgscene::serialize(s.root());
  EXPECT_NE(out.find("<path id=\"p\" data-fnwa-nid=\"12\"/><path/>"), std::string::npos) << out;
  EXPECT_NE(out.find("<circle data-fnwa-nid=\"13\"/><clipPath/>"), std::string::npos) << out;
}

TEST(NidMarks, DeepTreesDoNotOverflow) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "<g>";
  for (int i = 0; i < 100000; ++i) body += "</g>";
  svgscene::Scene s = scene_of(body);
  EXPECT_EQ(fnwa_seed_unmarked_nids(s.root(), 0), 100000u);
  EXPECT_EQ(fnwa_dedupe_nids(s.root(), 100000), 100000u);
  EXPECT_EQ(fnwa_node_text_content(s.root()), "");
  EXPECT_EQ(fnwa_find_node_by_id(s.root(), "none"), nullptr);
}

TEST(Links, RetargetAndReferences) {
  svgscene::Scene s = scene_of(
      "<g id=\"c\"><text id=\"t\" data-fnwa-area-shape=\"#f\" data-fnwa-thread-next=\"x\"/>"
      "<rect id=\"f\" data-fnwa-area-text=\"t\"/></g>");
  Node copy = by_id(s, "c");
  retarget_area_and_thread_links(copy, {{"f", "f2"}, {"t", "t2"}});
  const std::string out = svgscene::serialize(copy);
  EXPECT_NE(out.find("data-fnwa-area-shape=\"#f2\""), std::string::npos);
  EXPECT_NE(out.find("data-fnwa-area-text=\"#t2\""), std::string::npos);
  EXPECT_EQ(out.find("thread-next"), std::string::npos);

  std::vector<std::string> refs;
  collect_references("fill=\"url(#a)\" x='url(\"#b\")' xlink:href=\"#c d\" #e href='#'", refs);
  EXPECT_EQ(refs, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(FilterReach, BlurOffsetAndShadow) {
  svgscene::Scene s = scene_of(
      "<filter id=\"f\"><feGaussianBlur stdDeviation=\" 2, 4 \"/><feOffset dx=\"-3\" "
      "dy=\"1\"/></filter><filter id=\"g\"><feDropShadow/></filter>");
  const FilterReach f = fnwa_filter_reach(by_id(s, "f"));
  EXPECT_EQ(f.x, 9);
  EXPECT_EQ(f.y, 13);
  const FilterReach g = fnwa_filter_reach(by_id(s, "g"));
  EXPECT_EQ(g.x, 8);
  EXPECT_EQ(g.y, 8);
}

TEST(Selection, UnitsAndArtworkInRect) {
  svgscene::Scene s = scene_of(
      "<g id=\"L\"><title>L</title><text id=\"t\" data-fnwa-nid=\"1\" "
      "data-fnwa-area-shape=\"#f\"/><rect id=\"f\" data-fnwa-nid=\"2\" data-fnwa-area-text=\"#t\" "
      "x=\"0\" y=\"0\" "
      "width=\"10\" height=\"10\"/><rect id=\"hid\" x=\"0\" y=\"0\" width=\"4\" height=\"4\" "
      "display=\"none\"/></g><g id=\"K\" data-fnwa-locked=\"true\"><title>K</title>"
      "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\"/></g>");
  const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(s.root(), {"2", "", "9", "1"});
  ASSERT_EQ(nids.size(), 2u);
  const auto units = fnwa_selection_units(s.root(), nids);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0], (svgscene::AlignUnit{by_id(s, "f").nid, by_id(s, "t").nid}));
  EXPECT_EQ(fnwa_nids_centred_in_rect(s.root(), {0, 0, 5, 5}),
            (std::vector<std::uint64_t>{by_id(s, "f").nid}));
  EXPECT_TRUE(fnwa_nids_centred_in_rect(s.root(), {}).empty());
}

TEST(LibraryItems, PrefixedIdsAndFollowingReferences) {
  std::string symbol = "s";
  std::vector<Node> items;
  ASSERT_TRUE(kt5244_bundle_items(
      test::svg("<defs><style>.a{fill:red}</style><linearGradient id=\"g\"/>"
                "<symbol id=\"s\"><rect fill=\"url(#g)\"/></symbol><path id=\"P_keep\"/></defs>"),
      "P_", symbol, items));
  EXPECT_EQ(symbol, "P_s");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].attr("id"), "P_g");
  EXPECT_EQ(items[2].attr("id"), "P_keep");
  EXPECT_NE(svgscene::serialize(items[1]).find("url(#P_g)"), std::string::npos);
  EXPECT_FALSE(kt5244_bundle_items(test::svg("<rect/>"), "P_", symbol, items));

  svgscene::Scene s = scene_of("<rect/>");
  svgscene::Transaction tx = s.begin("Insert");
  EXPECT_TRUE(fnwa_insert_bundle_defs(s, tx, items));
  s.commit(tx);
  EXPECT_NE(svgscene::find_element_by_id(s.root(), "P_s"), nullptr);
}

}  // namespace
}  // namespace fenwa
