#include "render/scene_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "canvas/tests/render_test_util.h"
#include "render/compositing.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

using testing_util::channel;
using testing_util::compare_images;
using testing_util::near_pixel;
using testing_util::pixel;

struct Rendered {
  RenderStats stats;
  CairoSurface image;
};

std::string svg(const std::string& body, int size = 100) {
  const std::string s = std::to_string(size);
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
         "width='" +
         s + "' height='" + s + "'>" + body + "</svg>";
}

Rendered render(const Document& doc, int size = 100, Rect rect = Rect{}) {
  Rendered r;
  r.image = make_image_surface(size, size);
  CairoContext cr(cairo_create(r.image.get()));
  SceneRenderer renderer(doc.root);
  CairoCanvas canvas(cr.get());
  r.stats = renderer.render_full(&canvas, rect);
  return r;
}

Rendered render(const std::string& text, int size = 100, Rect rect = Rect{}) {
  const Document doc = parse(text);
  return render(doc, size, rect);
}

const Node* find_id(const Node& n, const std::string& id) {
  if (n.attr("id") == id) return &n;
  for (const Node& c : n.children)
    if (const Node* f = find_id(c, id)) return f;
  return nullptr;
}

TEST(SceneRenderer, NothingToDraw) {
  const Document doc = parse(svg("<rect width='10' height='10'/>"));
  SceneRenderer r(doc.root);
  const RenderStats s = r.render_full(nullptr, Rect{});
  EXPECT_EQ(s.nodes_visited, 0);
  const Rendered g = render("<g><rect width='10' height='10'/></g>");
  EXPECT_EQ(g.stats.nodes_visited, 0);
  EXPECT_EQ(g.stats.shapes_drawn, 0);
}

TEST(SceneRenderer, FlatFillsAndStrokes) {
  const Rendered r =
      render(svg("<rect x='10' y='10' width='30' height='30' fill='#ff0000'/>"
                 "<circle cx='70' cy='70' r='15' fill='none' stroke='blue' stroke-width='4'/>"
                 "<path d='M10 60 L40 60 L40 90 Z' fill='lime' fill-opacity='0.5'/>"));
  EXPECT_EQ(r.stats.shapes_drawn, 3);
  EXPECT_EQ(pixel(r.image.get(), 25, 25), 0xFFFF0000u);
  EXPECT_EQ(pixel(r.image.get(), 70, 70), 0u);           // unfilled circle
  EXPECT_EQ(pixel(r.image.get(), 85, 70), 0xFF0000FFu);  // its stroke
  EXPECT_TRUE(near_pixel(pixel(r.image.get(), 37, 80), 0x80008000u, 1));
}

TEST(SceneRenderer, OpacityLayersAreQuantised) {
  const Rendered r = render(svg("<rect width='50' height='50' opacity='0.5'/>"));
  EXPECT_EQ(r.stats.layers, 1);
  EXPECT_EQ(channel(pixel(r.image.get(), 25, 25), 0), 128);
  const Rendered g =
      render(svg("<g opacity='0.5'><rect width='50' height='50' fill='red'/>"
                 "<rect x='25' width='50' height='50' fill='red'/></g>"));
  EXPECT_EQ(g.stats.groups, 1);
  // A group layer: the overlap is not darker than the rest.
  EXPECT_EQ(pixel(g.image.get(), 10, 10), pixel(g.image.get(), 35, 10));
}

TEST(SceneRenderer, ChildInheritingFillFromNoneParentPaintsNothing) {
  const Rendered r =
      render(svg("<g fill='none'><rect width='50' height='50' fill='inherit'/></g>"));
  EXPECT_EQ(pixel(r.image.get(), 25, 25), 0u);
}

TEST(SceneRenderer, PaintServerRule) {
  // A reference to nothing falls back to the colour and is reported once per draw.
  const Rendered missing = render(svg("<rect width='50' height='50' fill='url(#nope) green'/>"));
  EXPECT_EQ(pixel(missing.image.get(), 25, 25), 0xFF008000u);
  EXPECT_EQ(missing.stats.unsupported_by_kind.at("paint-unresolved"), 1);
  const Rendered filter_ref = render(
      svg("<defs><filter id='f'/></defs><rect width='50' height='50' fill='url(#f) green'/>"));
  EXPECT_EQ(pixel(filter_ref.image.get(), 25, 25), 0xFF008000u);
  EXPECT_EQ(filter_ref.stats.unsupported, 1);
  // A gradient that yields no shader paints nothing, and is not reported.
  const Rendered empty_gradient = render(svg(
      "<defs><linearGradient id='g'/></defs><rect width='50' height='50' fill='url(#g) red'/>"));
  EXPECT_EQ(pixel(empty_gradient.image.get(), 25, 25), 0u);
  EXPECT_EQ(empty_gradient.stats.unsupported, 0);
  // A stroke reference to nothing strokes with the colour, silently.
  const Rendered stroke =
      render(svg("<rect x='10' y='10' width='50' height='50' fill='none' stroke='url(#x) blue' "
                 "stroke-width='4'/>"));
  EXPECT_EQ(pixel(stroke.image.get(), 10, 30), 0xFF0000FFu);
  EXPECT_EQ(stroke.stats.unsupported, 0);
}

TEST(SceneRenderer, StrokeAlignmentAndNonScalingStrokes) {
  const char* cases[][2] = {{"inside", "0"}, {" OUTSIDE ", "1"}, {"middle", "c"}};
  for (const auto& c : cases) {
    const Rendered r = render(svg(std::string("<rect x='30' y='30' width='40' height='40' "
                                              "fill='none' stroke='black' stroke-width='6' "
                                              "data-fnwa-stroke-align='") +
                                  c[0] + "'/>"));
    const bool in = pixel(r.image.get(), 32, 50) != 0;   // inside the edge at x = 30
    const bool out = pixel(r.image.get(), 28, 50) != 0;  // outside it
    const std::string want = c[1];
    EXPECT_EQ(in, want != "1") << c[0];
    EXPECT_EQ(out, want != "0") << c[0];
    if (want == "1") {
      EXPECT_NE(pixel(r.image.get(), 25, 50), 0u) << "full width outside";
    }
    EXPECT_EQ(r.stats.strokes_aligned, want == "c" ? 0 : 1) << c[0];
  }
  // Width 2 under scale 4 stays 2 device pixels wide... as 0.5 user units.
  const Rendered ns =
      render(svg("<g transform='scale(4)'><line x1='0' y1='10' x2='25' y2='10' stroke='black' "
                 "stroke-width='2' vector-effect='non-scaling-stroke'/></g>"));
  EXPECT_EQ(ns.stats.nonscaling_strokes, 1);
  EXPECT_EQ(pixel(ns.image.get(), 50, 40), 0xFF000000u);
  EXPECT_EQ(pixel(ns.image.get(), 50, 42), 0u);
  EXPECT_EQ(pixel(ns.image.get(), 50, 37), 0u);
}

TEST(SceneRenderer, DashesFollowTheStyle) {
  const Rendered r =
      render(svg("<line x1='0' y1='10' x2='100' y2='10' stroke='black' "
                 "stroke-width='4' stroke-dasharray='10 10'/>"));
  EXPECT_EQ(pixel(r.image.get(), 5, 10), 0xFF000000u);
  EXPECT_EQ(pixel(r.image.get(), 15, 10), 0u);
}

TEST(SceneRenderer, BlendModes) {
  const std::string under = "<rect width='100' height='100' fill='#808080'/>";
  // Multiply with a single paint goes on the paint; with fill and stroke it needs a layer.
  const Rendered direct = render(svg(
      under +
      "<rect x='20' y='20' width='60' height='60' fill='red' style='mix-blend-mode: multiply'/>"));
  EXPECT_EQ(direct.stats.layers, 0);
  EXPECT_TRUE(near_pixel(pixel(direct.image.get(), 50, 50), 0xFF800000u, 1));
  const Rendered layered = render(
      svg(under +
          "<rect x='20' y='20' width='60' height='60' fill='red' stroke='red' stroke-width='2' "
          "mix-blend-mode='multiply'/>"));
  EXPECT_EQ(layered.stats.layers, 1);
  EXPECT_TRUE(near_pixel(pixel(layered.image.get(), 50, 50), 0xFF800000u, 1));
  const Rendered overlay = render(svg(
      under + "<rect x='20' y='20' width='60' height='60' fill='red' mix-blend-mode='overlay'/>"));
  EXPECT_EQ(overlay.stats.layers, 1);
  // The editor's names: plus-darker and modulate have no cairo operator.
  const Rendered darker = render(
      svg(under +
          "<rect x='20' y='20' width='60' height='60' fill='red' data-fnwa-blend='plus-darker'/>"));
  // Red over grey: 1 - ((1 - 1) + (1 - 0.5)) = 0.5 for red, nothing left of the others.
  EXPECT_TRUE(near_pixel(pixel(darker.image.get(), 50, 50), 0xFF800000u, 2))
      << std::hex << pixel(darker.image.get(), 50, 50);
  EXPECT_TRUE(near_pixel(pixel(darker.image.get(), 5, 5), 0xFF808080u, 1));
  const Rendered modulate = render(svg(
      under +
      "<g data-fnwa-blend='MODULATE'><rect x='20' y='20' width='60' height='60' fill='red'/></g>"));
  EXPECT_TRUE(near_pixel(pixel(modulate.image.get(), 50, 50), 0xFF800000u, 1));
  // Isolation: a layer without paint for containers only.
  EXPECT_EQ(render(svg("<g isolation='isolate'><rect width='5' height='5'/></g>")).stats.layers, 1);
  EXPECT_EQ(render(svg("<rect width='5' height='5' style='isolation:isolate'/>")).stats.layers, 0);
}

TEST(SceneRenderer, CompositingReaders) {
  const Document doc =
      parse(svg("<rect id='a' style='display: None'/><rect id='b' display='None'/>"
                "<rect id='c' opacity='50%'/><rect id='d' opacity='2' style='opacity:-1'/>"
                "<rect id='e' data-fnwa-blend='SRC-IN'/>"
                "<rect id='f' data-fnwa-blend='src-over' style='mix-blend-mode:multiply'/>"
                "<rect id='g' data-fnwa-blend='bogus' mix-blend-mode='multiply'/>"
                "<rect id='h' filter='  '/><rect id='i' style='filter:url(#x)'/>"));
  const Node& r = doc.root;
  EXPECT_TRUE(node_display_none(*find_id(r, "a")));
  EXPECT_FALSE(node_display_none(*find_id(r, "b")));
  EXPECT_DOUBLE_EQ(node_opacity(*find_id(r, "c")), 0.5);
  EXPECT_DOUBLE_EQ(node_opacity(*find_id(r, "d")), 0.0);
  BlendMode m = BlendMode::src_over;
  EXPECT_TRUE(node_blend_mode(*find_id(r, "e"), m));
  EXPECT_EQ(m, BlendMode::src_in);
  EXPECT_FALSE(node_blend_mode(*find_id(r, "f"), m));
  EXPECT_TRUE(node_blend_mode(*find_id(r, "g"), m));
  EXPECT_EQ(m, BlendMode::multiply);
  EXPECT_FALSE(node_has_filter(*find_id(r, "h")));
  EXPECT_TRUE(node_has_filter(*find_id(r, "i")));  // a style declaration counts, as in CSS
  RenderStats stats;
  note_render_event(stats, "paint-unresolved");
  note_render_event(stats, "paint-unresolved");
  note_render_event(stats, "mesh");
  EXPECT_EQ(stats.unsupported, 3);
  EXPECT_EQ(stats.unsupported_by_kind["paint-unresolved"], 2);
}

TEST(SceneRenderer, RecolourPreview) {
  const Document doc =
      parse(svg("<g id='t'><rect width='50' height='50' fill='red' fill-opacity='0.5'/></g>"));
  SceneRenderer r(doc.root);
  const Node* t = find_id(doc.root, "t");
  r.set_recolor_preview(IdSet{t->nid}, [](std::uint32_t c) {
    return (c & 0x00FFFFFFu) == 0xFF0000u ? 0xFF0000FFu : c;
  });
  EXPECT_TRUE(r.recolor_preview_active());
  CairoSurface image = make_image_surface(100, 100);
  {
    CairoContext cr(cairo_create(image.get()));
    CairoCanvas c(cr.get());
    r.render_full(&c, Rect{});
  }
  EXPECT_TRUE(near_pixel(pixel(image.get(), 25, 25), 0x80000080u, 1));
  r.set_recolor_preview(IdSet{}, [](std::uint32_t c) { return c; });
  EXPECT_FALSE(r.recolor_preview_active());
}

TEST(SceneRenderer, Knockout) {
  const std::string one = "<rect width='10' height='10'/>";
  EXPECT_EQ(render(svg("<g data-fnwa-knockout='TRUE'>" + one + "</g>")).stats.layers, 0);
  EXPECT_EQ(render(svg("<g data-fnwa-knockout='TRUE'>" + one + one + "</g>")).stats.layers, 5);
  EXPECT_EQ(render(svg("<g data-knockout='on'>" + one + one + "</g>")).stats.layers, 5);
  EXPECT_EQ(render(svg("<g data-fnwa-knockout='off' data-knockout='on'>" + one + one + "</g>"))
                .stats.layers,
            0);
  // The later child's shape erases the earlier one's paint where they overlap (by the coverage
  // of its fill, half here), then adds its own.
  const Rendered k =
      render(svg("<g data-fnwa-knockout='1'>"
                 "<rect width='60' height='60' fill='red'/>"
                 "<rect x='30' y='30' width='60' height='60' fill='blue' "
                 "fill-opacity='0.5'/></g>"));
  EXPECT_TRUE(near_pixel(pixel(k.image.get(), 45, 45), 0xFF800080u, 2))
      << std::hex << pixel(k.image.get(), 45, 45);
}

TEST(SceneRenderer, UseSymbolAndNestedViewports) {
  const Rendered sym =
      render(svg("<defs><symbol id='s' width='50' height='20' viewBox='0 0 100 100'>"
                 "<rect width='100' height='100' fill='red'/></symbol></defs>"
                 "<use href='#s' x='10' y='10'/>"));
  EXPECT_EQ(sym.stats.uses_drawn, 1);
  // Scale 0.2, shifted by 15 to centre, clipped to 50 x 20.
  EXPECT_EQ(pixel(sym.image.get(), 25 + 10, 10 + 10), 0xFFFF0000u);
  EXPECT_EQ(pixel(sym.image.get(), 10 + 10, 10 + 10), 0u);
  EXPECT_EQ(pixel(sym.image.get(), 45 + 10, 10 + 10), 0u);
  const Rendered visible = render(
      svg("<defs><symbol id='s' width='50' height='20' overflow='visible'>"
          "<rect width='100' height='100' fill='red'/></symbol></defs><use xlink:href='#s'/>"));
  EXPECT_EQ(pixel(visible.image.get(), 80, 80), 0xFFFF0000u);
  const Rendered nested =
      render(svg("<svg x='0' y='0' width='100' height='50' viewBox='0 0 10 10' "
                 "preserveAspectRatio='xMinYMid slice'><rect x='0' y='4' width='1' height='1' "
                 "fill='red'/></svg>"));
  // Scale 10, translated by -25: the unit square at y 4 lands on y 15..25.
  EXPECT_EQ(pixel(nested.image.get(), 5, 20), 0xFFFF0000u);
  EXPECT_EQ(pixel(nested.image.get(), 5, 30), 0u);
  const Rendered unresolved = render(svg("<use href='#'/><use href='#missing'/>"));
  EXPECT_EQ(unresolved.stats.unsupported_by_kind.at("use-unresolved"), 2);
  const Rendered bare = render(svg("<rect id='a' width='5' height='5'/><use href='a' x='50'/>"));
  EXPECT_EQ(pixel(bare.image.get(), 52, 2), 0xFF000000u);
}

TEST(SceneRenderer, UseOwnClipPathApplies) {
  const Rendered r =
      render(svg("<defs><clipPath id='c'><rect width='10' height='10'/></clipPath>"
                 "<rect id='a' width='50' height='50' fill='red'/></defs>"
                 "<use href='#a' clip-path='url(#c)'/>"));
  EXPECT_EQ(pixel(r.image.get(), 5, 5), 0xFFFF0000u);
  EXPECT_EQ(pixel(r.image.get(), 25, 25), 0u);
}

TEST(SceneRenderer, UseChainsAreBounded) {
  // 40 nested levels: the 33rd and deeper draw nothing.
  std::string chain = "<rect id='u0' width='5' height='5'/>";
  for (int i = 1; i <= 40; ++i)
    chain += "<use id='u" + std::to_string(i) + "' href='#u" + std::to_string(i - 1) + "'/>";
  const Document doc = parse(svg("<defs>" + chain + "</defs><use href='#u40'/>"));
  const Rendered deep = render(doc);
  EXPECT_EQ(deep.stats.shapes_drawn, 0);
  // A fan-out: every level is a group of four uses of the level below; 12 levels would be
  // 16 million instances. The render stays bounded and says so.
  std::string fan = "<g id='l0'><rect width='1' height='1'/></g>";
  for (int i = 1; i <= 12; ++i) {
    fan += "<g id='l" + std::to_string(i) + "'>";
    for (int k = 0; k < 4; ++k) fan += "<use href='#l" + std::to_string(i - 1) + "'/>";
    fan += "</g>";
  }
  const Document fan_doc = parse(svg("<defs>" + fan + "</defs><use href='#l12'/>"));
  SceneRenderer fan_renderer(fan_doc.root);
  fan_renderer.use_instance_budget = 20'000;
  CairoSurface image = make_image_surface(10, 10);
  CairoContext cr(cairo_create(image.get()));
  CairoCanvas canvas(cr.get());
  const RenderStats fanned = fan_renderer.render_full(&canvas, Rect{});
  EXPECT_GT(fanned.use_budget_exceeded, 0);
  EXPECT_LT(fanned.uses_drawn, 20'000);
  // A cycle through a group stops at once.
  const Rendered cycle = render(svg("<g id='a'><rect width='2' height='2'/><use href='#a'/></g>"));
  EXPECT_GE(cycle.stats.use_cycles, 1);
  EXPECT_LE(cycle.stats.shapes_drawn, 2);
}

TEST(SceneRenderer, DeepNestingDoesNotOverflow) {
  std::string open, close;
  for (int i = 0; i < 5000; ++i) {
    open += "<g>";
    close += "</g>";
  }
  const Rendered r = render(svg(open + "<rect width='5' height='5'/>" + close));
  EXPECT_GT(r.stats.depth_exceeded, 0);
  EXPECT_EQ(r.stats.shapes_drawn, 0);
}

TEST(SceneRenderer, CullingAgainstTheRenderRectangle) {
  const Rendered r = render(svg("<rect x='10' y='10' width='10' height='10'/>"
                                "<rect x='30' y='10' width='10' height='10'/>"
                                "<rect x='41' y='10' width='10' height='10'/>"),
                            100, Rect{0, 0, 30, 30});
  EXPECT_EQ(r.stats.nodes_culled, 1);  // touching the edge at x = 30 is drawn
  EXPECT_EQ(r.stats.nodes_visited, 2);
  // A non-scaling stroke keeps its device width when zoomed out: 8 pixels reach into the view
  // from a line 3 pixels above it.
  const Rendered ns = render(svg("<g transform='scale(0.25)'><line x1='0' y1='-12' x2='400' "
                                 "y2='-12' stroke='black' stroke-width='8' "
                                 "vector-effect='non-scaling-stroke'/></g>"),
                             100, Rect{0, 0, 100, 100});
  EXPECT_EQ(ns.stats.nodes_culled, 0);
  EXPECT_EQ(pixel(ns.image.get(), 50, 0), 0xFF000000u);
}

TEST(SceneRenderer, SelectionFilterAndPaintOrderWindows) {
  const Document doc =
      parse(svg("<g id='g' opacity='0.5'><rect id='a' width='40' height='40' fill='red'/>"
                "<rect id='b' x='50' width='40' height='40' fill='blue'/></g>"
                "<rect id='c' y='50' width='40' height='40' fill='lime'/>"));
  SceneRenderer r(doc.root);
  const std::uint64_t g = find_id(doc.root, "g")->nid, a = find_id(doc.root, "a")->nid;
  auto draw = [&](const IdSet& ids, SelFilterMode mode, const PaintOrder* order, int lo, int hi) {
    CairoSurface image = make_image_surface(100, 100);
    {
      CairoContext cr(cairo_create(image.get()));
      CairoCanvas c(cr.get());
      r.render_filtered(&c, ids, mode, Rect{}, order, lo, hi);
    }
    return image;
  };
  CairoSurface without = draw(IdSet{g}, 1, nullptr, 0, 0);
  EXPECT_EQ(pixel(without.get(), 20, 20), 0u);
  EXPECT_EQ(pixel(without.get(), 20, 70), 0xFF00FF00u);
  CairoSurface only = draw(IdSet{a}, 2, nullptr, 0, 0);
  EXPECT_TRUE(near_pixel(pixel(only.get(), 20, 20), 0x80800000u, 1));  // with the group's opacity
  EXPECT_EQ(pixel(only.get(), 70, 20), 0u);
  EXPECT_EQ(pixel(only.get(), 20, 70), 0u);
  PaintOrder order{{g, PaintOrderEntry{3, 7}}};
  CairoSurface skipped = draw(IdSet{}, 0, &order, 7, 20);
  EXPECT_EQ(pixel(skipped.get(), 20, 20), 0u);
  CairoSurface drawn = draw(IdSet{}, 0, &order, 6, 20);
  EXPECT_NE(pixel(drawn.get(), 20, 20), 0u);
  EXPECT_TRUE(r.world_bounds().empty());  // filtered renders leave the map alone
}

TEST(SceneRenderer, WorldBoundsAndHiddenShapes) {
  const Document doc =
      parse(svg("<g transform='translate(10 0)'><rect id='r' width='10' height='10' stroke='black' "
                "stroke-width='2' visibility='hidden'/><path id='p' d=''/></g>"));
  SceneRenderer r(doc.root);
  CairoSurface image = make_image_surface(100, 100);
  {
    CairoContext cr(cairo_create(image.get()));
    CairoCanvas c(cr.get());
    r.render_full(&c, Rect{});
  }
  const auto& wb = r.world_bounds();
  const auto it = wb.find(find_id(doc.root, "r")->nid);
  ASSERT_NE(it, wb.end());
  EXPECT_DOUBLE_EQ(it->second.x0, 9);
  EXPECT_DOUBLE_EQ(it->second.x1, 21);
  EXPECT_EQ(wb.count(find_id(doc.root, "p")->nid), 0u);
  EXPECT_EQ(pixel(image.get(), 15, 5), 0u);
}

TEST(SceneRenderer, UnrecognisedAndTextElements) {
  // A switch draws its first child, a link its children; an unknown element draws nothing, nor
  // do its children.
  const Rendered r =
      render(svg("<switch><rect width='5' height='5'/><rect x='10' width='5' "
                 "height='5'/></switch><a><rect x='20' width='5' height='5'/></a>"
                 "<g><textPath/></g><foo><rect x='30' width='5' height='5'/></foo>"));
  EXPECT_EQ(r.stats.shapes_drawn, 2);
  EXPECT_EQ(r.stats.unsupported_by_kind.at("text-advanced"), 1);
}

TEST(SceneRenderer, RootTransformAndEffectsApply) {
  const Rendered r = render(
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' opacity='0.2' "
      "transform='translate(50 0)'><rect width='10' height='10'/></svg>");
  EXPECT_EQ(pixel(r.image.get(), 55, 5) >> 24, 51u);  // 0.2 of opaque black
  EXPECT_EQ(pixel(r.image.get(), 5, 5), 0u);
  const Rendered clipped = render(
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' clip-path='url(#c)'>"
      "<clipPath id='c'><rect width='50' height='100'/></clipPath>"
      "<rect width='100' height='100'/></svg>");
  EXPECT_EQ(pixel(clipped.image.get(), 25, 5), 0xFF000000u);
  EXPECT_EQ(pixel(clipped.image.get(), 75, 5), 0u);
}

TEST(SceneRenderer, UnregistersFromTheSceneWhenDestroyed) {
  Scene scene(parse(svg("<rect width='5' height='5'/>")));
  {
    SceneRenderer r(scene.root());
    r.scene = &scene;
    scene.observers.push_back(&r);
    EXPECT_EQ(scene.observers.size(), 1u);
  }
  EXPECT_TRUE(scene.observers.empty());
}

TEST(SceneRenderer, ParallelRenderMatchesSingleThreaded) {
  std::string body = "<rect width='300' height='200' fill='white'/>";
  // Enough elements that the walk itself is split over threads too.
  for (int g = 0; g < 300; ++g) {
    body += "<g transform='translate(" + std::to_string(g * 9 % 280) + " " +
            std::to_string(g * 37 % 180) + ") rotate(" + std::to_string(g * 13) + ")' opacity='0." +
            std::to_string(4 + g % 6) + "' stroke-width='" + std::to_string(1 + g % 4) + "'" +
            (g % 7 == 3 ? " style='mix-blend-mode:multiply'" : "") + ">";
    for (int i = 0; i < 8; ++i) {
      body += "<path d='M" + std::to_string(i * 5) + " 0 C 30 -20 60 40 " +
              std::to_string(20 + i * 3) + " 50 Z' fill='#" + std::to_string(100 + i * 111) +
              "' stroke='#" + std::to_string(900 - i * 97) + "'" +
              (i % 3 == 0 ? " stroke-dasharray='4 2'" : "") +
              (i % 4 == 1 ? " stroke-linejoin='round'" : "") + "/>";
    }
    body += "</g>";
  }
  const Document doc =
      parse("<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>" + body + "</svg>");
  SceneRenderer r(doc.root);
  const Mat3 zoom{1.5, 0, 0, 1.5, 0, 0};
  CairoSurface single = make_image_surface(450, 300);
  RenderStats s1;
  {
    CairoContext cr(cairo_create(single.get()));
    cairo_scale(cr.get(), 1.5, 1.5);
    CairoCanvas c(cr.get());
    s1 = r.render_full(&c, Rect{0, 0, 300, 200});
  }
  CairoSurface tiled = make_image_surface(450, 300);
  const auto bounds_single = r.world_bounds();
  const RenderStats s2 = r.render_full_parallel(tiled.get(), zoom, Rect{0, 0, 300, 200}, 4);
  EXPECT_EQ(s1.shapes_drawn, s2.shapes_drawn);
  EXPECT_GT(s1.shapes_drawn, 2000);
  EXPECT_EQ(s1.layers, s2.layers);
  EXPECT_EQ(s1.nodes_visited, s2.nodes_visited);
  EXPECT_EQ(bounds_single.size(), r.world_bounds().size());
  const auto d = compare_images(single.get(), tiled.get(), 8);
  EXPECT_LT(d.mean, 0.2);
  EXPECT_LT(d.bad_fraction, 0.002);
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

TEST(SceneRendererModes, OutlineModeDrawsBlackWireframes) {
  const Document doc = parse(
      svg("<rect x='20' y='20' width='60' height='60' fill='red' stroke='blue' stroke-width='9' "
          "opacity='0.3' style='mix-blend-mode:screen'/>"));
  SceneRenderer r(doc.root);
  r.outline_mode = true;
  r.outline_width = 2;
  CairoSurface image = make_image_surface(100, 100);
  RenderStats stats;
  {
    CairoContext cr(cairo_create(image.get()));
    CairoCanvas c(cr.get());
    stats = r.render_full(&c, Rect{});
  }
  EXPECT_EQ(stats.layers, 0);
  EXPECT_EQ(stats.shapes_drawn, 1);
  EXPECT_EQ(pixel(image.get(), 50, 50), 0u);           // no fill
  EXPECT_EQ(pixel(image.get(), 20, 50), 0xFF000000u);  // the outline, opaque black
  EXPECT_EQ(pixel(image.get(), 16, 50), 0u);           // not the stroke's width
}

TEST(SceneRendererModes, FlatOutputFoldsOpacityIntoALoneGradient) {
  const std::string defs =
      "<defs><linearGradient id='g'><stop offset='0'/></linearGradient></defs>";
  auto layers = [&](const std::string& shape, bool flat) {
    const Document doc = parse(svg(defs + shape));
    SceneRenderer r(doc.root);
    r.set_flat_output(flat);
    CairoSurface image = make_image_surface(10, 10);
    CairoContext cr(cairo_create(image.get()));
    CairoCanvas c(cr.get());
    return r.render_full(&c, Rect{}).layers;
  };
  const std::string fill_only = "<rect width='5' height='5' fill='url(#g)' opacity='0.5'/>";
  const std::string with_stroke =
      "<rect width='5' height='5' fill='url(#g)' stroke='red' opacity='0.5'/>";
  EXPECT_EQ(layers(fill_only, true), 0);
  EXPECT_EQ(layers(fill_only, false), 1);
  EXPECT_EQ(layers(with_stroke, true), 1);
}

}  // namespace
}  // namespace svgscene
