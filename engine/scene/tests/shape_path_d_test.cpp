#include "scene/shape_path_d.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/reader.h"

namespace svgscene {
namespace {

Node element(const std::string& markup) {
  Document doc = parse(markup);
  for (const Node& c : doc.root.children) {
    if (c.is_element()) return c;
  }
  return Node{};
}

struct Case {
  const char* markup;
  const char* outline;
  const char* spine;
};

TEST(ShapePathD, OutlinesAndSpines) {
  const Case cases[] = {
      {"<rect width='10' height='20' rx='2'/>",
       "M2,0L8,0A2,2 0 0 1 10,2L10,18A2,2 0 0 1 8,20L2,20A2,2 0 0 1 0,18L0,2A2,2 0 0 1 2,0Z",
       nullptr},
      {"<rect width='10' height='20'/>", "M0,0L10,0L10,20L0,20Z", nullptr},
      // Radii clamp to half the size; zero-length straight runs are still written.
      {"<rect width='20' height='10' rx='50'/>",
       "M10,0L10,0A10,5 0 0 1 20,5L20,5A10,5 0 0 1 10,10L10,10A10,5 0 0 1 0,5L0,5A10,5 0 0 1 "
       "10,0Z",
       nullptr},
      {"<rect x='1' y='2' width='10px' height='4' ry='1'/>",
       "M2,2L10,2A1,1 0 0 1 11,3L11,5A1,1 0 0 1 10,6L2,6A1,1 0 0 1 1,5L1,3A1,1 0 0 1 2,2Z",
       nullptr},
      {"<rect width='0' height='5'/>", "", nullptr},
      {"<rect width='5' height='auto'/>", "", nullptr},
      {"<circle r='10'/>",
       "M-10,0C-10,-5.523 -5.523,-10 0,-10C5.523,-10 10,-5.523 10,0C10,5.523 5.523,10 0,10C-5.523,"
       "10 -10,5.523 -10,0Z",
       nullptr},
      {"<ellipse cx='1' cy='1' rx='2' ry='1'/>",
       "M-1,1C-1,0.448 -0.105,0 1,0C2.105,0 3,0.448 3,1C3,1.552 2.105,2 1,2C-0.105,2 -1,1.552 "
       "-1,1Z",
       nullptr},
      {"<circle r='0'/>", "", nullptr},
      {"<ellipse rx='5'/>", "", nullptr},
      {"<polygon points='0,0 10,0 10,10'/>", "M0,0L10,0L10,10Z", nullptr},
      {"<polyline points='0,0 10,0 10,10'/>", "M0,0L10,0L10,10", nullptr},
      {"<polygon points=''/>", "", nullptr},
      {"<polygon/>", "", nullptr},
      {"<polygon points='0,0 10'/>", "M0,0Z", nullptr},
      {"<polyline points='0,0 10'/>", "M0,0", nullptr},
      {"<path d='M 0 0 L oops'/>", "M 0 0 L oops", nullptr},
      {"<path/>", "", nullptr},
      {"<line x2='10' y2='5'/>", "", "M0,0L10,5"},
      {"<line x1='3' y1='3' x2='3' y2='3'/>", "", ""},
      {"<svg:rect xmlns:svg='http://www.w3.org/2000/svg' width='1' height='1'/>",
       "M0,0L1,0L1,1L0,1Z", nullptr},
      {"<RECT width='1' height='1'/>", "", nullptr},
      {"<g/>", "", nullptr},
      {"<text>a</text>", "", nullptr},
      {"<use href='#a'/>", "", nullptr},
      // Sizes beyond the double range give no outline rather than one written with zeros.
      {"<rect width='1e999' height='1'/>", "", nullptr},
      {"<rect x='1e308' width='1e308' height='1'/>", "", nullptr},
      {"<circle r='1e999'/>", "", nullptr},
      {"<polygon points='0,0 1e999,0 1,1'/>", "", nullptr},
      {"<line x2='1e999'/>", "", ""},
      // The transform is not applied.
      {"<rect width='1' height='1' transform='scale(3)'/>", "M0,0L1,0L1,1L0,1Z", nullptr},
  };
  for (const Case& c : cases) {
    const Node n = element(c.markup);
    EXPECT_EQ(shape_to_path_d(n), c.outline) << c.markup;
    EXPECT_EQ(shape_to_spine_d(n), c.spine ? c.spine : c.outline) << c.markup;
  }
}

TEST(ShapePathD, NonElementHasNoSpine) {
  Node text;
  text.type = NodeType::Text;
  text.text = "x";
  EXPECT_EQ(shape_to_spine_d(text), "");
  EXPECT_EQ(shape_to_path_d(text), "");
}

TEST(ShapePathD, ThreeDecimals) {
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"}, {3.0004, "3"}, {1.23456, "1.235"}, {-5.5228, "-5.523"}, {1e300, "1e+300"}};
  for (const auto& [v, want] : cases) EXPECT_EQ(format_js_number_3(v), want) << v;
}

}  // namespace
}  // namespace svgscene
