#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas/tests/render_test_util.h"
#include "render/draw_text.h"
#include "render/scene_renderer.h"
#include "render/text_box_measure.h"
#include "render/text_layout.h"
#include "render/text_outline_pieces.h"
#include "scene/boxes.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

using testing_util::channel;
using testing_util::pixel;

std::string svg(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>" + body + "</svg>";
}

const Node* find_id(const Node& n, const std::string& id) {
  std::vector<const Node*> stack{&n};
  while (!stack.empty()) {
    const Node* c = stack.back();
    stack.pop_back();
    if (c->is_element() && c->attr("id") == id) return c;
    for (const Node& k : c->children) stack.push_back(&k);
  }
  return nullptr;
}

// Ink (alpha above 0) in a rectangle of the image.
int ink(cairo_surface_t* s, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (channel(pixel(s, x, y), 0) > 0) ++n;
  return n;
}

// One text element drawn straight with drawText into an image, with the renderer's text state.
class DrawTextFixture : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    doc = parse(svg(body));
    ids.clear();
    build_id_index(doc.root, ids);
  }
  RenderStats draw(const std::string& id, bool outline = false, const Mat3& world = Mat3{},
                   std::uint64_t nid = 42) {
    RenderStats stats;
    CairoContext cr(cairo_create(image.get()));
    CairoCanvas canvas(cr.get());
    Ctx ctx;
    ctx.canvas = &canvas;
    ctx.stats = &stats;
    ctx.id_map = &ids;
    ctx.outline_mode = outline;
    Node* text = const_cast<Node*>(find_id(doc.root, id));
    EXPECT_NE(text, nullptr);
    text->nid = nid;
    const Node& root_svg = doc.root.children[0];
    const ComputedStyle parent = resolve_style(ComputedStyle{}, root_svg);
    ++cache.generation;
    drawText(ctx, *text, parent, world, TextRenderSlots{&cache, &engine, sink});
    EXPECT_EQ(ctx.text_stroke_scale, 1);
    EXPECT_EQ(ctx.text_box, nullptr);
    EXPECT_EQ(canvas.save_count(), 0);
    return stats;
  }
  int advanced(const RenderStats& s) {
    auto it = s.unsupported_by_kind.find("text-advanced");
    return it == s.unsupported_by_kind.end() ? 0 : it->second;
  }

  Document doc;
  IdMap ids;
  TextDrawCache cache;
  std::shared_ptr<TextEngine> engine;
  std::vector<const Node*>* sink = nullptr;
  CairoSurface image = make_image_surface(200, 100);
};

TEST_F(DrawTextFixture, DrawsAndReplaysFromTheCache) {
  load(
      "<text id='t' x='10' y='50' font-family='DejaVu Sans' font-size='30' "
      "rotate='1'>Hello</text>");
  RenderStats first = draw("t");
  EXPECT_EQ(first.texts_drawn, 1);
  EXPECT_EQ(advanced(first), 1);
  EXPECT_EQ(cache.misses, 1u);
  EXPECT_GT(ink(image.get(), 10, 25, 100, 52), 100);
  EXPECT_EQ(ink(image.get(), 0, 60, 200, 100), 0);
  ASSERT_EQ(cache.entries.count(42), 1u);
  EXPECT_TRUE(cache.entries.at(42).layout.valid);
  EXPECT_EQ(cache.totalBytes, cache.entries.at(42).bytes);

  // Second draw: a hit, no layout, the same tallies.
  const RenderStats second = draw("t");
  EXPECT_EQ(cache.hits, 1u);
  EXPECT_EQ(cache.misses, 1u);
  EXPECT_EQ(second.texts_drawn, 1);
  EXPECT_EQ(advanced(second), 1);

  // Outline mode does not replay the normal layout; it records anew.
  draw("t", true);
  EXPECT_EQ(cache.hits, 1u);
  EXPECT_EQ(cache.misses, 2u);
  EXPECT_TRUE(cache.entries.at(42).layout.outlineMode);
}

TEST_F(DrawTextFixture, NoCacheForIdZeroOrWhileCollectingOutlines) {
  load("<text id='t' x='10' y='50'>Hello</text>");
  EXPECT_EQ(draw("t", false, Mat3{}, 0).texts_drawn, 1);
  std::vector<const Node*> collected;
  sink = &collected;
  draw("t");
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(cache.hits + cache.misses, 0u);
}

TEST_F(DrawTextFixture, WritingModes) {
  // Vertical modes turn the line a quarter to the right: the ink runs down from the start,
  // centred on x; horizontal ones run right along the baseline.
  struct Case {
    const char* mode;
    bool vertical;
  };
  const Case cases[] = {{"tb-rl", true}, {"vertical-rl", true}, {"HORIZONTAL-TB", false},
                        {"lr", false},   {"Lr-Tb", false},      {"", false}};
  for (const Case& c : cases) {
    load(std::string("<text id='t' x='100' y='10' font-family='DejaVu Sans' font-size='20' "
                     "writing-mode='") +
         c.mode + "'>Hello</text>");
    cache.clear();
    for (int pass = 0; pass < 2; ++pass) {  // laid out, then replayed
      image = make_image_surface(200, 100);
      const RenderStats stats = draw("t");
      EXPECT_EQ(advanced(stats), 0) << c.mode;
      const bool down = ink(image.get(), 90, 30, 110, 70) > 20;
      const bool right = ink(image.get(), 110, 0, 160, 12) > 20;
      EXPECT_EQ(down, c.vertical) << c.mode << " pass " << pass;
      EXPECT_EQ(right, !c.vertical) << c.mode << " pass " << pass;
    }
  }
}

TEST_F(DrawTextFixture, NonScalingStrokeScale) {
  load("<text id='t' x='10' y='50' stroke='blue' vector-effect='non-scaling-stroke'>Hi</text>");
  const RenderStats s = draw("t", false, Mat3{2, 0, 0, 2, 0, 0});
  EXPECT_EQ(s.nonscaling_strokes, 1);
  ASSERT_EQ(cache.entries.count(42), 1u);
  const TextDrawEntry& e = cache.entries.at(42);
  EXPECT_EQ(e.layout.strokeScale, 0.5);
  EXPECT_EQ(e.layout.chunks[0].runs[0].stroke.strokeWidth, 0.5);
}

TEST_F(DrawTextFixture, PaintServerTextIsMeasuredOnceAndLaidOutEveryTime) {
  load(
      "<defs><linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient></defs>"
      "<text id='t' x='100' y='50' text-anchor='middle' fill='url(#g)'>Hello</text>");
  draw("t");
  ASSERT_EQ(cache.entries.count(42), 1u);
  const TextDrawEntry& e = cache.entries.at(42);
  EXPECT_TRUE(e.textBoxMeasured);
  EXPECT_FALSE(e.layout.valid);
  EXPECT_TRUE(e.usesPaintServer);
  // Anchor middle: the box straddles x = 100.
  EXPECT_LT(e.textBox.x0, 100);
  EXPECT_GT(e.textBox.x1, 100);
  EXPECT_NEAR(e.textBox.x0 + e.textBox.x1, 200, 1e-6);
  EXPECT_LT(e.textBox.y0, 50);
  EXPECT_GT(e.textBox.y1, 50);
  draw("t");
  EXPECT_EQ(cache.hits, 0u);
  EXPECT_EQ(cache.misses, 2u);
}

TEST_F(DrawTextFixture, TextOnAPath) {
  load(
      "<path id='p' d='M10 80 L190 80'/>"
      "<text id='t' x='0' y='20' opacity='0.5'><textPath href='#p'>Along</textPath></text>"
      "<text id='m' x='10' y='40'>Plain<textPath href='#missing'>CD</textPath></text>");
  const RenderStats s = draw("t");
  EXPECT_EQ(s.texts_drawn, 1);
  EXPECT_EQ(s.layers, 1);
  EXPECT_GT(ink(image.get(), 10, 60, 120, 81), 50);
  EXPECT_EQ(ink(image.get(), 0, 0, 200, 40), 0);
  // A reference to nothing: ordinary text at its x and y, the textPath's own characters aside.
  const RenderStats m = draw("m");
  EXPECT_EQ(m.texts_drawn, 1);
  EXPECT_GT(ink(image.get(), 10, 20, 120, 41), 20);
}

TEST(TextRender, ThroughTheSceneRenderer) {
  const Document doc =
      parse(svg("<text x='20' y='60' font-size='40' fill='#0000ff'>Ab</text>"
                "<g opacity='0.5'><text x='120' y='60' opacity='0.5'>C</text></g>"
                "<text x='5' y='95' visibility='hidden'>hidden</text>"));
  CairoSurface image = make_image_surface(200, 100);
  CairoContext cr(cairo_create(image.get()));
  CairoCanvas canvas(cr.get());
  SceneRenderer renderer(doc.root);
  const RenderStats s = renderer.render_full(&canvas, Rect{});
  EXPECT_EQ(s.texts_drawn, 2);
  EXPECT_GT(ink(image.get(), 20, 30, 80, 61), 200);
  EXPECT_EQ(ink(image.get(), 0, 70, 200, 100), 0);
  // Solid blue somewhere inside the A.
  bool solid = false;
  for (int y = 30; y < 61 && !solid; ++y)
    for (int x = 20; x < 80 && !solid; ++x) solid = pixel(image.get(), x, y) == 0xFF0000FFu;
  EXPECT_TRUE(solid);
}

TEST(TextRender, GlyphsArePlacedBetweenPixels) {
  // A quarter-pixel shift moves the coverage: glyphs are not snapped to whole pixels.
  CairoSurface images[2] = {make_image_surface(200, 100), make_image_surface(200, 100)};
  const char* xs[2] = {"10", "10.25"};
  for (int i = 0; i < 2; ++i) {
    const Document doc = parse(svg(std::string("<text x='") + xs[i] + "' y='60'>Hello</text>"));
    CairoContext cr(cairo_create(images[i].get()));
    CairoCanvas canvas(cr.get());
    SceneRenderer renderer(doc.root);
    renderer.render_full(&canvas, Rect{});
  }
  const testing_util::ImageDiff d = testing_util::compare_images(images[0].get(), images[1].get());
  EXPECT_GT(d.mean, 0.01);
  EXPECT_LT(d.bad_fraction, 0.05);  // but only a little
}

TEST(TextRender, TheElementsOwnClipPathAndMaskApply) {
  for (const char* effect : {"clip-path='url(#c)'", "mask='url(#m)'"}) {
    const Document doc = parse(
        svg(std::string("<clipPath id='c'><rect x='0' y='0' width='45' height='100'/></clipPath>"
                        "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='200' "
                        "height='100'><rect x='0' y='0' width='45' height='100' fill='white'/>"
                        "</mask><text x='10' y='60' font-size='40' ") +
            effect + ">WWWW</text>"));
    CairoSurface image = make_image_surface(200, 100);
    CairoContext cr(cairo_create(image.get()));
    CairoCanvas canvas(cr.get());
    SceneRenderer renderer(doc.root);
    const RenderStats s = renderer.render_full(&canvas, Rect{});
    EXPECT_EQ(s.texts_drawn, 1) << effect;
    EXPECT_GT(ink(image.get(), 10, 30, 45, 61), 50) << effect;
    EXPECT_EQ(ink(image.get(), 47, 0, 200, 100), 0) << effect;
  }
}

TEST(TextRender, TheElementsOwnFilterApplies) {
  const Document doc =
      parse(svg("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='200' height='100'>"
                "<feOffset dx='100' dy='0'/></filter>"
                "<text x='10' y='60' font-size='40' filter='url(#f)'>WW</text>"));
  CairoSurface image = make_image_surface(200, 100);
  CairoContext cr(cairo_create(image.get()));
  CairoCanvas canvas(cr.get());
  SceneRenderer renderer(doc.root);
  const RenderStats s = renderer.render_full(&canvas, Rect{});
  EXPECT_EQ(s.texts_drawn, 1);
  EXPECT_EQ(ink(image.get(), 0, 0, 100, 100), 0);
  EXPECT_GT(ink(image.get(), 110, 30, 200, 61), 50);
}

// ---- outline pieces ----

TEST(TextOutlinePieces, PiecesAndTheirSources) {
  const Document doc = parse(
      svg("<g display='none' opacity='0'><text id='t' x='10' y='50'>A<tspan>B</tspan> </text></g>"
          "<text id='h' visibility='hidden'>A</text><text id='s'>   </text>"
          "<pattern id='pp' width='4' height='4' patternUnits='userSpaceOnUse'><rect width='2' "
          "height='2'/></pattern><text id='pat' fill='url(#pp)' stroke='url(#pp)'>AB</text>"
          "<path id='p' d='M0 0 L100 0'/><path id='z' d='M0 0'/>"
          "<text id='tp'>X<textPath href='#p'>CD</textPath></text>"
          "<text id='tz'>X<textPath href='#z'>CD</textPath></text>"
          "<text id='tn'>X<textPath href='#none'>CD</textPath></text>"));
  const Node* t = find_id(doc.root, "t");
  const auto pieces = text_outline_pieces(doc.root, *t);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].source, &t->children[0]);
  EXPECT_EQ(pieces[1].source, &t->children[1].children[0]);
  for (const auto& p : pieces) {
    EXPECT_FALSE(p.d.empty());
    EXPECT_TRUE(p.fill.empty());
    EXPECT_TRUE(p.fillOpacity.empty());
  }
  EXPECT_TRUE(text_outline_pieces(doc.root, *find_id(doc.root, "h")).empty());
  EXPECT_EQ(text_outline_pieces(doc.root, *find_id(doc.root, "pat")).size(), 2u);
  EXPECT_TRUE(text_outline_pieces(doc.root, *find_id(doc.root, "s")).empty());
  const Node* tp = find_id(doc.root, "tp");
  const auto along = text_outline_pieces(doc.root, *tp);
  ASSERT_EQ(along.size(), 2u);  // only the textPath's characters
  EXPECT_EQ(along[0].source, &tp->children[1].children[0]);
  EXPECT_TRUE(text_outline_pieces(doc.root, *find_id(doc.root, "tz")).empty());
  EXPECT_TRUE(text_outline_pieces(doc.root, *find_id(doc.root, "tn")).empty());

  // Outside the drawing root, or not an element: nothing.
  const Document outside = parse("<text id='o'>A</text><svg/>");
  EXPECT_TRUE(text_outline_pieces(outside.root, *find_id(outside.root, "o")).empty());
  EXPECT_TRUE(text_outline_pieces(doc.root, t->children[0]).empty());
}

// ---- text box measure ----

TEST(TextBoxMeasure, MeasuresTextInItsOwnCoordinates) {
  install_canvas_text_box_measure();
  const Document doc =
      parse(svg("<text id='a' x='10' y='50' font-size='20' transform='scale(3)'>Hello</text>"
                "<text id='e' x='100' y='50' font-size='20' text-anchor='end'>Hello</text>"
                "<path id='p' d='M0 80 L200 80'/>"
                "<text id='tp'><textPath href='#p'>Path</textPath></text>"
                "<text id='empty'></text><rect id='r' width='5' height='5'/>"));
  Rect a, e, tp;
  ASSERT_TRUE(text_local_box(doc.root, *find_id(doc.root, "a"), a));
  EXPECT_NEAR(a.x0, 10, 1e-6);
  EXPECT_GT(a.x1, 50);
  EXPECT_LT(a.y0, 40);
  EXPECT_GT(a.y1, 50);
  ASSERT_TRUE(text_local_box(doc.root, *find_id(doc.root, "e"), e));
  EXPECT_NEAR(e.x1, 100, 1e-6);
  EXPECT_NEAR(e.x1 - e.x0, a.x1 - a.x0, 1e-6);
  ASSERT_TRUE(text_local_box(doc.root, *find_id(doc.root, "tp"), tp));
  EXPECT_LE(tp.y1, 81);
  EXPECT_GT(tp.y0, 60);
  Rect untouched{1, 2, 3, 4};
  EXPECT_FALSE(text_local_box(doc.root, *find_id(doc.root, "empty"), untouched));
  EXPECT_FALSE(text_local_box(doc.root, *find_id(doc.root, "r"), untouched));
  EXPECT_EQ(untouched.x0, 1);
  set_text_box_measure(nullptr);
}

}  // namespace
}  // namespace svgscene
