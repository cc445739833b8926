#include "geometry/freehand/brush_stroke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/polyline_sampler.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

const PolylineSampler kSpine({{0, 0}, {20, 0}});
const BrushBBox kBox{0, 0, 10, 10};

BrushDef def_of(const std::string& markup) {
  BrushDef d;
  d.markup = markup;
  d.spacing = 10;
  d.follow = false;
  return d;
}

std::string first_stamp(const BrushBuild& b) {
  std::string out;
  for (const Node& c : b.group.children.at(0).children) out += serialize(c);
  return out;
}

TEST(BrushPaintTest, FlatStyleOrAttrAndRead) {
  for (const char* flat : {"red", " #FA0 ", "rgb(1,2,3)"}) EXPECT_TRUE(brush_paint_is_flat(flat));
  for (const char* no : {"", " None", "inherit", "TRANSPARENT", "currentColor", "url(#g)"}) {
    EXPECT_FALSE(brush_paint_is_flat(no)) << no;
  }
  EXPECT_EQ(brush_norm_color(" #FA0"), "#ffaa00");

  const Node n = parse("<path style=\"stroke : ; FILL: blue\" fill=\"red\" stroke=\"green\"/>")
                     .root.children[0];
  bool from_style = false;
  EXPECT_EQ(brush_style_or_attr(n, "fill", from_style), "blue");
  EXPECT_TRUE(from_style);
  EXPECT_EQ(brush_style_or_attr(n, "stroke", from_style), "green");  // empty in the style
  EXPECT_FALSE(from_style);

  const Node g = parse(
                     "<g><g stroke=\"url(#x)\"><path stroke=\"#00f\" fill=\"none\"/></g>"
                     "<rect fill=\"#0f0\"/></g>")
                     .root.children[0];
  const BrushPaint p = brush_paint_read(g);
  EXPECT_EQ(p.stroke, "#00f");
  EXPECT_EQ(p.fill, "#0f0");
}

TEST(BrushMetaTest, ReadOnlyFromASpine) {
  BrushMeta meta{"keep", "b", "d", "i"};
  EXPECT_FALSE(brush_meta_read(parse("<g id=\"x\"/>").root.children[0], meta));
  EXPECT_EQ(meta.spine, "keep");
  EXPECT_TRUE(brush_meta_read(
      parse("<g id=\"x\" data-fnwa-brush-spine=\"M0 0L1 1\"/>").root.children[0], meta));
  EXPECT_EQ(meta.spine, "M0 0L1 1");
  EXPECT_EQ(meta.brush_id, "");
  EXPECT_EQ(meta.id, "x");
}

TEST(BrushBuildTest, StoredFormAndIds) {
  int calls = 0;
  auto make_id = [&] { return "b" + std::to_string(++calls); };
  BrushDef d = def_of("<g id=\"a\"><path id='b' d='M0 0h10'/></g> text <!-- c -->");
  BrushBuild b = brush_stamp_build(kSpine, kBox, d, make_id, nullptr, nullptr, nullptr);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.stamps, 3);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(b.group.children.size(), 3u);
  EXPECT_EQ(serialize(b.group.children[1]),
            "<g transform=\"translate(10,0) translate(-5,-5)\"><g><path d='M0 0h10'/></g></g>");
  EXPECT_EQ(serialize(b.group).rfind("<g id=\"b1\" style=\"pointer-events:inherit\" "
                                     "class=\"fnwa-brush-stroke\"><g ",
                                     0),
            0u);

  const BrushMeta meta{"M0 0L20 0", "lib1", "{\"s\":1}", "kept"};
  b = brush_stamp_build(kSpine, kBox, d, nullptr, &meta, nullptr, nullptr);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(serialize(b.group).substr(0, serialize(b.group).find("><")),
            "<g id=\"kept\" style=\"pointer-events:inherit\" class=\"fnwa-brush-stroke\" "
            "data-fnwa-brush-spine=\"M0 0L20 0\" data-fnwa-brush-id=\"lib1\" "
            "data-fnwa-brush-def=\"{&quot;s&quot;:1}\"");
  const BrushMeta no_spine{"", "lib1", "x", "kept"};
  b = brush_stamp_build(kSpine, kBox, d, nullptr, &no_spine, nullptr, nullptr);
  EXPECT_EQ(b.group.attrs.size(), 3u);

  // Opacity only below 1, rounded.
  d.fade_start = 0.25;
  d.fade_end = 0.25;
  b = brush_stamp_build(kSpine, kBox, d, make_id, nullptr, nullptr, nullptr);
  EXPECT_EQ(b.group.children[0].attr("opacity"), "0.25");
}

TEST(BrushBuildTest, Refusals) {
  int calls = 0;
  auto make_id = [&] { return "b" + std::to_string(++calls); };
  // No element in the artwork, no placement, no id source, over the node budget.
  EXPECT_FALSE(
      brush_stamp_build(kSpine, kBox, def_of("just text"), make_id, nullptr, nullptr, nullptr).ok);
  EXPECT_FALSE(brush_stamp_build(kSpine, kBox, def_of(""), make_id, nullptr, nullptr, nullptr).ok);
  EXPECT_FALSE(
      brush_stamp_build(kSpine, {0, 0, 0, 0}, def_of("<path/>"), make_id, nullptr, nullptr, nullptr)
          .ok);
  EXPECT_FALSE(
      brush_stamp_build(kSpine, kBox, def_of("<path/>"), nullptr, nullptr, nullptr, nullptr).ok);
  EXPECT_EQ(calls, 0);
  const BrushDef two = def_of("<g><path/></g>");  // 3 stamps x (1 group + 2 copied nodes)
  EXPECT_TRUE(brush_stamp_build(kSpine, kBox, two, make_id, nullptr, nullptr, nullptr, 9).ok);
  EXPECT_FALSE(brush_stamp_build(kSpine, kBox, two, make_id, nullptr, nullptr, nullptr, 8).ok);

  // Artwork that yields nothing is dropped, so indices name the kept ones.
  BrushDef multi = def_of("");
  multi.markups = {"<a/>", "nothing", "<b/>"};
  multi.cycle = BrushCycle::cycle;
  const BrushBuild b = brush_stamp_build(kSpine, kBox, multi, make_id, nullptr, nullptr, nullptr);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(first_stamp(b), "<a/>");
  EXPECT_EQ(serialize(b.group.children[1].children[0]), "<b/>");
  EXPECT_EQ(serialize(b.group.children[2].children[0]), "<a/>");
}

TEST(BrushBuildTest, Recolouring) {
  auto make_id = [] { return std::string("b"); };
  struct Case {
    const char* name;
    const char* markup;
    BrushPaint paint;
    const char* stamp;
  } cases[] = {
      {"one colour, style and attribute",
       "<path style=\"fill:#000;opacity:1\" stroke=\"#000000\"/>",
       {"#ff0000", ""},
       "<path style=\"fill:#ff0000;opacity:1\" stroke=\"#ff0000\"/>"},
      {"#000 and #000000 are one",
       "<path fill=\"#000\"/><path fill=\"#000000\" stroke=\"#000\"/>",
       {"#f00", "#0f0"},
       "<path fill=\"#f00\"/><path fill=\"#f00\" stroke=\"#0f0\"/>"},
      {"two colours kept",
       "<path fill=\"black\" stroke=\"white\"/>",
       {"#f00", ""},
       "<path fill=\"black\" stroke=\"white\"/>"},
      {"no flat colour",
       "<path d=\"M0 0\"/><path fill=\"url(#g)\"/>",
       {"#f00", ""},
       "<path d=\"M0 0\" fill=\"#f00\"/><path fill=\"url(#g)\"/>"},
      {"no flat paint", "<path fill=\"red\"/>", {"none", "url(#p)"}, "<path fill=\"#000000\"/>"},
      {"no paint", "<path fill=\"red\"/>", {"", ""}, "<path fill=\"red\"/>"},
  };
  for (const Case& c : cases) {
    const BrushBuild b =
        brush_stamp_build(kSpine, kBox, def_of(c.markup), make_id, nullptr, nullptr, &c.paint);
    ASSERT_TRUE(b.ok) << c.name;
    EXPECT_EQ(first_stamp(b), c.stamp) << c.name;
  }
}

class BrushStampScene : public ::testing::Test {
 protected:
  BrushStampScene()
      : scene(parse("<svg><g id=\"layer\"><path id=\"old\" d=\"M0 0L20 0\"/></g></svg>")) {
    layer = scene.root().children[0].children[0].nid;
    old = scene.root().children[0].children[0].children[0].nid;
  }
  std::string doc() { return serialize(scene.root()); }

  Scene scene;
  std::uint64_t layer = 0, old = 0;
  int calls = 0;
  std::function<std::string()> make_id = [this] { return "n" + std::to_string(++calls); };
};

TEST_F(BrushStampScene, StampReplacesAndUnstampRestores) {
  const BrushMeta meta{"M0 0L20 0", "lib", "", ""};
  const BrushStampResult r = brush_stamp(scene, layer, 1, kSpine, kBox, def_of("<circle r='2'/>"),
                                         make_id, true, old, "", &meta, nullptr, nullptr);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Brush Stroke");
  EXPECT_EQ(r.stamps, 3);
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{r.nid});
  EXPECT_EQ(scene.find(old), nullptr);
  EXPECT_EQ(scene.history.steps.size(), 1u);

  BrushMeta read;
  ASSERT_TRUE(brush_meta_read(*scene.find(r.nid), read));
  const PencilResult u =
      brush_unstamp(scene, layer, 0, r.nid, read, CurShapePaint{"#123456", "", 2, 1, 1}, make_id,
                    true, {{"transform", "translate(1,1)"}}, "");
  ASSERT_TRUE(u.ok);
  EXPECT_EQ(u.label, "Remove Brush");
  EXPECT_EQ(u.d, "M0 0L20 0");
  EXPECT_EQ(scene.find(r.nid), nullptr);
  EXPECT_EQ(serialize(*scene.find(u.nid)),
            "<path id=\"n1\" d=\"M0 0L20 0\" fill=\"none\" stroke=\"#123456\" stroke-width=\"2\" "
            "stroke-opacity=\"1\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
            "opacity=\"1\" style=\"pointer-events:inherit\" transform=\"translate(1,1)\"/>");
}

TEST_F(BrushStampScene, FailedInsertsChangeNothing) {
  const std::string before = doc();
  // A parent that is gone: not reported as drawn, and the stroke it would replace stays.
  BrushStampResult r = brush_stamp(scene, 424242, 0, kSpine, kBox, def_of("<path/>"), make_id, true,
                                   old, "Restamp", nullptr, nullptr, nullptr);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.nid, 0u);
  // A build that fails opens nothing.
  r = brush_stamp(scene, layer, 0, kSpine, kBox, def_of("x"), make_id, true, old, "", nullptr,
                  nullptr, nullptr);
  EXPECT_FALSE(r.ok);
  r = brush_stamp(scene, layer, 0, kSpine, kBox, def_of("<path/>"), nullptr, true, old, "", nullptr,
                  nullptr, nullptr);
  EXPECT_FALSE(r.ok);

  // Unstamp into a parent that is gone keeps the group; refusals change nothing.
  const BrushMeta meta{"M0 0L1 1", "", "", "g"};
  EXPECT_FALSE(brush_unstamp(scene, 424242, 0, old, meta, {}, make_id, true, {}, "").ok);
  EXPECT_NE(scene.find(old), nullptr);
  EXPECT_FALSE(brush_unstamp(scene, layer, 0, 0, meta, {}, make_id, true, {}, "").ok);
  EXPECT_FALSE(brush_unstamp(scene, layer, 0, old, BrushMeta{}, {}, make_id, true, {}, "").ok);
  EXPECT_FALSE(
      brush_unstamp(scene, layer, 0, old, BrushMeta{"M0 0", "", "", ""}, {}, nullptr, true, {}, "")
          .ok);
  EXPECT_EQ(doc(), before);
  EXPECT_TRUE(scene.history.steps.empty());
}

}  // namespace
}  // namespace svgscene
