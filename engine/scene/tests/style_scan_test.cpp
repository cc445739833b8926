#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/style_decl.h"

namespace svgscene {
namespace {

TEST(ScanStyleProperty, FindsTheFirstDeclarationByThePlainScan) {
  struct Case {
    const char* style;
    const char* name;
    std::optional<std::string> value;  // the text between the colon and the end
  };
  const Case cases[] = {
      {"fill:red", "fill", "red"},
      {" FILL : red ; stroke:blue", "fill", " red "},
      {"stroke:blue;fill:red;fill:green", "fill", "red"},
      {"stroke:blue", "fill", std::nullopt},
      {"stroke:blue fill:red", "fill", std::nullopt},  // no ";": the scan ends
      {"a;fill:red", "fill", std::nullopt},            // the name runs to the colon
      {"", "fill", std::nullopt},
      {"fill", "fill", std::nullopt},
      {"fill:", "fill", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const std::string_view style = c.style;
    const std::optional<StyleScanHit> hit = scan_style_property(style, c.name);
    ASSERT_EQ(hit.has_value(), c.value.has_value());
    if (hit) {
      EXPECT_EQ(style.substr(hit->colon + 1, hit->value_end - hit->colon - 1), *c.value);
    }
  }
}

TEST(NodeRemoveAttr, RemovesEveryAttributeOfTheLocalNameInPlace) {
  Node n =
      parse("<rect filter='a' x='1' svg:filter='b' filterx='c' filter='d'/>").root.children.front();
  fnwa_node_remove_attr(n, "filter");
  ASSERT_EQ(n.attrs.size(), 2u);
  EXPECT_EQ(n.attrs[0].name, "x");
  EXPECT_EQ(n.attrs[1].name, "filterx");
}

}  // namespace
}  // namespace svgscene
