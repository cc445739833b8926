#include "scene/boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/reader.h"

namespace svgscene {
namespace {

const Node* by_id(const Node& n, std::string_view id) {
  if (n.is_element() && n.attr("id") == id) return &n;
  for (const Node& c : n.children) {
    if (const Node* f = by_id(c, id)) return f;
  }
  return nullptr;
}

// A stand-in for the canvas view's measure: a text is 20 wide and 10 high above its baseline
// point, and "fail" in its class makes the measure fail.
bool fake_measure(const Node&, const Node& node, Rect& out) {
  if (node.attr("class") == "fail") return false;
  if (node.attr("class") == "empty") return true;  // leaves the empty value
  const double x = node.num("x", 0);
  const double y = node.num("y", 0);
  out = Rect{x, y - 10, x + 20, y};
  return true;
}

class Boxes : public ::testing::Test {
 protected:
  void TearDown() override { set_text_box_measure(nullptr); }
};

void expect_rect(const Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(r.x0, x0, 1e-9);
  EXPECT_NEAR(r.y0, y0, 1e-9);
  EXPECT_NEAR(r.x1, x1, 1e-9);
  EXPECT_NEAR(r.y1, y1, 1e-9);
}

TEST_F(Boxes, TextLocalBoxThroughTheHook) {
  Document doc = parse(
      "<svg><text id='t' x='5' y='30'>a</text><text id='f' class='fail'>b</text>"
      "<text id='e' class='empty'>c</text><svg:text id='p' x='1' y='10'/>"
      "<tspan id='s'/><rect id='r'/></svg>");
  const Node& root = doc.root;
  Rect out{7, 7, 7, 7};
  EXPECT_FALSE(text_local_box(root, *by_id(root, "t"), out));  // no hook yet
  set_text_box_measure(&fake_measure);
  EXPECT_TRUE(text_local_box(root, *by_id(root, "t"), out));
  expect_rect(out, 5, 20, 25, 30);
  EXPECT_TRUE(text_local_box(root, *by_id(root, "p"), out));  // prefixed tag, local name text
  Rect untouched{7, 7, 7, 7};
  for (const char* id : {"f", "e", "s", "r"}) {
    EXPECT_FALSE(text_local_box(root, *by_id(root, id), untouched)) << id;
  }
  expect_rect(untouched, 7, 7, 7, 7);
}

TEST_F(Boxes, ClipRegionBox) {
  Document doc = parse(
      "<svg><defs><clipPath id='c1' transform='translate(5,0)'><rect width='10' height='10'/>"
      "</clipPath><clipPath id='obb' clipPathUnits='objectBoundingBox'><rect width='1' "
      "height='1'/></clipPath><clipPath id='ct'><text x='0' y='50'>t</text></clipPath>"
      "<clipPath id='nested'><g transform='scale(2)'><g><circle cx='5' cy='5' r='5'/></g></g>"
      "<use href='#c1'/></clipPath><clipPath id='none'/></defs>"
      "<rect id='r1' width='1' height='1'/><g id='g1'/>"
      "<rect id='a' clip-path='url(#c1 )'/><rect id='b' clip-path='#c1'/>"
      "<rect id='n' clip-path='none'/><rect id='toRect' clip-path='url(#r1)'/>"
      "<rect id='toG' clip-path='url(#g1)'/><rect id='o' clip-path='url(#obb)'/>"
      "<rect id='t' clip-path='url(#ct)'/><rect id='nest' clip-path='url(#nested)'/>"
      "<rect id='empty' clip-path='url(#none)'/><rect id='hash' clip-path='url(#)'/>"
      "<rect id='sp' clip-path='url(# c1)'/></svg>");
  const Node& root = doc.root;
  const Mat3 id;
  Rect out;
  ASSERT_TRUE(clip_region_box(root, *by_id(root, "a"), id, out));
  expect_rect(out, 5, 0, 15, 10);
  ASSERT_TRUE(clip_region_box(root, *by_id(root, "b"), Mat3{2, 0, 0, 2, 1, 1}, out));
  expect_rect(out, 11, 1, 31, 21);
  ASSERT_TRUE(clip_region_box(root, *by_id(root, "nest"), id, out));
  expect_rect(out, 0, 0, 20, 20);  // groups entered, the use adds nothing

  Rect untouched{7, 7, 7, 7};
  for (const char* e : {"n", "toRect", "toG", "o", "t", "empty", "hash", "sp", "r1"}) {
    EXPECT_FALSE(clip_region_box(root, *by_id(root, e), id, untouched)) << e;
  }
  expect_rect(untouched, 7, 7, 7, 7);

  set_text_box_measure(&fake_measure);
  ASSERT_TRUE(clip_region_box(root, *by_id(root, "t"), Mat3{1, 0, 0, 1, 0, 5}, out));
  expect_rect(out, 0, 45, 20, 55);
}

TEST_F(Boxes, ClipVisibleBox) {
  Document doc = parse(
      "<svg><clipPath id='c'><rect width='10' height='10'/></clipPath>"
      "<rect id='a' clip-path='url(#c)'/><rect id='free'/></svg>");
  const Node& a = *by_id(doc.root, "a");
  const Mat3 id;
  expect_rect(clip_visible_box(doc.root, a, id, Rect{20, 20, 30, 30}), 0, 0, 10, 10);
  expect_rect(clip_visible_box(doc.root, a, id, Rect{5, 5, 30, 30}), 5, 5, 10, 10);
  expect_rect(clip_visible_box(doc.root, a, id, Rect{}), 0, 0, 10, 10);
  expect_rect(clip_visible_box(doc.root, *by_id(doc.root, "free"), id, Rect{5, 5, 30, 30}), 5, 5,
              30, 30);
}

TEST_F(Boxes, GradientUnits) {
  const Mat3 u = gradient_unit_to_user(true, Mat3{}, Rect{10, 20, 10, 60});
  EXPECT_EQ(u.a, 1);
  EXPECT_EQ(u.d, 40);
  EXPECT_EQ(u.e, 10);
  EXPECT_EQ(u.f, 20);
  const Mat3 e = gradient_unit_to_user(true, Mat3{1, 0, 0, 1, 0.5, 0}, Rect{});
  EXPECT_EQ(e.a, 1);
  EXPECT_EQ(e.e, 1.5);  // the empty value's corner (1, 1), then the translation
  EXPECT_TRUE(gradient_unit_to_user(false, Mat3{}, Rect{0, 0, 5, 5}).isIdentity());
}

TEST_F(Boxes, GradientDefinitions) {
  std::string chain = "<svg><defs>";
  // g0 -> g1 -> ... -> g19; only g16 carries a transform, beyond the 15 hops.
  for (int i = 0; i < 20; ++i) {
    chain += "<linearGradient id='g" + std::to_string(i) + "'";
    if (i < 19) chain += " href='#g" + std::to_string(i + 1) + "'";
    if (i == 15) chain += " gradientUnits='userSpaceOnUse'";
    if (i == 16) chain += " gradientTransform='scale(3)'";
    chain += "/>";
  }
  chain +=
      "<linearGradient id='self' xlink:href='#self' gradientTransform='translate(1 2)'/>"
      "<linearGradient id='lost' href='#nowhere'/>"
      "<radialGradient id='us' gradientUnits=' UserSpaceOnUSE '/>"
      "<linearGradient id='base' gradientUnits='userSpaceOnUse' "
      "gradientTransform='scale(2)'/><linearGradient id='derived' href='#base' "
      "gradientTransform='translate(4)'/></defs>"
      "<g transform='translate(100 0)'><rect id='painted' transform='scale(10)'/></g></svg>";
  Document doc = parse(chain);
  const Node& root = doc.root;
  const Rect box{0, 0, 10, 20};
  Mat3 out;

  ASSERT_TRUE(gradient_def_to_user(root, *by_id(root, "g0"), box, out));
  EXPECT_EQ(out.a, 1);  // user space from g15; the transform of g16 is out of reach
  EXPECT_EQ(out.d, 1);

  ASSERT_TRUE(gradient_def_to_user(root, *by_id(root, "self"), box, out));
  EXPECT_EQ(out.a, 10);  // object bounding box
  EXPECT_EQ(out.e, 10);  // (w·1 + 0)
  EXPECT_EQ(out.f, 40);  // (h·2 + 0)

  ASSERT_TRUE(gradient_def_to_user(root, *by_id(root, "us"), Rect{}, out));
  EXPECT_TRUE(out.isIdentity());
  Mat3 untouched{7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(gradient_def_to_user(root, *by_id(root, "lost"), Rect{}, untouched));
  EXPECT_EQ(untouched.a, 7);

  ASSERT_TRUE(gradient_def_to_user(root, *by_id(root, "derived"), box, out));
  EXPECT_EQ(out.a, 1);  // own transform wins, units inherited
  EXPECT_EQ(out.e, 4);

  ASSERT_TRUE(
      gradient_def_to_document(root, *by_id(root, "painted"), *by_id(root, "derived"), box, out));
  EXPECT_EQ(out.a, 10);
  EXPECT_EQ(out.e, 140);
}

TEST_F(Boxes, StrokeOutset) {
  Document doc = parse(
      "<svg><rect id='none' stroke='none' stroke-width='4'/><rect id='empty' stroke=''/>"
      "<rect id='bare'/><rect id='cap' stroke='None' stroke-width='4'/>"
      "<rect id='out' stroke='red' stroke-width='4' data-fnwa-stroke-align=' Outside\t'/>"
      "<rect id='in' stroke='red' data-fnwa-stroke-align='inside'/>"
      "<rect id='ctr' stroke='red' data-fnwa-stroke-align='center'/></svg>");
  const Node& root = doc.root;
  EXPECT_EQ(stroke_outset(*by_id(root, "none"), 1), 0);
  EXPECT_EQ(stroke_outset(*by_id(root, "empty"), 1), 0);
  EXPECT_EQ(stroke_outset(*by_id(root, "bare"), 1), 0);
  EXPECT_EQ(stroke_outset(*by_id(root, "cap"), 1), 2);
  EXPECT_EQ(stroke_align_fraction(*by_id(root, "out")), 1);
  EXPECT_EQ(stroke_outset(*by_id(root, "out"), 2), 8);
  EXPECT_EQ(stroke_outset(*by_id(root, "in"), 1), 0);
  EXPECT_EQ(stroke_align_fraction(*by_id(root, "ctr")), 0.5);
  EXPECT_EQ(stroke_outset(*by_id(root, "ctr"), 1), 0.5);
}

}  // namespace
}  // namespace svgscene
