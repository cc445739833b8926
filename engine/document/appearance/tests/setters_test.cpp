#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "appearance_test_util.h"
#include "document/appearance/blend.h"
#include "document/appearance/numeric_attrs.h"
#include "document/appearance/stroke_attrs.h"

namespace svgscene {
namespace {

using testing::Doc;
using testing::last_label;
using testing::undo_steps;

TEST(OpacityTest, OwnOpacity) {
  Doc d(R"(<svg><g opacity="0.3"><rect id="a"/></g><rect id="b" opacity="50%"/>
<rect id="c" opacity="0.2" style="opacity:x;opacity:0.7;opacity:0.9"/><rect id="d" opacity="abc"/></svg>)");
  EXPECT_EQ(opacity_of(d.node("a")), 1.0);
  EXPECT_EQ(opacity_of(d.node("b")), 50.0);
  EXPECT_EQ(opacity_of(d.node("c")), 0.7);
  EXPECT_EQ(opacity_of(d.node("d")), 1.0);
}

TEST(OpacityTest, SetOpacitySkipsWhatIsAlreadyThere) {
  Doc d(R"(<svg><rect id="a" opacity="0.5"/><rect id="b" style="opacity:0.5"/>
<rect id="c" style="fill:red;opacity:0.8"/><rect id="n"/></svg>)");
  EditResult same = set_opacity(*d.scene, {d.nid("a"), d.nid("b")}, 50);
  EXPECT_TRUE(same.ok);
  EXPECT_FALSE(same.changed);
  EXPECT_FALSE(set_opacity(*d.scene, {d.nid("n")}, 100).changed);
  EXPECT_EQ(undo_steps(*d.scene), 0u);
  EXPECT_FALSE(set_opacity(*d.scene, {12345}, 50).ok);

  EditResult r = set_opacity(*d.scene, {d.nid("c")}, 50);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(d.attr("c", "opacity"), "0.5");
  EXPECT_EQ(d.attr("c", "style"), "fill: red;");
  EXPECT_EQ(last_label(*d.scene), "Opacity");
  struct Case {
    double percent;
    const char* text;
  } cases[] = {{57, "0.5700000000000001"}, {14, "0.14"}, {150, "1.5"}, {-20, "-0.2"}};
  for (const Case& c : cases) {
    set_opacity(*d.scene, {d.nid("n")}, c.percent);
    EXPECT_EQ(d.attr("n", "opacity"), c.text);
  }
}

TEST(OpacityTest, ChangeAttribute) {
  Doc d(R"(<svg><rect id="a" opacity="0.5"/><g id="g"><rect id="in"/></g></svg>)");
  EXPECT_FALSE(change_attribute(*d.scene, {d.nid("a")}, "opacity", "0.5").changed);
  EXPECT_EQ(undo_steps(*d.scene), 0u);
  // Another spelling is another attribute name: the shortcut does not apply.
  change_attribute(*d.scene, {d.nid("a")}, "Opacity", "0.5");
  EXPECT_EQ(undo_steps(*d.scene), 1u);
  EXPECT_TRUE(change_attribute(*d.scene, {d.nid("a")}, "opacity", "half").changed);
  EXPECT_EQ(d.attr("a", "opacity"), "half");
  EXPECT_TRUE(change_attribute(*d.scene, {d.nid("g")}, "x", "3").changed);
  EXPECT_EQ(d.attr("g", "x"), "3");
  EXPECT_EQ(d.attr("in", "x"), "<absent>");
  EXPECT_EQ(last_label(*d.scene), "Move");
  EXPECT_FALSE(change_attribute(*d.scene, {}, "x", "3").ok);
}

TEST(CornerRadiusTest, RectanglesOnly) {
  Doc d(R"(<svg><rect id="r" style="rx:9"/><path id="p"/></svg>)");
  EditResult r = set_corner_radius(*d.scene, {d.nid("r"), d.nid("p")}, 4);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(d.attr("r", "rx"), "4");
  EXPECT_EQ(d.attr("r", "ry"), "4");
  EXPECT_EQ(d.attr("r", "style"), "<absent>");
  EXPECT_EQ(d.attr("p", "rx"), "<absent>");
  EXPECT_EQ(last_label(*d.scene), "Corner Radius");
  set_corner_radius(*d.scene, {d.nid("r")}, -0.0);
  EXPECT_EQ(d.attr("r", "rx"), "0");
  for (double bad : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_FALSE(set_corner_radius(*d.scene, {d.nid("r")}, bad).ok);
  EXPECT_FALSE(set_corner_radius(*d.scene, {d.nid("p")}, 4).ok);
}

TEST(StrokeTest, GroupsAreReachedThrough) {
  Doc d(R"(<svg><g id="g"><path id="p"/><g id="inner"><ellipse id="e"/></g>
<text id="t"><tspan id="s">a</tspan></text></g><text id="t2"><tspan id="s2">b</tspan></text></svg>)");
  EditResult r = set_stroke_attr(*d.scene, {d.nid("g")}, "stroke-width", "2");
  EXPECT_EQ(r.count, 4u);
  for (const char* id : {"p", "e", "t", "s"}) EXPECT_EQ(d.attr(id, "stroke-width"), "2") << id;
  EXPECT_EQ(d.attr("g", "stroke-width"), "<absent>");
  EXPECT_EQ(d.attr("inner", "stroke-width"), "<absent>");
  EXPECT_EQ(last_label(*d.scene), "Stroke Weight");
  set_stroke_attr(*d.scene, {d.nid("t2")}, "stroke-dasharray", "");
  EXPECT_EQ(d.attr("t2", "stroke-dasharray"), "");
  EXPECT_EQ(d.attr("s2", "stroke-dasharray"), "<absent>");
  EXPECT_FALSE(set_stroke_attr(*d.scene, {d.nid("inner") + 1000}, "stroke", "red").ok);
}

TEST(StrokeTest, Alignment) {
  Doc d(R"(<svg><path id="p" style="data-fnwa-stroke-align:outside"/><g id="empty"/></svg>)");
  EXPECT_TRUE(set_stroke_align(*d.scene, {d.nid("p")}, "  Inside ").ok);
  EXPECT_EQ(d.attr("p", "data-fnwa-stroke-align"), "inside");
  EXPECT_EQ(d.attr("p", "style"), "<absent>");
  EXPECT_EQ(last_label(*d.scene), "Stroke Align");
  EXPECT_EQ(stroke_align_of(d.node("p")), "inside");
  set_stroke_align(*d.scene, {d.nid("p")}, "center");
  EXPECT_EQ(d.attr("p", "data-fnwa-stroke-align"), "<absent>");
  EXPECT_EQ(stroke_align_of(d.node("p")), "center");
  EXPECT_FALSE(set_stroke_align(*d.scene, {d.nid("p")}, "middle").ok);
  EXPECT_FALSE(set_stroke_align(*d.scene, {d.nid("empty")}, "inside").ok);
  Doc o(R"(<svg><path id="p" data-fnwa-stroke-align=" OUTSIDE"/></svg>)");
  EXPECT_EQ(stroke_align_of(o.node("p")), "outside");
}

TEST(StrokeTest, EnsureVisibleStrokeWidth) {
  Doc d(
      R"(<svg><path id="none"/><g stroke-width="3"><path id="inherits"/><path id="zero" stroke-width="0"/></g>
<path id="styled" style="stroke-width:0px"/><path id="inherit" stroke-width="inherit"/>
<path id="neg" stroke-width="-2"/><path id="unlisted"/></svg>)");
  Transaction tx = d.scene->begin("t");
  tx_ensure_visible_stroke_width(tx, *d.scene,
                                 {d.nid("none"), d.nid("inherits"), d.nid("zero"), d.nid("styled"),
                                  d.nid("inherit"), d.nid("neg"), d.nid("none")},
                                 "1");
  d.scene->commit(tx);
  struct Expect {
    const char* id;
    const char* width;
  } expects[] = {{"none", "1"},           {"inherits", "<absent>"}, {"zero", "1"},
                 {"styled", "1"},         {"inherit", "inherit"},   {"neg", "1"},
                 {"unlisted", "<absent>"}};
  for (const Expect& e : expects) EXPECT_EQ(d.attr(e.id, "stroke-width"), e.width) << e.id;
  EXPECT_EQ(d.attr("styled", "style"), "<absent>");
}

TEST(StrokeTest, DeepTreeWalks) {
  std::string svg = "<svg>";
  for (int i = 0; i < 100000; ++i) svg += "<g>";
  svg += R"(<path id="p"/>)";
  for (int i = 0; i < 100000; ++i) svg += "</g>";
  svg += "</svg>";
  Doc d(svg);
  Transaction tx = d.scene->begin("t");
  tx_ensure_visible_stroke_width(tx, *d.scene, {d.nid("p")}, "1");
  d.scene->commit(tx);
  EXPECT_EQ(d.attr("p", "stroke-width"), "1");
  std::vector<std::uint64_t> targets;
  collect_group_stroke_targets(d.scene->root(), targets);
  EXPECT_EQ(targets.size(), 2u);  // the svg element and the path
}

TEST(BlendTest, ModesAndWhereTheyAreStored) {
  Doc d(R"(<svg><path id="p"/><path id="q" style="fill:red;mix-blend-mode:screen"/>
<path id="a" mix-blend-mode="screen"/><path id="s" style="fill:red"/></svg>)");
  set_blend_mode(*d.scene, {d.nid("p")}, "Multiply");
  EXPECT_EQ(d.attr("p", "style"), "mix-blend-mode: multiply;");
  EXPECT_EQ(last_label(*d.scene), "Blend Mode");

  set_blend_mode(*d.scene, {d.nid("q")}, "plus");
  EXPECT_EQ(d.attr("q", "style"), "fill: red;");
  EXPECT_EQ(d.attr("q", "data-fnwa-blend"), "plus");
  EXPECT_EQ(blend_of(d.node("q")), "plus");
  set_blend_mode(*d.scene, {d.nid("q")}, "normal");
  EXPECT_EQ(d.attr("q", "data-fnwa-blend"), "<absent>");
  EXPECT_EQ(d.attr("q", "style"), "fill: red;");

  EditResult skip = set_blend_mode(*d.scene, {d.nid("s")}, "normal");
  EXPECT_TRUE(skip.ok);
  EXPECT_FALSE(skip.changed);
  EXPECT_FALSE(set_blend_mode(*d.scene, {d.nid("a")}, "screen").changed);
  set_blend_mode(*d.scene, {d.nid("a")}, "darken");
  EXPECT_EQ(d.attr("a", "style"), "mix-blend-mode: darken;");
  EXPECT_EQ(d.attr("a", "mix-blend-mode"), "<absent>");
  set_blend_mode(*d.scene, {d.nid("s")}, "screen");
  EXPECT_EQ(d.attr("s", "style"), "fill: red; mix-blend-mode: screen;");

  EXPECT_FALSE(set_blend_mode(*d.scene, {d.nid("p")}, "burn").ok);
  EXPECT_TRUE(is_css_blend(" Color-Dodge "));
  EXPECT_FALSE(is_css_blend("plus"));
  EXPECT_TRUE(is_skia_blend("DST-ATOP"));
  EXPECT_FALSE(is_skia_blend("normal"));
}

TEST(BlendTest, Knockout) {
  Doc d(R"(<svg><path id="p"/><g id="g" data-knockout="1"/><g id="legacy" data-knockout=" TRUE "/>
<g id="off" data-fnwa-knockout="0" data-knockout="1"/></svg>)");
  EXPECT_TRUE(knockout_of(d.node("legacy")));
  EXPECT_FALSE(knockout_of(d.node("off")));
  EXPECT_TRUE(set_knockout(*d.scene, {d.nid("p"), d.nid("g")}, true).ok);
  EXPECT_EQ(d.attr("g", "data-fnwa-knockout"), "1");
  EXPECT_EQ(d.attr("g", "data-knockout"), "<absent>");
  EXPECT_EQ(d.attr("p", "data-fnwa-knockout"), "<absent>");
  EXPECT_EQ(last_label(*d.scene), "Knockout Group");
  set_knockout(*d.scene, {d.nid("g")}, false);
  EXPECT_EQ(d.attr("g", "data-fnwa-knockout"), "<absent>");
  EXPECT_FALSE(set_knockout(*d.scene, {d.nid("p")}, true).ok);
  EXPECT_FALSE(set_knockout(*d.scene, {}, true).ok);
}

}  // namespace
}  // namespace svgscene
