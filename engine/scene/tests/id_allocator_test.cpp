#include "scene/id_allocator.h"

#include <gtest/gtest.h>

#include "scene/reader.h"

namespace svgscene {
namespace {

TEST(IdAllocatorTest, CountsUpFromOneWithoutNonce) {
  Document doc = parse("<svg><rect/></svg>");
  IdAllocator ids(doc.root);
  EXPECT_EQ(ids.next(), "svg_1");
  EXPECT_EQ(ids.next(), "svg_2");
}

TEST(IdAllocatorTest, NonceOfTheSvgElementIsPartOfEveryId) {
  Document doc = parse("<svg se:nonce=\"7\"><rect/></svg>");
  IdAllocator ids(doc.root);
  EXPECT_EQ(ids.next(), "svg_7_1");
  EXPECT_EQ(ids.next(), "svg_7_2");
}

TEST(IdAllocatorTest, SkipsIdsTakenAnywhereInTheTree) {
  Document doc = parse(
      "<svg><defs><linearGradient id=\"svg_1\"/></defs>"
      "<pattern><rect xml:id=\"svg_3\"/></pattern><rect id=\"\"/></svg>");
  IdAllocator ids(doc.root);
  EXPECT_EQ(ids.next(), "svg_2");
  EXPECT_EQ(ids.next(), "svg_4");
  EXPECT_EQ(ids.next(), "svg_5");
}

TEST(IdAllocatorTest, BuiltOverTheSvgElementFindsNoNonce) {
  Document doc = parse("<svg nonce=\"n\"><rect id=\"svg_1\"/></svg>");
  const Node& svg = doc.root.children.front();
  IdAllocator ids(svg);
  EXPECT_EQ(ids.next(), "svg_2");
}

TEST(IdAllocatorTest, OneShotIdsRepeatOnAnUnchangedTree) {
  Document doc = parse("<svg nonce=\"n\"/>");
  EXPECT_EQ(next_svg_id(doc.root), "svg_n_1");
  EXPECT_EQ(next_svg_id(doc.root), "svg_n_1");
}

TEST(IdAllocatorTest, DeepNestingDoesNotExhaustTheStack) {
  Node root;
  root.type = NodeType::Root;
  Node* at = &root;
  for (int i = 0; i < 100000; ++i) {
    at = &at->children.emplace_back();
    at->tag = "g";
    at->kind = ElementKind::g;
  }
  Attr id;
  id.name = "id";
  id.has_value = true;
  id.value = "svg_1";
  at->attrs.push_back(id);
  IdAllocator ids(root);
  EXPECT_EQ(ids.next(), "svg_2");
}

}  // namespace
}  // namespace svgscene
