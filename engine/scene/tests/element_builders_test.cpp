#include <gtest/gtest.h>

#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

TEST(ElementBuilders, OpenAndEmptyElements) {
  const Node g = make_element("g", {});
  EXPECT_EQ(serialize(g), "<g></g>");
  EXPECT_EQ(g.kind, ElementKind::g);
  EXPECT_EQ(g.nid, 0u);

  const Node c = make_empty_element("circle", {{"r", "2"}, {"xlink:href", "#a&b"}});
  EXPECT_EQ(c.kind, ElementKind::circle);
  EXPECT_TRUE(c.self_closing);
  EXPECT_TRUE(c.raw_end.empty());
  EXPECT_EQ(serialize(c), "<circle r=\"2\" xlink:href=\"#a&amp;b\"/>");

  Node p = make_element("path", {{"d", "M0,0"}});
  make_self_closing(p);
  EXPECT_EQ(serialize(p), serialize(make_empty_element("path", {{"d", "M0,0"}})));
}

TEST(ElementBuilders, SetAttrsMatchesWholeNamesOnly) {
  Node n = make_empty_element("use", {{"xlink:href", "#a"}, {"x", "1"}});
  node_set_attrs(n, {{"href", "#b"}, {"x", "2"}, {"y", "3"}, {"y", "4"}});
  EXPECT_EQ(serialize(n), "<use xlink:href=\"#a\" x=\"2\" href=\"#b\" y=\"4\"/>");
  node_set_attrs(n, {});
  EXPECT_EQ(n.attrs.size(), 4u);
}

TEST(ElementBuilders, SetAttrsRewritesTheFirstMatchInPlace) {
  Document doc = parse("<rect  x = '1'\ty=\"2\" fill=red/>");
  Node rect = doc.root.children[0];
  node_set_attrs(rect, {{"x", "5"}, {"fill", "blue"}});
  // The changed attributes keep their white space and quote; the untouched one keeps its text.
  EXPECT_EQ(serialize(rect), "<rect  x='5'\ty=\"2\" fill=\"blue\"/>");

  Node twice = make_empty_element("rect", {{"x", "1"}, {"x", "9"}});
  node_set_attrs(twice, {{"x", "5"}});
  EXPECT_EQ(twice.attrs[0].value, "5");
  EXPECT_EQ(twice.attrs[1].value, "9");
}

}  // namespace
}  // namespace svgscene
