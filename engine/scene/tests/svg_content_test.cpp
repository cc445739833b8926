#include "scene/svg_content.h"

#include <gtest/gtest.h>

#include "scene/reader.h"

namespace svgscene {
namespace {

TEST(SvgContentTest, FirstSvgElementAmongDirectChildrenOnly) {
  Document doc = parse("<?xml version=\"1.0\"?><!--c--><svg id=\"a\"><svg id=\"b\"/></svg>");
  const Node* svg = svg_content(doc.root);
  ASSERT_NE(svg, nullptr);
  EXPECT_EQ(svg->attr("id"), "a");
  const Node* inner = svg_content(*svg);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->attr("id"), "b");
  EXPECT_EQ(svg_content(*inner), nullptr);

  Document nested = parse("<g><svg/></g>");
  EXPECT_EQ(svg_content(nested.root), nullptr);
}

}  // namespace
}  // namespace svgscene
