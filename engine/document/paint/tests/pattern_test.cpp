#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "document/paint/pattern_fill.h"
#include "document/paint/pattern_tiles.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

using testing::Doc;

constexpr const char* kDoc =
    R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect id="a" width="10" height="10" )~"
    R"~(se:fill-swatch="s1" style="fill:blue"/><rect id="b" width="10" height="10"/>)~"
    R"~(<line id="l" x2="5" se:fill-swatch="s2"/><g id="g" se:fill-swatch="s3"><line id="gl"/>)~"
    R"~(<g><circle id="gc" r="2"/></g></g></svg>)~";

// An attribute of the root element by its whole name ("xmlns:xlink").
std::string root_attr(const Doc& doc, const std::string& name) {
  for (const Attr& a : document_root_element(doc.scene->root())->attrs)
    if (a.name == name) return a.value;
  return "<absent>";
}

PatternSpec cell() {
  PatternSpec spec;
  spec.width = 8;
  spec.height = 8;
  spec.children = {{"rect", {{"width", "4"}, {"height", "4"}, {"fill", "red"}}, true, {}}};
  return spec;
}

TEST(PatternFillTest, BuildsTheElement) {
  PatternSpec spec = cell();
  spec.y = 3;
  spec.children.push_back({"text", {{"x", "1"}}, true, "a<b&c"});
  EXPECT_EQ(
      serialize(build_pattern_element(spec)),
      R"~(<pattern patternUnits="userSpaceOnUse" y="3" width="8" height="8">)~"
      R"~(<rect width="4" height="4" fill="red"/><text x="1">a&lt;b&amp;c</text></pattern>)~");
  spec.transform = "rotate(45)";
  spec.x = std::nan("");
  const Node p = build_pattern_element(spec);
  EXPECT_EQ(p.attr("x"), "0");
  EXPECT_EQ(p.attr("patternTransform"), "rotate(45)");
}

TEST(PatternFillTest, PaintsReusesAndClears) {
  Doc doc(kDoc);
  const auto r = set_pattern_fill(*doc.scene, {doc.nid("a"), doc.nid("g")}, PaintTarget::fill,
                                  cell(), "p1", {"se:fill-swatch"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.reused);
  EXPECT_EQ(doc.attr("a", "fill"), "url(#p1)");
  EXPECT_EQ(doc.attr("a", "style"), "<absent>");
  EXPECT_EQ(doc.attr("gl", "fill"), "url(#p1)");  // inside a group a line is painted
  EXPECT_EQ(doc.attr("gc", "fill"), "url(#p1)");
  EXPECT_EQ(doc.attr("g", "fill"), "<absent>");
  EXPECT_EQ(doc.attr("g", "fill-swatch"), "<absent>");
  EXPECT_EQ(doc.attr("a", "fill-swatch"), "<absent>");
  EXPECT_EQ(doc.scene->selection, (std::vector<std::uint64_t>{doc.nid("a"), doc.nid("g")}));
  EXPECT_EQ(testing::last_label(*doc.scene), "Fill Color");

  // The same spec again: reused; a lone line keeps its fill but loses its swatch link.
  const auto again = set_pattern_fill(*doc.scene, {doc.nid("l")}, PaintTarget::fill, cell(), "p2",
                                      {"se:fill-swatch"});
  EXPECT_TRUE(again.reused);
  EXPECT_EQ(again.id, "p1");
  EXPECT_EQ(again.nid, r.nid);
  EXPECT_EQ(doc.attr("l", "fill"), "<absent>");
  EXPECT_EQ(doc.attr("l", "fill-swatch"), "<absent>");
  EXPECT_EQ(testing::undo_steps(*doc.scene), 2u);
}

TEST(PatternFillTest, ReuseComparesChildrenMarkup) {
  struct Case {
    const char* existing;
    bool reused;
  } cases[] = {
      {R"~(<pattern height="8" id="q" width="8" patternUnits="userSpaceOnUse"> )~"
       R"~(<rect width="4" height="4" fill="red"/> </pattern>)~",
       true},
      {R"~(<pattern patternUnits="userSpaceOnUse" width="8" height="8" id="q">)~"
       R"~(<rect height="4" width="4" fill="red"/></pattern>)~",
       false},
      {R"~(<pattern patternUnits="userSpaceOnUse" width="8" height="8">)~"
       R"~(<rect width="4" height="4" fill="red"/></pattern>)~",
       false},
  };
  for (const Case& c : cases) {
    Doc doc(std::string(R"~(<svg><defs>)~") + c.existing + R"~(</defs><rect id="a"/></svg>)~");
    const auto r = set_pattern_fill(*doc.scene, {doc.nid("a")}, PaintTarget::fill, cell(), "n", {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.reused, c.reused) << c.existing;
    EXPECT_EQ(r.id, c.reused ? "q" : "n");
  }
}

TEST(PatternFillTest, RefusalsChangeNothing) {
  Doc doc(kDoc);
  const std::string before = testing::text_of(*doc.scene);
  auto with = [](auto change) {
    PatternSpec s = cell();
    change(s);
    return s;
  };
  struct Case {
    std::vector<std::uint64_t> ids;
    PatternSpec spec;
    const char* error;
  } cases[] = {
      {{}, with([](PatternSpec& s) { s.width = 0; }), "empty selection"},
      {{doc.scene->root().nid, 12345}, cell(), "empty selection"},
      {{doc.nid("a")}, with([](PatternSpec& s) { s.width = 0; }), "pattern needs width/height > 0"},
      {{doc.nid("a")},
       with([](PatternSpec& s) { s.height = -1; }),
       "pattern needs width/height > 0"},
      {{doc.nid("a")},
       with([](PatternSpec& s) { s.width = NAN; }),
       "pattern needs width/height > 0"},
      {{doc.nid("a")}, with([](PatternSpec& s) { s.children.clear(); }), "pattern needs content"},
      {{doc.nid("a")},
       with([](PatternSpec& s) { s.children[0].tag = "1rect"; }),
       "pattern child not valid"},
      {{doc.nid("a")},
       with([](PatternSpec& s) { s.children[0].tag = "SCRIPT"; }),
       "pattern child not valid"},
      {{doc.nid("a")},
       with([](PatternSpec& s) {
         s.children[0].attrs.push_back({"onload", "x()"});
       }),
       "pattern child not valid"},
      {{doc.nid("a")},
       with([](PatternSpec& s) {
         s.children[0].attrs.push_back({"href", " JavaScript:x()"});
       }),
       "pattern child not valid"},
      {{doc.nid("a")},
       with([](PatternSpec& s) {
         s.children[0].attrs.push_back({"a b", "1"});
       }),
       "pattern child not valid"},
      {{doc.nid("a")},
       with([](PatternSpec& s) {
         s.children[0].attrs.push_back({"zz:k", "1"});
       }),
       "pattern child not valid"},
      {{doc.nid("a")},
       with([](PatternSpec& s) {
         s.children[0].attrs.push_back({"fill", "b"});
       }),
       "pattern child not valid"},
      {{doc.nid("a")},
       with([](PatternSpec& s) { s.children[0].tag = "xmlns:rect"; }),
       "pattern child not valid"},
  };
  for (const Case& c : cases) {
    const auto r = set_pattern_fill(*doc.scene, c.ids, PaintTarget::fill, c.spec, "p", {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_EQ(testing::text_of(*doc.scene), before);
  EXPECT_EQ(testing::undo_steps(*doc.scene), 0u);
}

TEST(PatternFillTest, PrefixesAreBoundWhereTheFileIsRead) {
  Doc doc(R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect id="a"/></svg>)~");
  PatternSpec spec = cell();
  spec.children[0].attrs.push_back({"zz:k", "1"});
  spec.children[0].attrs.push_back({"xmlns:zz", "urn:zz"});  // bound by the child itself
  spec.children.push_back({"image", {{"xlink:href", "t.png"}, {"width", "2"}}, true, {}});
  ASSERT_TRUE(set_pattern_fill(*doc.scene, {doc.nid("a")}, PaintTarget::fill, spec, "p", {}).ok);
  EXPECT_EQ(root_attr(doc, "xmlns:xlink"), "http://www.w3.org/1999/xlink");
  EXPECT_EQ(root_attr(doc, "xmlns:zz"), "<absent>");
  // The written file reads back with the pattern whole.
  const Document back = parse(testing::text_of(*doc.scene));
  EXPECT_NE(serialize(back).find("xlink:href=\"t.png\""), std::string::npos);
}

TEST(PatternFillTest, SolidFill) {
  Doc doc(kDoc);
  EXPECT_FALSE(set_solid_fill(*doc.scene, {424242}, PaintTarget::fill, "red"));
  EXPECT_EQ(testing::undo_steps(*doc.scene), 0u);
  ASSERT_TRUE(set_solid_fill(*doc.scene, {doc.nid("g"), doc.nid("l")}, PaintTarget::fill, "none"));
  EXPECT_EQ(doc.attr("g", "fill"), "none");
  EXPECT_EQ(doc.attr("l", "fill"), "none");
  EXPECT_EQ(doc.attr("gl", "fill"), "<absent>");
  ASSERT_TRUE(set_solid_fill(*doc.scene, {doc.nid("a")}, PaintTarget::stroke, "url(#x)"));
  EXPECT_EQ(testing::last_label(*doc.scene), "Stroke Color");
}

std::string tile_markup(const PatternTilesResult& r) {
  std::string out;
  for (const PatternChild& c : r.children) {
    out += c.tag;
    for (const auto& [k, v] : c.attrs) out += " " + k + "=" + v;
    out += ";";
  }
  return out;
}

TEST(PatternTilesTest, Motifs) {
  struct Case {
    std::int32_t kind;
    double size;
    const char* out;
  } cases[] = {
      {kTileDots, 12, "circle cx=6 cy=6 r=3 fill=#000000;"},
      {9, 0.5, "circle cx=0.5 cy=0.5 r=0.25 fill=#000000;"},
      {kTileStripesV, 12, "rect x=0 y=0 width=6 height=12 fill=#000000;"},
      {kTileStripesH, -4, "rect x=0 y=0 width=1 height=0.5 fill=#000000;"},
      {kTileChecker, 12,
       "rect x=0 y=0 width=6 height=6 fill=#000000;rect x=6 y=6 width=6 height=6 fill=#000000;"},
      {kTileGrid, 12, "path d=M0 1 H12 M1 0 V12 fill=none stroke=#000000 stroke-width=2;"},
      {kTileGrid, 10,
       "path d=M0 0.8334 H10 M0.8334 0 V10 fill=none stroke=#000000 stroke-width=1.6667;"},
      {kTileStripesD, 12,
       "path d=M0 12 L12 0 M-3 3 L3 -3 M9 15 L15 9 fill=none stroke=#000000 stroke-width=2;"},
      {kTileCrosshatch, 12,
       "path d=M0 12 L12 0 M-3 3 L3 -3 M9 15 L15 9 M0 0 L12 12 M9 -3 L15 3 M-3 9 L3 15 "
       "fill=none stroke=#000000 stroke-width=2;"},
      {kTileDots, INFINITY, "circle cx=0.5 cy=0.5 r=0.25 fill=#000000;"},
  };
  for (const Case& c : cases) {
    PatternTileSpec spec;
    spec.kind = c.kind;
    spec.size = c.size;
    const PatternTilesResult r = pattern_tiles(spec);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(tile_markup(r), c.out) << c.kind << " " << c.size;
  }
}

TEST(PatternTilesTest, BackgroundsAndImages) {
  PatternTileSpec spec;
  spec.size = 12;
  spec.color = "red";
  for (const char* bg : {"", "none"}) {
    spec.background = bg;
    EXPECT_EQ(pattern_tiles(spec).children.size(), 1u);
  }
  spec.background = "None";
  EXPECT_EQ(tile_markup(pattern_tiles(spec)).substr(0, 44),
            "rect x=0 y=0 width=12 height=12 fill=None;ci");

  spec.kind = kTileImage;
  EXPECT_EQ(pattern_tiles(spec).error, "image tile needs href");
  spec.href = "t.png";
  EXPECT_EQ(pattern_tiles(spec).error, "image tile needs width/height > 0");
  spec.image_width = 40;
  spec.image_height = 30;
  const PatternTilesResult r = pattern_tiles(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(tile_markup(r), "image x=0 y=0 width=40 height=30 xlink:href=t.png href=t.png;");
  EXPECT_EQ(r.width, 40);
  const auto s = make_pattern_spec(spec, 1, 2, "", 7.0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 7);
  EXPECT_EQ(s->height, 30);
}

TEST(PatternTilesTest, PaintingWithTiles) {
  Doc doc(R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect id="a"/><rect id="b"/></svg>)~");
  const std::string before = testing::text_of(*doc.scene);
  PatternTileSpec bad;
  bad.kind = kTileImage;
  EXPECT_EQ(
      set_pattern_fill(*doc.scene, {doc.nid("a")}, PaintTarget::fill, bad, 0, 0, "", "p", {}).error,
      "malformed tile spec");
  bad.href = "javascript:alert(1)";
  bad.image_width = bad.image_height = 4;
  EXPECT_EQ(
      set_pattern_fill(*doc.scene, {doc.nid("a")}, PaintTarget::fill, bad, 0, 0, "", "p", {}).error,
      "pattern child not valid");
  EXPECT_EQ(testing::text_of(*doc.scene), before);

  PatternTileSpec grid;
  grid.kind = kTileGrid;
  const auto first =
      set_pattern_fill(*doc.scene, {doc.nid("a")}, PaintTarget::fill, grid, 0, 0, "", "t1", {});
  const auto second =
      set_pattern_fill(*doc.scene, {doc.nid("b")}, PaintTarget::fill, grid, 0, 0, "", "t2", {});
  ASSERT_TRUE(first.ok);
  EXPECT_TRUE(second.reused);
  EXPECT_EQ(doc.attr("b", "fill"), "url(#t1)");

  PatternTileSpec image;
  image.kind = kTileImage;
  image.href = "data:image/png;base64,AAAA";
  image.image_width = image.image_height = 4;
  ASSERT_TRUE(
      set_pattern_fill(*doc.scene, {doc.nid("a")}, PaintTarget::fill, image, 0, 0, "", "i1", {})
          .ok);
  EXPECT_EQ(root_attr(doc, "xmlns:xlink"), "http://www.w3.org/1999/xlink");
}

}  // namespace
}  // namespace svgscene
