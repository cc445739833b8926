#include "document/appearance/recolor.h"

#include <gtest/gtest.h>

#include "appearance_test_util.h"

namespace svgscene {
namespace {

using testing::Doc;
using testing::last_label;
using testing::text_of;
using testing::undo_steps;

TEST(ColorMathTest, AdjustAndFilter) {
  struct Case {
    RGB in;
    AdjustParams p;
    const char* hex;
  };
  for (const Case& c :
       {Case{{255, 0, 0}, {120, 0, 0}, "#00FF00"}, Case{{255, 0, 0}, {0, 0, 100}, "#FFFFFF"},
        Case{{255, 0, 0}, {0, 0, -100}, "#000000"}, Case{{128, 128, 128}, {90, 50, 0}, "#808080"},
        Case{{128, 128, 128}, {0, 0, 20}, "#B3B3B3"}, Case{{10, 200, 30}, {360, 0, 0}, "#0AC81E"},
        Case{{10, 200, 30}, {-360, 0, 0}, "#0AC81E"}}) {
    EXPECT_EQ(rgb_to_hex(adjust_rgb(c.in, c.p)), c.hex);
  }
  EXPECT_EQ(rgb_to_hex(filter_rgb({255, 0, 0}, ColorFilter::Grayscale)), "#363636");
  EXPECT_EQ(rgb_to_hex(filter_rgb({51, 102, 153}, ColorFilter::Invert)), "#CC9966");
  EXPECT_EQ(rgb_to_hex(filter_rgb({51, 102, 153}, static_cast<ColorFilter>(7))), "#CC9966");
}

TEST(RecolorTest, FlatColoursGroupsAndCounts) {
  Doc d(R"~(<svg><g id="g" fill="red"><path id="p" fill="red" stroke="#00f"/>
<path id="q" fill="none" stroke="currentColor"/><path id="w" fill="white" se:fill-swatch="s1"/></g></svg>)~");
  ColorEditResult r = filter_colors(*d.scene, {d.nid("g"), 99999}, ColorFilter::Invert);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.label, "Invert Colors");
  EXPECT_EQ(r.colors, 3);
  EXPECT_EQ(r.elements, 2);
  EXPECT_EQ(d.attr("g", "fill"), "red");
  EXPECT_EQ(d.attr("p", "fill"), "#00FFFF");
  EXPECT_EQ(d.attr("p", "stroke"), "#FFFF00");
  EXPECT_EQ(d.attr("q", "fill"), "none");
  EXPECT_EQ(d.attr("w", "fill"), "#000000");
  EXPECT_EQ(d.attr("w", "fill-swatch"), "<absent>");
  EXPECT_EQ(d.scene->selection, std::vector<std::uint64_t>{d.nid("g")});
  EXPECT_EQ(last_label(*d.scene), "Invert Colors");
}

TEST(RecolorTest, NothingToDoLeavesNoStep) {
  Doc d(R"~(<svg><path id="p" fill="red"/></svg>)~");
  EXPECT_EQ(adjust_colors(*d.scene, {d.nid("p")}, {0, 0, 0}, "x").label, "");
  EXPECT_FALSE(adjust_colors(*d.scene, {d.nid("p")}, {360, 0, 0}, "").changed);
  EXPECT_FALSE(adjust_colors(*d.scene, {424242}, {10, 0, 0}, "").changed);
  EXPECT_EQ(d.attr("p", "fill"), "red");
  EXPECT_EQ(undo_steps(*d.scene), 0u);
  EXPECT_EQ(adjust_colors(*d.scene, {d.nid("p")}, {120, 0, 0}, "").label, "Adjust Colors");
}

// A style declaration decides the colour shown: it is the one mapped, and it must not be left
// to hide the written attribute.
TEST(RecolorTest, MapsTheColourInForceAndWritesItVisibly) {
  Doc d(R"~(<svg><path id="p" fill="blue" style="fill:red;opacity:0.5"/></svg>)~");
  ColorEditResult r = filter_colors(*d.scene, {d.nid("p")}, ColorFilter::Invert);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(d.attr("p", "fill"), "#00FFFF");
  EXPECT_EQ(d.attr("p", "style"), "opacity: 0.5;");
  d.scene->undo();
  EXPECT_EQ(text_of(*d.scene),
            R"~(<svg><path id="p" fill="blue" style="fill:red;opacity:0.5"/></svg>)~");
}

TEST(GradientRecolorTest, ExclusiveInPlaceSharedCopied) {
  const std::string svg =
      R"~(<svg><defs><linearGradient id="linearGradient7"><stop id="s" stop-color="red"/>)~"
      R"~(<stop style="stop-color:red;stop-opacity:0.5"/></linearGradient>)~"
      R"~(<linearGradient id="mine"><stop/><stop stop-color="currentColor"/></linearGradient></defs>)~"
      R"~(<path id="a" fill="url(#linearGradient7)"/><path id="b" fill="url(#linearGradient7)"/>)~"
      R"~(<path id="c" fill="url(#mine)" stroke="url(#mine)"/></svg>)~";
  Doc d(svg);
  ColorEditResult r = filter_colors(*d.scene, {d.nid("a"), d.nid("c")}, ColorFilter::Invert);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.colors, 3);  // a's copy once, c's exclusive gradient twice
  EXPECT_EQ(d.attr("a", "fill"), "url(#linearGradient8)");
  EXPECT_EQ(d.attr("b", "fill"), "url(#linearGradient7)");
  EXPECT_EQ(d.attr("s", "stop-color"), "red");  // the shared original is untouched
  const std::string out = text_of(*d.scene);
  EXPECT_NE(out.find(R"~(<linearGradient id="linearGradient8"><stop stop-color="#00FFFF"/>)~"
                     R"~(<stop style="stop-opacity:0.5" stop-color="#00FFFF"/>)~"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(R"~(<linearGradient id="mine"><stop stop-color="#FFFFFF"/>)~"
                     R"~(<stop stop-color="currentColor"/>)~"),
            std::string::npos)
      << out;
  d.scene->undo();
  EXPECT_EQ(text_of(*d.scene), svg);
}

TEST(GradientRecolorTest, InheritedStopsAreCopiedAndIdsCountOn) {
  Doc d(R"~(<svg><linearGradient id="grad"><stop id="t" stop-color="#000"/></linearGradient>)~"
        R"~(<linearGradient id="g007" href="#grad"/><rect id="a" fill="url(#g007)"/>)~"
        R"~(<rect id="b" fill="url('#grad')"/></svg>)~");
  ColorEditResult r = filter_colors(*d.scene, {d.nid("a"), d.nid("b")}, ColorFilter::Invert);
  EXPECT_EQ(r.colors, 2);
  const std::string out = text_of(*d.scene);
  // g007 is used only by a: it gets stops of its own; grad is also an href target: copied.
  EXPECT_NE(out.find(R"~(<linearGradient id="g007" href="#grad"><stop stop-color="#FFFFFF"/>)~"),
            std::string::npos)
      << out;
  EXPECT_EQ(d.attr("b", "fill"), "url('#grad_1')");
  EXPECT_EQ(d.attr("t", "stop-color"), "#000");
  EXPECT_EQ(gradient_ref_id("URL( #x' )"), "x");
  EXPECT_EQ(gradient_ref_id("#x"), "");
}

TEST(BlendTest, RampsAndCandidates) {
  Doc d(R"~(<svg><rect id="a" x="0" width="1" height="1" fill="#000000" stroke="none"/>
<rect id="c" x="20" width="1" height="1" fill="#FFFFFF"/>
<rect id="b" x="10" width="1" height="1" fill="#123456"/><g id="g" fill="red"/></svg>)~");
  EXPECT_FALSE(blend_colors_can(*d.scene, {d.nid("a"), d.nid("b")}, BlendColorAxis::Horizontal));
  EXPECT_TRUE(
      blend_colors_can(*d.scene, {d.nid("a"), d.nid("b"), d.nid("c")}, BlendColorAxis::Horizontal));
  EXPECT_FALSE(
      blend_colors(*d.scene, {d.nid("a"), d.nid("g"), d.nid("c")}, BlendColorAxis::Horizontal)
          .changed);
  ColorEditResult r =
      blend_colors(*d.scene, {d.nid("c"), d.nid("a"), d.nid("b")}, BlendColorAxis::Horizontal);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.label, "Blend Horizontally");
  EXPECT_EQ(r.colors, 1);
  EXPECT_EQ(d.attr("b", "fill"), "#808080");
  EXPECT_EQ(d.attr("a", "fill"), "#000000");
  // Front to back: document order a, c, b puts c between #000000 and b's #808080.
  ColorEditResult f =
      blend_colors(*d.scene, {d.nid("a"), d.nid("b"), d.nid("c")}, BlendColorAxis::FrontToBack);
  EXPECT_EQ(f.label, "Blend Front to Back");
  EXPECT_EQ(d.attr("c", "fill"), "#404040");
  EXPECT_EQ(d.attr("b", "fill"), "#808080");
}

TEST(BlendTest, StyleDeclarationIsTheColourBlended) {
  Doc d(R"~(<svg><rect id="a" fill="blue" style="fill:#000000"/><rect id="b" fill="red"/>
<rect id="c" fill="#FFFFFF"/></svg>)~");
  ASSERT_TRUE(
      blend_colors(*d.scene, {d.nid("a"), d.nid("b"), d.nid("c")}, BlendColorAxis::FrontToBack)
          .changed);
  EXPECT_EQ(d.attr("a", "fill"), "blue");  // an end: not written
  EXPECT_EQ(d.attr("b", "fill"), "#808080");
}

TEST(RecolorTest, DeepGroupDoesNotOverflow) {
  std::string svg = "<svg>";
  for (int i = 0; i < 100000; ++i) svg += "<g>";
  svg += R"~(<path id="p" fill="red"/>)~";
  for (int i = 0; i < 100000; ++i) svg += "</g>";
  svg += "</svg>";
  Doc d(svg);
  const Node* first = &d.scene->root().children[0].children[0];
  ColorEditResult r = filter_colors(*d.scene, {first->nid}, ColorFilter::Invert);
  EXPECT_EQ(r.colors, 1);
}

}  // namespace
}  // namespace svgscene
