#include "scene/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

std::vector<SegKind> kinds(const PathData& p) {
  std::vector<SegKind> k;
  for (const PathSeg& s : p.segs) k.push_back(s.kind);
  return k;
}

// The first element below `n` (or `n` itself) whose tag is `tag`, depth first.
const Node* find_tag(const Node& n, std::string_view tag) {
  if (n.is_element() && n.tag == tag) return &n;
  for (const Node& c : n.children) {
    if (const Node* f = find_tag(c, tag)) return f;
  }
  return nullptr;
}

Node element(const char* markup) {
  Document doc = parse(markup);
  for (const Node& c : doc.root.children) {
    if (c.is_element()) return c;
  }
  return Node{};
}

void expect_mat(const Mat3& m, Mat3 want, const std::string& what) {
  EXPECT_NEAR(m.a, want.a, 1e-12) << what;
  EXPECT_NEAR(m.b, want.b, 1e-12) << what;
  EXPECT_NEAR(m.c, want.c, 1e-12) << what;
  EXPECT_NEAR(m.d, want.d, 1e-12) << what;
  EXPECT_NEAR(m.e, want.e, 1e-12) << what;
  EXPECT_NEAR(m.f, want.f, 1e-12) << what;
}

TEST(ParseTransform, Lists) {
  const double t = std::tan(30 * 3.141592653589793 / 180);
  const struct {
    const char* text;
    Mat3 want;
  } cases[] = {
      {"", {}},
      {"translate(10)", {1, 0, 0, 1, 10, 0}},
      {"scale(2)", {2, 0, 0, 2, 0, 0}},
      {"scale(2, 3)", {2, 0, 0, 3, 0, 0}},
      {"translate(10,20) scale(2)", {2, 0, 0, 2, 10, 20}},
      {"scale(2) translate(10,20)", {2, 0, 0, 2, 20, 40}},
      {"rotate(90, 10)", {0, 1, -1, 0, 0, 0}},
      {"rotate(90 10 10)", {0, 1, -1, 0, 20, 0}},
      {"matrix(1 2 3 4 5)", {}},
      {"matrix(1,2,3,4,5,6,7)", {1, 2, 3, 4, 5, 6}},
      {"Translate(5) translate(1)", {1, 0, 0, 1, 1, 0}},
      {"translate 5", {}},
      {"translate(5) 7 scale(2)", {1, 0, 0, 1, 5, 0}},
      {"translate(5 scale(2)", {2, 0, 0, 2, 5, 0}},
      {"translate(), scale(2)", {2, 0, 0, 2, 0, 0}},
      {" ,translate (3)\t,\nskewX(30)", {1, 0, t, 1, 3, 0}},
      {"skewY(30)", {1, t, 0, 1, 0, 0}},
  };
  for (const auto& c : cases) expect_mat(parse_transform(c.text), c.want, c.text);
}

TEST(ParseTransform, CssSyntax) {
  const double t = std::tan(30 * M_PI / 180);
  const struct {
    const char* text;
    bool reads;
    Mat3 want;
  } cases[] = {
      {"translate(10px, 5px)", true, {1, 0, 0, 1, 10, 5}},
      {"translateX(4) translateY(2px)", true, {1, 0, 0, 1, 4, 2}},
      {"rotate(0.25turn)", true, {0, 1, -1, 0, 0, 0}},
      {"rotate(90)", true, {0, 1, -1, 0, 0, 0}},
      {"scale(2) scaleY(3)", true, {2, 0, 0, 6, 0, 0}},
      {"skew(30deg)", true, {1, 0, t, 1, 0, 0}},
      {"none", true, {}},
      {"translate(1em)", false, {}},
      {"rotate(90 10 10)", false, {}},
      {"translate(10px", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    const std::optional<Mat3> m = parse_css_transform(c.text);
    EXPECT_EQ(m.has_value(), c.reads) << c.text;
    if (m && c.reads) expect_mat(*m, c.want, c.text);
  }
  // A style declaration wins over the attribute; one that does not read leaves it.
  Document doc = parse(
      "<svg><rect id='a' transform='scale(2)' style='transform: translate(3px, 4px)'/>"
      "<rect id='b' transform='scale(2)' style='transform: bogus(1)'/></svg>");
  expect_mat(local_transform(doc.root.children[0].children[0]), Mat3{1, 0, 0, 1, 3, 4}, "style");
  expect_mat(local_transform(doc.root.children[0].children[1]), Mat3{2, 0, 0, 2, 0, 0}, "attr");
}

TEST(ParseTransform, NonFiniteArgumentsDoNotCrash) {
  const Mat3 m = parse_transform("rotate(1e999) skewX(90) scale(1e999)");
  EXPECT_FALSE(m.isIdentity());
}

TEST(ParsePoints, StopsAtTheFirstUnreadableNumber) {
  EXPECT_EQ(parse_points("0,0 10,10 20").size(), 2u);
  EXPECT_EQ(parse_points("0,0 x 10,10").size(), 1u);
  EXPECT_EQ(parse_points("").size(), 0u);
  const auto pts = parse_points(" 1-2,3e1 .5");
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0].y, -2);
  EXPECT_EQ(pts[1].x, 30);
  EXPECT_EQ(pts[1].y, 0.5);
}

TEST(RectToPath, CornersAndRadii) {
  using K = SegKind;
  const std::vector<K> sharp{K::MoveTo, K::LineTo, K::LineTo, K::LineTo, K::Close};
  const std::vector<K> round{K::MoveTo, K::LineTo, K::ArcTo,  K::LineTo, K::ArcTo,
                             K::LineTo, K::ArcTo,  K::LineTo, K::ArcTo,  K::Close};
  EXPECT_TRUE(rect_to_path(0, 0, 0, 10, -1, -1).segs.empty());
  EXPECT_TRUE(rect_to_path(0, 0, 10, -1, -1, -1).segs.empty());
  EXPECT_TRUE(rect_to_path(0, 0, NAN, 10, -1, -1).segs.empty());
  EXPECT_EQ(kinds(rect_to_path(1, 2, 10, 20, -1, -1)), sharp);
  EXPECT_EQ(kinds(rect_to_path(0, 0, 10, 20, 5, 0)), sharp);

  const PathData r = rect_to_path(0, 0, 40, 20, 30, -1);  // rx 30 clamps to 20, ry to 10
  ASSERT_EQ(kinds(r), round);
  EXPECT_EQ(r.segs[0].pts[0].x, 20);
  EXPECT_EQ(r.segs[2].rx, 20);
  EXPECT_EQ(r.segs[2].ry, 10);
  EXPECT_TRUE(r.segs[2].sweep);
  EXPECT_FALSE(r.segs[2].large_arc);
  EXPECT_TRUE(r.ok);

  const PathData only_ry = rect_to_path(0, 0, 40, 40, NAN, 5);
  EXPECT_EQ(only_ry.segs[2].rx, 5);
  const PathData both = rect_to_path(0, 0, 40, 40, 3, 4);
  EXPECT_EQ(both.segs[2].rx, 3);
  EXPECT_EQ(both.segs[2].ry, 4);
  const Rect b = rect_to_path(0, 0, 40, 20, 5, 5).bbox();
  EXPECT_NEAR(b.x1, 40, 1e-9);
  EXPECT_NEAR(b.y1, 20, 1e-9);
}

TEST(OtherShapes, EllipsesLinesAndPolylines) {
  using K = SegKind;
  EXPECT_EQ(kinds(ellipse_to_path(5, 5, 3, 2)),
            (std::vector<K>{K::MoveTo, K::ArcTo, K::ArcTo, K::Close}));
  EXPECT_TRUE(ellipse_to_path(5, 5, 3, 0).segs.empty());
  EXPECT_TRUE(circle_to_path(5, 5, 0).segs.empty());
  EXPECT_EQ(circle_to_path(1, 2, 3).segs[1].pts[0].x, -2);
  EXPECT_EQ(kinds(line_to_path(1, 1, 1, 1)), (std::vector<K>{K::MoveTo, K::LineTo}));
  EXPECT_TRUE(polyline_to_path({}, true).segs.empty());
  EXPECT_EQ(kinds(polyline_to_path({{1, 1}}, true)), (std::vector<K>{K::MoveTo, K::Close}));
  EXPECT_EQ(kinds(polyline_to_path({{1, 1}, {2, 2}}, false)),
            (std::vector<K>{K::MoveTo, K::LineTo}));
}

TEST(NodeGeometry, ByElementKind) {
  using K = SegKind;
  const struct {
    const char* markup;
    std::size_t segs;
    bool ok;
  } cases[] = {
      {"<rect width='0' height='5'/>", 0, true},
      {"<rect width='50%' height='5'/>", 5, true},
      {"<rect width='10' height='5' rx='5'/>", 10, true},
      {"<ellipse rx='5'/>", 4, true},  // a radius left auto takes the other
      {"<ellipse ry='5' rx='auto'/>", 4, true},
      {"<ellipse rx='-5'/>", 0, true},  // negative: no shape
      {"<ellipse/>", 0, true},
      {"<circle r='0'/>", 0, true},
      {"<circle r='2'/>", 4, true},
      {"<line x2='3'/>", 2, true},
      {"<polyline points='0,0 10,10 20'/>", 2, true},
      {"<polygon points='0,0 10,10 20 20'/>", 4, true},
      {"<path d='M0 0 L5 5 X'/>", 2, false},
      {"<path/>", 0, true},
      {"<image width='4' height='3' rx='1'/>", 5, true},
      {"<g><rect width='1' height='1'/></g>", 0, true},
      {"<text>hi</text>", 0, true},
      {"<use href='#a' width='5' height='5'/>", 0, true},
      {"<svg width='5' height='5'/>", 0, true},
  };
  for (const auto& c : cases) {
    const PathData p = node_geometry(element(c.markup));
    EXPECT_EQ(p.segs.size(), c.segs) << c.markup;
    EXPECT_EQ(p.ok, c.ok) << c.markup;
  }
  const PathData img = node_geometry(element("<image x='1' y='2' width='4' height='3' rx='1'/>"));
  EXPECT_EQ(kinds(img), (std::vector<K>{K::MoveTo, K::LineTo, K::LineTo, K::LineTo, K::Close}));
  EXPECT_EQ(img.segs[2].pts[0].x, 5);
  EXPECT_EQ(img.segs[2].pts[0].y, 5);
  Node text;
  text.type = NodeType::Text;
  text.kind = ElementKind::rect;
  EXPECT_TRUE(node_geometry(text).segs.empty());
}

TEST(NodeGeometry, AbsurdShapeAttributesStayBounded) {
  const char* markups[] = {
      "<circle r='1e999'/>",
      "<circle r='inf' cx='nan'/>",
      "<ellipse rx='1e300' ry='1e300'/>",
      "<rect width='1e999' height='1e999' rx='nan' ry='1e999'/>",
      "<rect width='10' height='10' rx='inf'/>",
      "<path d='M0 0 A1e999 1e999 0 1 1 1e308 1e308'/>",
  };
  for (const char* m : markups) {
    PathData p = node_geometry(element(m));
    std::size_t points = 0;
    for (const Polyline& l : p.flatten(0.25)) points += l.size();
    EXPECT_LE(points, 64u) << m;
    p.contains(Point{0, 0}, false);
    p.distanceToOutline(Point{0, 0});
    p.applyTransform(Mat3{2, 0, 0, 2, 0, 0});
    EXPECT_LE(p.segs.size(), 20u) << m;
  }
}

TEST(Transforms, LocalAndAbsolute) {
  Document doc = parse(
      "<svg transform='scale(3)'><g id='g' transform='translate(10, 0)'>"
      "<path id='p' transform='scale(2)' d='M0 0'/></g><rect transform=''/></svg>");
  const Node* path = find_tag(doc.root, "path");
  const Node* rect = find_tag(doc.root, "rect");
  const Node* svg = find_tag(doc.root, "svg");
  ASSERT_TRUE(path && rect && svg);
  expect_mat(local_transform(*path), Mat3{2, 0, 0, 2, 0, 0}, "local");
  EXPECT_TRUE(local_transform(*rect).isIdentity());
  EXPECT_TRUE(local_transform(doc.root).isIdentity());
  expect_mat(absolute_transform(doc.root, path->nid), Mat3{6, 0, 0, 6, 30, 0}, "absolute");
  expect_mat(absolute_transform(doc.root, svg->nid), Mat3{3, 0, 0, 3, 0, 0}, "svg");
  EXPECT_TRUE(absolute_transform(doc.root, doc.root.nid).isIdentity());
  EXPECT_TRUE(absolute_transform(doc.root, 999999).isIdentity());
}

TEST(Transforms, Inverse) {
  const Mat3 m = Mat3{2, 1, -1, 3, 5, -7};
  const std::optional<Mat3> inv = invert_transform(m);
  ASSERT_TRUE(inv);
  expect_mat(m.mul(*inv), Mat3{}, "m x inverse");
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(invert_transform(Mat3{0, 0, 0, 0, 1, 1}));        // singular
  EXPECT_FALSE(invert_transform(Mat3{1e-7, 0, 0, 1e-6, 0, 0}));  // determinant below 1e-12
  EXPECT_FALSE(invert_transform(Mat3{std::nan(""), 0, 0, 1, 0, 0}));
  EXPECT_FALSE(invert_transform(Mat3{1, 0, 0, 1, inf, 0}));
}

}  // namespace
}  // namespace svgscene
