#include "facade/node_helpers.h"

#include <gtest/gtest.h>

#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using svgscene::Node;

// The first element of a parsed fragment.
Node element(const std::string& markup) {
  svgscene::Document doc = svgscene::parse(markup);
  for (Node& c : doc.root.children) {
    if (c.is_element()) return c;
  }
  return Node{};
}

TEST(NodeHelpers, ParseAndJoinStyle) {
  const auto decls = fnwa_parse_style("Fill : Red ;; stroke:;:x; opacity");
  ASSERT_EQ(decls.size(), 2u);
  EXPECT_EQ(decls[0], StyleDeclaration("fill", "Red"));
  EXPECT_EQ(decls[1], StyleDeclaration("stroke", ""));
  EXPECT_EQ(fnwa_join_style({{"fill", "red"}, {"stroke", "blue"}}), "fill: red; stroke: blue;");
  EXPECT_EQ(fnwa_join_style({}), "");
}

TEST(NodeHelpers, PropertiesInStyleOrAttribute) {
  Node e = element("<rect style='fill:;' fill=' #f00 '/>");
  EXPECT_EQ(fnwa_effective_property(e, "fill"), "#f00");

  Node s = element("<rect style='stroke: red'/>");
  fnwa_set_property(s, "fill", "blue");
  EXPECT_EQ(svgscene::serialize(s), "<rect style='stroke: red' fill=\"blue\"/>");
  fnwa_set_property(s, "stroke", "green");
  EXPECT_EQ(s.attr("style"), "stroke: green;");

  // Semicolons inside quotes or url() and comments do not split a declaration.
  Node q = element(
      "<text style='font-family: \"a;b\"; fill: url(\"#x;y\") !important; /* c */ stroke: red'/>");
  EXPECT_EQ(fnwa_effective_property(q, "fill"), "url(\"#x;y\")");
  EXPECT_EQ(fnwa_effective_property(q, "stroke"), "red");
  fnwa_set_property(q, "stroke", "blue");
  EXPECT_EQ(q.attr("style"), "font-family: \"a;b\"; fill: url(\"#x;y\") !important; stroke: blue;");

  Node r = element("<rect style='fill: red' fill='#000'/>");
  fnwa_remove_property(r, "fill");
  EXPECT_EQ(svgscene::serialize(r), "<rect/>");
  Node keep = element("<rect style='opacity: 1;stroke:red'/>");
  fnwa_remove_property(keep, "fill");
  EXPECT_EQ(svgscene::serialize(keep), "<rect style='opacity: 1;stroke:red'/>");
}

TEST(NodeHelpers, AttributeSetters) {
  // The reader keeps one attribute per name; code may still make repeats.
  Node e = element("<text x='1' serif:id='a' q='old'/>");
  e.attrs.insert(e.attrs.begin() + 1, svgscene::make_attr("x", "2"));
  e.attrs.push_back(svgscene::make_attr("serif:id", "b"));
  EXPECT_EQ(fnwa_attr_exact(e, "serif:id"), "b");
  EXPECT_EQ(fnwa_attr_exact(e, "id"), std::nullopt);
  fnwa_set_attr_exact(e, "q", "new");
  fnwa_set_attr_exact(e, "n", "v");
  fnwa_set_or_remove_attr(e, "x", std::nullopt);  // only the first goes
  ASSERT_EQ(e.attrs[0].name, "x");
  EXPECT_EQ(e.attrs[0].value, "2");
  EXPECT_EQ(e.attrs[2].emit(), " q='new'");
  EXPECT_EQ(e.attrs.back().emit(), " n=\"v\"");
  fnwa_remove_attrs_named(e, "serif:id");
  fnwa_set_or_remove_attr(e, "x", "2");  // equal: untouched
  fnwa_set_or_remove_attr(e, "y", "3");
  EXPECT_EQ(svgscene::serialize(e), "<text x=\"2\" q='new' n=\"v\" y=\"3\"/>");
  fnwa_remove_attr_local(e, "n");
  EXPECT_EQ(svgscene::serialize(e), "<text x=\"2\" q='new' y=\"3\"/>");
}

TEST(NodeHelpers, DisplayNames) {
  struct Case {
    const char* markup;
    const char* name;
  } cases[] = {
      {"<g id='svg_9'/>", ""},
      {"<g id='logo'/>", "logo"},
      {"<g label='' id='x'><title> Main </title></g>", "Main"},
      {"<g label='  '/>", "  "},
      {"<g inkscape:label='Sky' data-name='Sea'/>", "Sea"},
      {"<g serif:id='A &amp; B' id='svg_k3_7'/>", "A & B"},
      {"<g id='fnwa_guides'/>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(node_display_name(element(c.markup)), c.name) << c.markup;
}

TEST(NodeHelpers, GeneratedIds) {
  for (const char* id : {"", "fnwa_x", "svg_12", "svg_k3_7"}) EXPECT_TRUE(fnwa_is_generated_id(id));
  for (const char* id : {"svg_", "svg_a", "svg_1_x", "fnwa", "logo"}) {
    EXPECT_FALSE(fnwa_is_generated_id(id)) << id;
  }
}

}  // namespace
}  // namespace fenwa
