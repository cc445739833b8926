#include "geometry/brushes/library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/brushes/brush_json.h"
#include "geometry/brushes/expand.h"
#include "geometry/brushes/operations.h"
#include "geometry/brushes/width.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene::brushlib {
namespace {

constexpr const char* kSvgOpen = "<svg xmlns='http://www.w3.org/2000/svg'>";

Document doc(const std::string& body) { return parse(kSvgOpen + body + "</svg>"); }

std::uint64_t id_of(const Scene& s, const char* id) {
  const Node* n = find_element_by_id(s.root(), id);
  return n != nullptr ? n->nid : 0;
}
const Node& el(const Scene& s, const char* id) { return *find_element_by_id(s.root(), id); }
std::string exact_attr(const Node& n, const char* name) {
  for (const Attr& a : n.attrs)
    if (a.name == name) return a.value;
  return {};
}

TEST(BrushLibrary, FindsTheElementAndReadsItsText) {
  const struct {
    std::string body;
    std::size_t count;  // 99: the built-in defaults
  } cases[] = {
      {"", 99},
      {"<metadata><fnwa:brushes/></metadata>", 0},
      {"<metadata><brushes>[]</brushes></metadata>", 99},
      {"<metadata><x:brushes>[{\"name\":\"a\",\"type\":\"ink\"}]</x:brushes></metadata>", 1},
      {"<g><metadata><fnwa:brushes>[]</fnwa:brushes></metadata></g>", 99},
      {"<metadata/"
       "><metadata><f:brushes>[{\"name\":\"a&#38;b\",\"type\":\"ink\"},<![CDATA[{\"name\":"
       "\"c\",\"type\":\"ink\"}]]>]</f:brushes></metadata>",
       2},
  };
  for (const auto& c : cases) {
    Scene s(doc(c.body));
    const std::vector<Brush> lib = library(s.root());
    EXPECT_EQ(lib.size(), c.count == 99 ? defaults().size() : c.count) << c.body;
  }
  Scene s(doc(cases[5].body));
  EXPECT_EQ(library(s.root())[0].name, "a&b");
}

TEST(BrushLibrary, ReferencesBeyondUnicodeBecomeReplacementCharacters) {
  Scene s(
      doc("<metadata><f:brushes>&#x110000;&#xD800;&#0;&#65;&#x41;&amp;&bogus;&#12abc;&"
          "</f:brushes></metadata>"));
  EXPECT_EQ(library_text(s.root()),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "AA&&bogus;\x0C&");
}

TEST(BrushLibrary, LegacyLibrariesAreRebuilt) {
  Scene s(
      doc("<metadata><f:brushes>[{\"name\":\"Charcoal\",\"type\":\"bristle\"},"
          "{\"name\":\"Mine\",\"type\":\"ink\"}]</f:brushes></metadata>"));
  const std::vector<Brush> lib = library(s.root());
  ASSERT_EQ(lib.size(), defaults().size() + 1);
  EXPECT_EQ(lib.back().name, "Mine");
}

TEST(BrushLibrary, WriteDeclaresThePrefixAndReplacesInPlace) {
  Scene s(doc("<rect id='r' width='1' height='1'/>"));
  std::vector<Brush> lib{make_brush("a<b&c>", Kind::ink)};
  {
    Transaction tx = s.begin("w");
    EXPECT_TRUE(write_library(s, tx, lib));
    s.commit(tx);
  }
  const Node& svg = s.root().children[0];
  EXPECT_EQ(exact_attr(svg, "xmlns:fnwa"), kFenwaNamespace);
  EXPECT_EQ(localName(svg.children[0].tag), "metadata");
  EXPECT_EQ(library(s.root())[0].name, "a<b&c>");
  EXPECT_NE(serialize(s.root()).find("a&lt;b&amp;c&gt;"), std::string::npos);

  // An element under another prefix, without the declaration: the rewrite declares "fnwa".
  Scene t(doc("<metadata><x:brushes xmlns:x='u'>[]</x:brushes><desc/></metadata>"));
  Transaction tx = t.begin("w");
  EXPECT_TRUE(write_library(t, tx, lib));
  t.commit(tx);
  EXPECT_EQ(exact_attr(t.root().children[0], "xmlns:fnwa"), kFenwaNamespace);
  const Node& meta = t.root().children[0].children[0];
  EXPECT_EQ(meta.children[0].tag, "fnwa:brushes");
  EXPECT_EQ(library(t.root()).size(), 1u);
}

TEST(BrushLibrary, TargetsAndPressureWidth) {
  Scene s(
      doc("<g id='g'><rect id='a'/><defs><rect id='d'/></defs><g class='x fnwa-brush-stroke'>"
          "<rect id='s'/></g><a><circle id='c'/></a><text id='t'/><rect id='a2'/></g>"
          "<path id='p1' d='M0 0L9 0' data-fnwa-pressure='0.2 1'/>"
          "<path id='p2' d='M0 0L9 0' data-fnwa-pressure='0.2 1' data-fnwa-pressure-width=' OFF '/>"
          "<path id='p3' d='M0 0L9 0' data-fnwa-pressure='1 1'/>"
          "<path id='p4' d='M0 0L9 0' data-fnwa-pressure='0.2 1' data-fnwa-brush='Marker'/>"));
  const auto targets = brush_targets(s.root(), {id_of(s, "g"), id_of(s, "a"), 999999});
  EXPECT_EQ(targets, (std::vector<std::uint64_t>{id_of(s, "a"), id_of(s, "c"), id_of(s, "a2")}));
  const std::vector<Brush>& lib = defaults();
  EXPECT_TRUE(pressure_width_active(el(s, "p1"), lib));
  EXPECT_FALSE(pressure_width_active(el(s, "p2"), lib));
  EXPECT_FALSE(pressure_width_active(el(s, "p3"), lib));
  EXPECT_FALSE(pressure_width_active(el(s, "p4"), lib));
}

TEST(BrushLibrary, StrokeInfo) {
  const struct {
    const char* stroke;
    const char* width;
    const char* opacity;
    const char* paint;
    bool plain;
    double w;
    double o;
  } cases[] = {
      {"red", "50%", "50%", "red", true, 1, 0.5},
      {"currentColor", "2", "1.5", "#ff0000", true, 2, 1},
      {"darkred", "3px", "x", "darkred", true, 3, 1},
      {"url(#g)", "inf", "0.25", "url(#g)", false, 1, 0.25},
  };
  for (const auto& c : cases) {
    Inh inh;
    inh.stroke = c.stroke;
    inh.stroke_width = c.width;
    inh.stroke_opacity = c.opacity;
    inh.color = "red";
    const StrokeInfo info = stroke_info(inh);
    EXPECT_TRUE(info.has_stroke);
    EXPECT_EQ(info.paint, c.paint) << c.stroke;
    EXPECT_EQ(info.plain_color, c.plain) << c.stroke;
    EXPECT_EQ(info.width, c.w) << c.stroke;
    EXPECT_EQ(info.opacity, c.o) << c.stroke;
  }
  EXPECT_FALSE(stroke_info(Inh{}).has_stroke);
  Scene s(
      doc("<g style='stroke: blue !important; stroke-width:4'><rect id='r' stroke='inherit' "
          "style='fill:none'/></g>"));
  const Inh inh = inherited_paint(s.root(), el(s, "r"));
  EXPECT_EQ(inh.stroke, "blue");
  EXPECT_EQ(inh.stroke_width, "4");
  EXPECT_EQ(inh.fill, "none");
}

class BrushEdits : public ::testing::Test {
 protected:
  BrushEdits()
      : s(doc("<metadata><fnwa:brushes>[\n{\"name\":\"A\",\"type\":\"calligraphic\"},\n"
              "{\"name\":\"B\",\"type\":\"ink\"}\n]</fnwa:brushes></metadata>"
              "<g id='g'><rect id='r' x='0' y='0' width='10' height='10' fill='none' "
              "style='stroke:none;fill:red'/><rect id='w' width='1' height='1' stroke='red' "
              "stroke-width='0'/><defs><rect id='d'/></defs>"
              "<path id='p' d='M0 0L20 0' stroke='blue' stroke-width='2' "
              "data-fnwa-brush='A'/></g>")) {}
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Brush& b : library(s.root())) out.push_back(b.name);
    return out;
  }
  Scene s;
};

TEST_F(BrushEdits, ApplyAndRemove) {
  ASSERT_TRUE(apply_brush(s, {id_of(s, "g")}, "A", "#123456"));
  const Node& r = el(s, "r");
  EXPECT_EQ(r.attr("stroke"), "#123456");
  EXPECT_EQ(r.find("stroke-width"), nullptr);
  EXPECT_EQ(el(s, "w").attr("stroke-width"), "1");
  EXPECT_EQ(r.attr("style"), "fill:red");
  EXPECT_EQ(r.attr("data-fnwa-brush"), "A");
  EXPECT_EQ(el(s, "d").find("data-fnwa-brush"), nullptr);
  const std::size_t steps = s.history.cursor;
  EXPECT_FALSE(apply_brush(s, {id_of(s, "p")}, "A", ""));
  EXPECT_FALSE(apply_brush(s, {id_of(s, "p")}, "Nope", ""));
  EXPECT_EQ(s.history.cursor, steps);
  ASSERT_TRUE(remove_brush(s, {id_of(s, "g")}));
  EXPECT_EQ(el(s, "r").find("data-fnwa-brush"), nullptr);
  EXPECT_EQ(el(s, "r").attr("stroke"), "#123456");
  EXPECT_FALSE(remove_brush(s, {id_of(s, "g")}));
}

TEST_F(BrushEdits, LibraryEditsKeepUsersAndAvoidLegacyNames) {
  std::string name;
  ASSERT_TRUE(add_brush(s, make_brush("", Kind::art), &name));
  EXPECT_EQ(name, "New Art Brush");
  ASSERT_TRUE(add_brush(s, make_brush("", Kind::art), &name));
  EXPECT_EQ(name, "New Art Brush 2");
  // A legacy name would vanish on the next read and bring the deleted built-ins back.
  ASSERT_TRUE(add_brush(s, make_brush("Charcoal", Kind::ink), &name));
  EXPECT_EQ(name, "Charcoal 2");
  EXPECT_EQ(names().size(), 5u);
  EXPECT_FALSE(replace_brush(s, "A", make_brush("Arrow", Kind::ink)));
  EXPECT_FALSE(replace_brush(s, "A", make_brush("B", Kind::ink)));

  ASSERT_TRUE(replace_brush(s, "A", make_brush(" C ", Kind::ink), &name));
  EXPECT_EQ(name, "C");
  EXPECT_EQ(el(s, "p").attr("data-fnwa-brush"), "C");
  EXPECT_EQ(library(s.root())[0].kind, Kind::calligraphic);
  s.undo();
  EXPECT_EQ(el(s, "p").attr("data-fnwa-brush"), "A");
  s.redo();

  ASSERT_TRUE(duplicate_brush(s, "C", &name));
  EXPECT_EQ(name, "C copy");
  ASSERT_TRUE(duplicate_brush(s, "C", &name));
  EXPECT_EQ(name, "C copy 2");
  ASSERT_TRUE(delete_brush(s, "C"));
  EXPECT_EQ(el(s, "p").find("data-fnwa-brush"), nullptr);
  EXPECT_FALSE(delete_brush(s, "C"));
  EXPECT_FALSE(duplicate_brush(s, "C"));
}

TEST_F(BrushEdits, PiecesAndAnyBrushed) {
  EXPECT_TRUE(any_brushed(s.root(), {id_of(s, "g")}));
  EXPECT_FALSE(any_brushed(s.root(), {id_of(s, "r")}));
  EXPECT_FALSE(any_brushed(s.root(), {}));
  const auto pieces = node_pieces(s.root(), el(s, "p"), library(s.root()));
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(to_hex(pieces[0].fill), "#0000ff");
}

TEST(BrushWidth, PressureWidthGeometry) {
  EXPECT_TRUE(pressure_width_geometry(PathData{}, 10, {}).empty());
  const auto pieces = pressure_width_geometry(parse_path_d("M0 0 L100 0"), 10, {0, 1});
  ASSERT_EQ(pieces.size(), 1u);
  const Rect b = pieces[0].path.bbox();
  EXPECT_NEAR(b.y1 - b.y0, 10, 1e-6);
  EXPECT_TRUE(pieces[0].filled && pieces[0].ink);
  PathData out;
  pw_sweep(tracks(parse_path_d("M0 0 L100 0"), 0.1), 10, 20, out);
  EXPECT_GT(out.bbox().x1, 99);
}

TEST(BrushWidth, Profiles) {
  Scene s(
      doc("<rect id='r' width='10' height='10' stroke='red' stroke-width='2'/>"
          "<rect id='z' width='10' height='10' stroke='red' stroke-width='0'/>"
          "<path id='off' d='M0 0L10 0L20 0' stroke='red' stroke-width='10' "
          "data-fnwa-pressure='0.1 0.5 1' data-fnwa-pressure-width=' OFF '/>"
          "<path id='c' d='M0 0L10 0L10 10L0 0Z' stroke='red'/>"));
  const std::vector<Brush>& lib = defaults();
  const WidthProfile r = width_profile(s.root(), el(s, "r"), lib, nullptr);
  EXPECT_EQ(r.mode, WidthMode::uniform);
  EXPECT_DOUBLE_EQ(width_half(r, 0, 1), 1);
  EXPECT_DOUBLE_EQ(width_half(r, 0, 0), 0.1);
  EXPECT_EQ(width_profile(s.root(), el(s, "z"), lib, nullptr).mode, WidthMode::none);
  const WidthProfile off = width_profile(s.root(), el(s, "off"), lib, nullptr);
  EXPECT_EQ(off.mode, WidthMode::uniform);
  EXPECT_TRUE(off.width_off);
  EXPECT_EQ(off.pressures, (std::vector<double>{1, 1, 1}));
  EXPECT_NEAR(off.normals[1].x, 0, 1e-12);
  EXPECT_NEAR(off.normals[1].y, 1, 1e-12);
  EXPECT_DOUBLE_EQ(width_value_for(off, 0, 2.5, 1), 0.5);
  EXPECT_DOUBLE_EQ(width_value_for(off, 0, 0.2, 0.05), 0.05);
  EXPECT_DOUBLE_EQ(width_value_for(off, 0, 0.2, 1), 0.1);
  const WidthProfile closed = width_profile(s.root(), el(s, "c"), lib, nullptr);
  const auto values = width_values_with(closed, 0, 0.3);
  EXPECT_EQ(values.front(), 0.3);
  EXPECT_EQ(values.back(), 0.3);

  Transaction tx = s.begin("Edit Width");
  write_width_edit(s, tx, id_of(s, "off"), off, {0.5, 0.5, 0.5}, "");
  s.commit(tx);
  EXPECT_EQ(el(s, "off").find("data-fnwa-pressure-width"), nullptr);
  EXPECT_EQ(el(s, "off").attr("data-fnwa-pressure"), "0.50 0.50 0.50");
}

TEST(BrushWidth, NormalsAndInkTips) {
  // y down: the normal of a rightward line points down; a right-angle corner is bisected.
  const auto n = anchor_normals(parse_path_d("M0 0 L10 0 L10 10"), 3);
  EXPECT_NEAR(n[0].x, 0, 1e-12);
  EXPECT_NEAR(n[0].y, 1, 1e-12);
  EXPECT_NEAR(n[1].x, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(n[1].y, std::sqrt(0.5), 1e-12);
  EXPECT_EQ(anchor_normals(PathData{}, 2).size(), 2u);

  WidthProfile pr;
  pr.mode = WidthMode::ink;
  pr.stroke_width = 2;
  pr.brush = make_brush("i", Kind::ink);
  pr.brush.ink.size = 4;
  pr.brush.ink.roundness = 50;
  pr.normals = {{0, 1}, {1, 0}};
  EXPECT_DOUBLE_EQ(width_half(pr, 0, 1), 4);  // round: the normal does not matter
  EXPECT_DOUBLE_EQ(width_half(pr, 1, 1), 4);
  pr.brush.ink.tip = InkTip::chisel;
  EXPECT_DOUBLE_EQ(width_half(pr, 0, 1), 2);
  EXPECT_DOUBLE_EQ(width_half(pr, 1, 1), 4);
  EXPECT_DOUBLE_EQ(width_half(pr, 9, NAN), 2);  // out of range: normal (0, 1); NaN: full
}

TEST(BrushWidth, TaperedSweepNarrowsOpenTracksOnly) {
  PathData open;
  pw_sweep(tracks(parse_path_d("M0 0 L100 0"), 0.1), 10, 200, open);
  EXPECT_LT(open.bbox().y1, 5);  // the taper is longer than the track: narrower from the start
  PathData closed;
  pw_sweep(tracks(parse_path_d("M0 0 L100 0 L100 100 Z"), 0.1), 10, 50, closed);
  EXPECT_NEAR(closed.bbox().y1, 105, 0.05);  // full width: no taper on a closed track
}

TEST(BrushExpand, EditAndDeliverable) {
  const std::string body =
      "<metadata><fnwa:brushes>[{\"name\":\"A\",\"type\":\"calligraphic\"}]</fnwa:brushes>"
      "</metadata><g id='g'>"
      "<path id='p' d='M0 0L20 0' fill='yellow' stroke='darkred' transform='scale(2)' "
      "opacity='0.5' clip-path='url(#c)' data-fnwa-brush='A'/>"
      "<path id='n' d='M0 0L20 0' fill='none' stroke='none' data-fnwa-brush='A'/></g>";
  Scene s(doc(body));
  int counter = 0;
  const auto groups =
      expand_brushes(s, {id_of(s, "g")}, [&] { return "x" + std::to_string(++counter); });
  ASSERT_EQ(groups.size(), 1u);
  const Node& g = *s.find(groups[0]);
  EXPECT_EQ(g.attr("id"), "x1");
  EXPECT_EQ(g.attr("transform"), "scale(2)");
  EXPECT_EQ(g.attr("opacity"), "0.5");
  EXPECT_EQ(g.attr("clip-path"), "url(#c)");
  ASSERT_GE(g.children.size(), 2u);
  const Node& copy = g.children[0];
  EXPECT_EQ(copy.attr("id"), "x2");
  EXPECT_EQ(copy.attr("stroke"), "none");
  EXPECT_EQ(copy.find("clip-path"), nullptr);
  EXPECT_EQ(copy.find("transform"), nullptr);
  EXPECT_EQ(copy.find("data-fnwa-brush"), nullptr);
  EXPECT_EQ(g.children[1].attr("fill"), "darkred");
  // The shape with nothing to draw stays, and an expansion that changes nothing is no step.
  EXPECT_NE(find_element_by_id(s.root(), "n"), nullptr);
  EXPECT_EQ(s.selection, groups);
  const std::size_t steps = s.history.cursor;
  EXPECT_TRUE(expand_brushes(s, {id_of(s, "n")}, nullptr).empty());
  EXPECT_EQ(s.history.cursor, steps);

  Document d = doc(body + "<defs><path d='M0 0L1 0' stroke='red' data-fnwa-brush='A'/></defs>");
  EXPECT_EQ(brush_expand_document(d.root), 2u);
  const Node* dg = find_element_by_id(d.root, "p");
  ASSERT_NE(dg, nullptr);
  EXPECT_EQ(dg->tag, "g");
  EXPECT_EQ(dg->children[0].find("id"), nullptr);
  EXPECT_EQ(find_element_by_id(d.root, "n"), nullptr);
  EXPECT_NE(serialize(d.root).find("data-fnwa-brush='A'/></defs>"), std::string::npos);

  // Deep documents are walked without recursion.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  deep += "<path d='M0 0L5 0' stroke='red' data-fnwa-brush='Marker'/>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  Document dd = doc(deep);
  EXPECT_EQ(brush_expand_document(dd.root), 1u);
}

}  // namespace
}  // namespace svgscene::brushlib
