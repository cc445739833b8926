#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/node_builders.h"
#include "text/editing/area_text.h"
#include "text/editing/tests/editor_test_util.h"
#include "text/editing/text_editor.h"

namespace svgscene {
namespace {

using testing::nid_of;
using testing::svg_doc;
using testing::TextFixture;

TEST(AreaFrames, FrameFromAttributes) {
  struct Case {
    const char* attrs;
    AreaFrame frame;
  } cases[] = {
      {R"(x="10" y="20" data-fnwa-area="200,50")", {10, 20, 200, 50}},
      {R"(data-fnwa-area="200")", {0, 0, 200, 1}},
      {R"(data-fnwa-area="-5,10")", {0, 0, 1, 10}},
      {R"(data-fnwa-area="30 ,10")", {0, 0, 30, 1}},  // the comma must follow the number
      {R"(data-fnwa-area="0,abc")", {0, 0, 1, 1}},
      {R"(x="inf" y="nan" data-fnwa-area="inf,1e999")", {0, 0, 1, 1}},
      {R"(x="5")", {5, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    TextFixture fx(c.attrs, "");
    TextEditor ed(fx.scene, fx.nid);
    const AreaFrame f = ed.readAreaFrame(fx.nid);
    EXPECT_EQ(f.x, c.frame.x) << c.attrs;
    EXPECT_EQ(f.y, c.frame.y) << c.attrs;
    EXPECT_EQ(f.w, c.frame.w) << c.attrs;
    EXPECT_EQ(f.h, c.frame.h) << c.attrs;
  }
  TextFixture fx("", "");
  TextEditor ed(fx.scene, fx.nid);
  const AreaFrame missing = ed.readAreaFrame(987654);
  EXPECT_EQ(missing.x, 0);
  EXPECT_EQ(missing.w, 1);
}

TEST(AreaFrames, AttributesAndFallbacks) {
  struct Case {
    const char* attrs;
    double size;
    double hscale;
    bool kerning;
    double leading;
    bool auto_leading;
    const char* valign;
  } cases[] = {
      {R"(font-size="12px")", 12, 1, true, 14.4, true, "top"},
      {R"(font-size="0")", 16, 1, true, 19.2, true, "top"},
      {R"(font-size="big")", 16, 1, true, 19.2, true, "top"},
      {R"(font-size="inf")", 16, 1, true, 19.2, true, "top"},
      {R"(data-fnwa-hscale="150")", 16, 1.5, true, 19.2, true, "top"},
      {R"(data-fnwa-hscale="-3")", 16, 1, true, 19.2, true, "top"},
      {R"(font-kerning="normal" data-fnwa-kerning="off")", 16, 1, false, 19.2, true, "top"},
      {R"(font-kerning="none" data-fnwa-kerning="")", 16, 1, false, 19.2, true, "top"},
      {R"(font-kerning="none" data-fnwa-kerning="yes")", 16, 1, true, 19.2, true, "top"},
      {R"(data-fnwa-leading="auto")", 16, 1, true, 19.2, true, "top"},
      {R"(data-fnwa-leading="0")", 16, 1, true, 19.2, true, "top"},
      {R"(data-fnwa-leading="nan")", 16, 1, true, 19.2, true, "top"},
      {R"(data-fnwa-leading="24" data-fnwa-valign="center")", 16, 1, true, 24, false, "center"},
      {R"(data-fnwa-valign="middle")", 16, 1, true, 19.2, true, "top"},
      {R"(data-fnwa-valign="justify")", 16, 1, true, 19.2, true, "justify"},
  };
  for (const Case& c : cases) {
    TextFixture fx(c.attrs, "");
    TextEditor ed(fx.scene, fx.nid);
    const AreaAttrs a = ed.readAreaAttrs(fx.nid);
    EXPECT_DOUBLE_EQ(a.font.size, c.size) << c.attrs;
    EXPECT_DOUBLE_EQ(a.font.hscale, c.hscale) << c.attrs;
    EXPECT_EQ(a.font.kerning, c.kerning) << c.attrs;
    EXPECT_DOUBLE_EQ(a.leading, c.leading) << c.attrs;
    EXPECT_EQ(a.auto_leading, c.auto_leading) << c.attrs;
    EXPECT_EQ(a.valign, c.valign) << c.attrs;
  }

  TextFixture fx(R"(font-family="" data-fnwa-indent-left="4.5" data-fnwa-hyphenate="2")"
                 R"( data-fnwa-inset="5" data-fnwa-para-engine="skia" data-fnwa-align="jc")",
                 "");
  TextEditor ed(fx.scene, fx.nid);
  const AreaAttrs a = ed.readAreaAttrs(fx.nid);
  EXPECT_EQ(a.font.family, "");  // present, even empty: kept
  EXPECT_EQ(a.indent_left, 4.5);
  EXPECT_TRUE(a.hyphenate);
  EXPECT_TRUE(a.para_engine);
  EXPECT_EQ(a.align, "jc");
  EXPECT_EQ(a.insets[0], 0);  // a 1 x 1 frame leaves no room for insets
  const AreaAttrs missing = ed.readAreaAttrs(987654);
  EXPECT_FALSE(missing.auto_leading);
  EXPECT_EQ(missing.leading, 19.2);
  EXPECT_EQ(missing.font.family, "sans-serif");
}

TEST(AreaFrames, Insets) {
  struct Case {
    const char* text;
    double w;
    double h;
    double top, right, bottom, left;
  } cases[] = {
      {"5", 100, 100, 5, 5, 5, 5},           {"1,2,3", 100, 100, 1, 1, 1, 1},
      {"1,2,3,4,5", 100, 100, 1, 2, 3, 4},   {"-1,x,3,4", 100, 100, 0, 0, 3, 4},
      {"1,2,3,", 100, 100, 1, 2, 3, 0},      {"", 100, 100, 0, 0, 0, 0},
      {"0,60,0,60", 101, 100, 0, 50, 0, 50}, {"0,60,0,60", 1, 100, 0, 0, 0, 0},
      {"inf,nan,2,2", 100, 100, 0, 0, 2, 2},
  };
  for (const Case& c : cases) {
    const auto in = resolve_area_insets(c.text, c.w, c.h);
    EXPECT_DOUBLE_EQ(in[0], c.top) << c.text;
    EXPECT_DOUBLE_EQ(in[1], c.right) << c.text;
    EXPECT_DOUBLE_EQ(in[2], c.bottom) << c.text;
    EXPECT_DOUBLE_EQ(in[3], c.left) << c.text;
  }
}

TEST(AreaFrames, SpacingInPx) {
  struct Case {
    const char* text;
    double px;
  } cases[] = {{"0.1em", 2}, {"3pt", 4},  {"2", 2}, {"2px", 2},  {" normal ", 0},
               {"2 em", 2},  {"50%", 50}, {"", 0},  {"wide", 0}, {"inf", 0}};
  for (const Case& c : cases) {
    AreaFont f;
    f.size = 20;
    f.letter_spacing = c.text;
    f.word_spacing = c.text;
    EXPECT_DOUBLE_EQ(area_letter_spacing_px(f), c.px) << c.text;
    EXPECT_DOUBLE_EQ(area_word_spacing_px(f), c.px) << c.text;
  }
}

TEST(AreaFrames, ParagraphOverrides) {
  AreaAttrs attrs;
  attrs.leading = 20;
  attrs.auto_leading = false;
  attrs.align = "c";
  AreaParaOverride auto_and_fixed;
  auto_and_fixed.auto_leading = true;
  auto_and_fixed.leading = 30;
  AreaParaOverride fixed;
  fixed.leading = 30;
  fixed.align = "";
  fixed.hyphenate = 5;
  AreaParaOverride false_auto;
  false_auto.auto_leading = false;
  attrs.paras = {auto_and_fixed, fixed, false_auto};

  const AreaPara p0 = resolve_area_para(attrs, 0);
  EXPECT_TRUE(p0.auto_leading);
  EXPECT_EQ(p0.leading, 20);
  const AreaPara p1 = resolve_area_para(attrs, 1);
  EXPECT_FALSE(p1.auto_leading);
  EXPECT_EQ(p1.leading, 30);
  EXPECT_EQ(p1.align, "");  // an empty override is an override
  EXPECT_EQ(p1.hyphenate, 1);
  const AreaPara p2 = resolve_area_para(attrs, 2);
  EXPECT_FALSE(p2.auto_leading);
  EXPECT_EQ(p2.leading, 20);
  EXPECT_EQ(resolve_area_para(attrs, 9).align, "c");
}

// A text area flowing into a linked frame shape, with the frame shape given as `shape`.
std::string shaped_doc(const std::string& shape, const std::string& text_attrs = "") {
  return R"(<g id="layer"><text id="t" x="0" y="0" data-fnwa-area="100,50" )"
         R"(data-fnwa-area-shape="#s" )" +
         text_attrs + "></text>" + shape + "</g>";
}

TEST(AreaFrames, ShapedFrames) {
  struct Case {
    std::string markup;
    bool shaped;
  } cases[] = {
      {shaped_doc(R"(<path id="s" data-fnwa-area-text="#t" d="M0 0H200V50H0Z"/>)"), true},
      {shaped_doc(R"(<ellipse id="s" data-fnwa-area-text=" t " cx="5" cy="5" rx="5" ry="5"/>)"),
       true},
      {shaped_doc(R"(<rect id="s" data-fnwa-area-text="t" width="9" height="9"/>)"), false},
      {shaped_doc(R"(<path id="s" data-fnwa-area-text="other" d="M0 0H9V9Z"/>)"), false},
      {shaped_doc("") + R"(<g><path id="s" data-fnwa-area-text="t" d="M0 0H9V9Z"/></g>)", false},
  };
  for (const Case& c : cases) {
    Scene scene(svg_doc(c.markup));
    const std::uint64_t t = nid_of(scene.root(), "t");
    TextEditor ed(scene, t);
    EXPECT_EQ(area_shaped_frame(scene, t) != 0, c.shaped) << c.markup;
    EXPECT_EQ(!ed.readAreaAttrs(t).outline.empty(), c.shaped) << c.markup;
  }

  // A shape twice as wide as the frame is squeezed to it.
  Scene scene(svg_doc(shaped_doc(R"(<path id="s" data-fnwa-area-text="t" d="M10 0H210V50H10Z"/>)",
                                 R"~(transform="translate(5,5)")~")));
  const std::uint64_t t = nid_of(scene.root(), "t");
  TextEditor ed(scene, t);
  const auto outline = ed.readAreaOutline(t, ed.readAreaFrame(t));
  ASSERT_EQ(outline.size(), 1u);
  Rect box;
  for (const Point& p : outline[0]) box.add(p);
  EXPECT_DOUBLE_EQ(box.x0, 0);
  EXPECT_DOUBLE_EQ(box.x1, 100);
  EXPECT_DOUBLE_EQ(box.y1, 50);
}

TEST(AreaFrames, WrapExclusions) {
  Scene scene(
      svg_doc(R"(<text id="t" data-fnwa-area="100,100" data-fnwa-area-shape="s" )"
              R"(data-fnwa-wrap-targets="#a, b,,s missing t" data-fnwa-wrap-offset="6"></text>)"
              R"(<rect id="a" x="10" y="10" width="20" height="10"/>)"
              R"~(<g id="b" transform="rotate(90)"><rect x="0" y="0" width="10" height="20"/></g>)~"
              R"(<path id="s" d="M0 0H5V5Z"/>)"));
  const std::uint64_t t = nid_of(scene.root(), "t");
  TextEditor ed(scene, t);
  const std::vector<AreaRect> ex = ed.readWrapExclusions(t);
  ASSERT_EQ(ex.size(), 2u);
  EXPECT_DOUBLE_EQ(ex[0].x, 4);
  EXPECT_DOUBLE_EQ(ex[0].y, 4);
  EXPECT_DOUBLE_EQ(ex[0].w, 32);
  EXPECT_DOUBLE_EQ(ex[0].h, 22);
  // The rotated 10 x 20 box covers x -20..0, y 0..10 in the text's coordinates.
  EXPECT_NEAR(ex[1].x, -26, 1e-9);
  EXPECT_NEAR(ex[1].y, -6, 1e-9);
  EXPECT_NEAR(ex[1].w, 32, 1e-9);
  EXPECT_NEAR(ex[1].h, 22, 1e-9);

  Scene negative(svg_doc(R"(<text id="t" data-fnwa-wrap-targets="a" data-fnwa-wrap-offset="-3">)"
                         R"(</text><rect id="a" x="1" y="2" width="3" height="4"/>)"));
  const std::uint64_t t2 = nid_of(negative.root(), "t");
  TextEditor ed2(negative, t2);
  const std::vector<AreaRect> plain = ed2.readWrapExclusions(t2);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_DOUBLE_EQ(plain[0].x, 1);
  EXPECT_DOUBLE_EQ(plain[0].w, 3);

  // A text that cannot be inverted has neither exclusions nor outline.
  Scene flat(svg_doc(R"~(<text id="t" transform="scale(0)" data-fnwa-wrap-targets="a"></text>)~"
                     R"(<rect id="a" width="3" height="4"/>)"));
  const std::uint64_t t3 = nid_of(flat.root(), "t");
  TextEditor ed3(flat, t3);
  EXPECT_TRUE(ed3.readWrapExclusions(t3).empty());
}

TEST(AreaFrames, DeepTreesWalkWithoutRecursion) {
  std::string markup = shaped_doc(R"(<path id="s" data-fnwa-area-text="t" d="M0 0H9V9Z"/>)",
                                  R"(data-fnwa-wrap-targets="deep")");
  markup += R"(<g id="deep">)";
  for (int i = 0; i < 100000; ++i) markup += "<g>";
  markup += R"(<rect id="leaf" x="1" y="2" width="3" height="4"/>)";
  for (int i = 0; i < 100000; ++i) markup += "</g>";
  markup += "</g>";
  Scene scene(svg_doc(markup));
  const std::uint64_t t = nid_of(scene.root(), "t");
  TextEditor ed(scene, t);
  EXPECT_NE(ed.findByAttrId("#leaf"), 0u);
  EXPECT_EQ(ed.findByAttrId("#"), 0u);
  EXPECT_EQ(ed.findByAttrId("nothing"), 0u);
  EXPECT_NE(area_shaped_frame(scene, t), 0u);
  const std::vector<AreaRect> ex = ed.readWrapExclusions(t);
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_DOUBLE_EQ(ex[0].x, 1);
  EXPECT_DOUBLE_EQ(ex[0].h, 4);
}

TEST(AreaFrames, IdReferences) {
  EXPECT_EQ(trim_id_ref(" \t#a\r\n"), "a");
  EXPECT_EQ(trim_id_ref("##a"), "#a");
  EXPECT_EQ(trim_id_ref(" # "), "");
  Node n = make_element("text", {{"a", "12px"}, {"b", "inf"}, {"c", "x"}});
  EXPECT_EQ(area_attr_number(n, "a"), 12);
  EXPECT_EQ(area_attr_number(n, "b"), 0);
  EXPECT_EQ(area_attr_number(n, "c"), 0);
  EXPECT_EQ(area_attr_number(n, "d"), 0);
}

}  // namespace
}  // namespace svgscene
