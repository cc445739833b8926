#include "scene/node.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/reader.h"

namespace svgscene {
namespace {

Node element_with(std::vector<std::pair<std::string, std::string>> attrs) {
  Node n;
  n.tag = "rect";
  n.kind = classify(n.tag);
  for (auto& [name, value] : attrs) {
    Attr a;
    a.name = name;
    a.value = value;
    a.has_value = true;
    n.attrs.push_back(a);
  }
  return n;
}

TEST(NodeTest, LookupIsByLocalName) {
  Node n = element_with({{"xlink:href", "#a"}, {"href", "#b"}});
  EXPECT_EQ(n.href(), "#a");
  ASSERT_NE(n.find("href"), nullptr);
  EXPECT_EQ(n.find("href")->name, "xlink:href");
  EXPECT_EQ(n.find("xlink:href"), nullptr);
  EXPECT_FALSE(n.attr_opt("missing").has_value());
  EXPECT_EQ(n.attr("missing"), "");
}

TEST(NodeTest, NumReadsTheNumericPrefixInTheCLocale) {
  struct Case {
    const char* value;
    double expected;
  } cases[] = {{"10px", 10}, {"", 5}, {"auto", 5}, {"  1e3", 1000}, {"-.5e1x", -5}, {"0x10", 16}};
  for (const Case& c : cases) {
    Node n = element_with({{"width", c.value}});
    EXPECT_DOUBLE_EQ(n.num("width", 5), c.expected) << c.value;
  }
  EXPECT_EQ(element_with({}).num("width", 5), 5);
  EXPECT_TRUE(std::isinf(element_with({{"r", "1e999"}}).num("r", 0)));
  EXPECT_TRUE(std::isnan(element_with({{"r", "nan"}}).num("r", 0)));
}

TEST(NodeTest, ClassifyAndKindNames) {
  EXPECT_EQ(classify("feGaussianBlur"), ElementKind::fe);
  EXPECT_EQ(classify("svg:feBlend"), ElementKind::fe);
  EXPECT_EQ(classify("svg:rect"), ElementKind::rect);
  for (const char* tag : {"fe", "feblend", "FeBlend", "RECT", "symbol", "marker", "mask",
                          "textPath", "style", "title", "metadata"}) {
    EXPECT_EQ(classify(tag), ElementKind::unknown) << tag;
  }
  EXPECT_EQ(kindName(ElementKind::fe), "fe*");
  EXPECT_EQ(kindName(ElementKind::unknown), "unknown");
  EXPECT_EQ(kindName(static_cast<ElementKind>(99)), "unknown");
  EXPECT_EQ(kindName(ElementKind::linearGradient), "linearGradient");
}

TEST(NodeTest, LocalName) {
  EXPECT_EQ(localName("a:b:c"), "c");
  EXPECT_EQ(localName("a:"), "");
  EXPECT_EQ(localName("abc"), "abc");
}

TEST(NodeTest, TreeWalks) {
  Document doc = parse("<g><g><rect/><!--c--></g><g>t</g></g>");
  const Node& outer = doc.root.children[0];
  EXPECT_EQ(countKind(outer, ElementKind::g), 3u);

  std::vector<std::uint64_t> nids;
  collect_descendant_nids(outer, nids);
  EXPECT_EQ(nids, (std::vector<std::uint64_t>{3, 4, 5, 6, 7}));
  nids.clear();
  collect_descendant_nids(outer.children[0].children[0], nids);
  EXPECT_TRUE(nids.empty());

  std::uint64_t parent = 99;
  std::size_t index = 99;
  EXPECT_FALSE(find_parent_and_index(outer, outer.nid, parent, index));
  EXPECT_EQ(parent, 99u);
  EXPECT_TRUE(find_parent_and_index(outer, 5, parent, index));  // the comment
  EXPECT_EQ(parent, 3u);
  EXPECT_EQ(index, 1u);

  Node copy = outer;
  clear_nids(copy);
  nids.clear();
  collect_descendant_nids(copy, nids);
  EXPECT_EQ(copy.nid, 0u);
  EXPECT_EQ(nids, (std::vector<std::uint64_t>(5, 0)));
}

TEST(NodeTest, Trims) {
  EXPECT_EQ(trim_ascii_space("\v a \r\n"), "\v a");
  EXPECT_EQ(trim_whitespace("\v a \f"), "a");
  EXPECT_EQ(trim_ascii_space(" \t\n"), "");
}

TEST(NodeTest, DeepTreesCopyMoveAndDestroyWithoutRecursion) {
  constexpr int kDepth = 100000;
  Node root;
  root.type = NodeType::Root;
  Node* at = &root;
  for (int i = 0; i < kDepth; ++i) {
    at->children.emplace_back();
    at = &at->children.back();
    at->tag = "g";
    at->kind = ElementKind::g;
  }
  Node copy = root;
  EXPECT_EQ(countKind(copy, ElementKind::g), static_cast<std::size_t>(kDepth));
  Node moved = std::move(copy);
  moved = root;  // copy-assign over a deep tree
  // Move-assigning a node's own descendant into it keeps the descendant's subtree.
  moved = std::move(moved.children[0].children[0]);
  EXPECT_EQ(countKind(moved, ElementKind::g), static_cast<std::size_t>(kDepth - 1));
}

}  // namespace
}  // namespace svgscene
