#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>

#include "render/filter_reader.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

// A parsed document with an id map, as the renderer keeps one.
struct Doc {
  Document doc;
  std::unordered_map<std::string, const Node*> ids;

  explicit Doc(std::string_view svg) : doc(parse(svg)) {
    std::vector<const Node*> stack{&doc.root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element()) {
        if (auto id = n->attr_opt("id"); id && !ids.count(*id)) ids[*id] = n;
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  const Node& get(const std::string& id) const { return *ids.at(id); }
  FilterIdLookup lookup() const {
    return [this](std::string_view id) -> const Node* {
      auto it = ids.find(std::string(id));
      return it == ids.end() ? nullptr : it->second;
    };
  }
  FilterChain chain(const std::string& id, Rect box = Rect{0, 0, 100, 100}, double vw = 800,
                    double vh = 600) const {
    return buildFilterChain(get(id), box, vw, vh, lookup());
  }
};

std::string wrap(std::string_view filter_body) {
  return "<svg xmlns='http://www.w3.org/2000/svg'><defs>" + std::string(filter_body) +
         "</defs></svg>";
}

FilterPrimitive only(const FilterChain& c) {
  EXPECT_EQ(c.primitives.size(), 1u);
  return c.primitives.empty() ? FilterPrimitive{} : c.primitives.front();
}

void expect_rect(const Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(r.x0, x0, 1e-4);
  EXPECT_NEAR(r.y0, y0, 1e-4);
  EXPECT_NEAR(r.x1, x1, 1e-4);
  EXPECT_NEAR(r.y1, y1, 1e-4);
}

// Runs a chain at unit scale over the whole filter region, the source being `fill` over `src`.
FilterRunResult run(const FilterChain& chain, const PixelRect& src, std::uint32_t fill,
                    RowPool* pool = nullptr, FilterPlan* plan_out = nullptr) {
  const FilterSpace space;
  const FilterPlan plan = plan_filter_chain(chain, space, PixelRect{-10000, -10000, 10000, 10000});
  if (plan_out) *plan_out = plan;
  if (!plan.ok) return {};
  FilterImage source = *FilterImage::make(plan.working.width(), plan.working.height());
  fill_rect(source, src.translate(-plan.working.x0, -plan.working.y0), fill);
  return run_filter_chain(chain, space, plan, source, pool);
}

std::uint32_t pixel(const FilterRunResult& r, const FilterPlan& plan, int x, int y) {
  return r.image.at(x - plan.working.x0, y - plan.working.y0);
}

TEST(FilterChainRegion, UnitsAndDefaults) {
  Doc d(
      wrap("<filter id='a'><feGaussianBlur/></filter>"
           "<filter id='u' filterUnits='userSpaceOnUse' x='0' y='0' width='100' "
           "height='50'><feOffset/></filter>"
           "<filter id='p' filterUnits='userSpaceOnUse' width='50%'><feOffset/></filter>"
           "<filter id='b'><feOffset/></filter>"));
  expect_rect(d.chain("a", Rect{10, 20, 110, 70}).region, 0, 15, 120, 75);
  expect_rect(d.chain("u").region, 0, 0, 100, 50);
  expect_rect(d.chain("b", Rect{10, 10, 30, 20}).region, 8, 9, 32, 21);
  const FilterChain p = d.chain("p");
  EXPECT_NEAR(p.region.x1 - p.region.x0, 400, 1e-4);  // 50 % of an 800-wide viewport
  // An inverted box: a zero-size region at its corner.
  expect_rect(d.chain("b", Rect{5, 6, 1, 2}).region, 5, 6, 5, 6);
}

TEST(FilterChainInputs, ParsingAndDefaultSubregions) {
  EXPECT_EQ(parseFilterInput("  ").kind, FilterInput::Kind::implicit);
  EXPECT_EQ(parseFilterInput(" SourceAlpha ").kind, FilterInput::Kind::source_alpha);
  const FilterInput lower = parseFilterInput("sourceGraphic");
  EXPECT_EQ(lower.kind, FilterInput::Kind::named);
  EXPECT_EQ(lower.name, "sourceGraphic");

  Doc d(
      wrap("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='200' height='200'>"
           "<feFlood x='10' y='20' width='30' height='40' flood-color='red'/><feBlend/></filter>"
           "<filter id='g' filterUnits='userSpaceOnUse' x='0' y='0' width='200' height='200'>"
           "<feFlood x='10' y='20' width='30' height='40'/><feBlend in2='SourceGraphic'/></filter>"
           "<filter id='n' filterUnits='userSpaceOnUse' x='0' y='0' width='200' height='200'>"
           "<feFlood x='10' y='10' width='10' height='10' result='a'/>"
           "<feFlood x='50' y='50' width='10' height='10' result='a'/>"
           "<feOffset in='a'/></filter>"));
  expect_rect(d.chain("f").primitives[1].subregion, 10, 20, 40, 60);
  expect_rect(d.chain("g").primitives[1].subregion, 0, 0, 200, 200);
  // Two results of one name: later readers see the second.
  expect_rect(d.chain("n").primitives[2].subregion, 50, 50, 60, 60);
}

TEST(FilterChainInputs, PrimitiveSubregionUnits) {
  Doc d(wrap(
      "<filter id='o' primitiveUnits='objectBoundingBox'><feFlood x='0.25' width='50%'/></filter>"
      "<filter id='u' filterUnits='userSpaceOnUse' x='0' y='0' width='100' height='100'>"
      "<feFlood y='10' width='50%' height='25%'/></filter>"));
  // Box (0, 0)-(200, 100): x = 0.25 of the width, width half of it; y and height default.
  const FilterChain o = d.chain("o", Rect{0, 0, 200, 100});
  expect_rect(only(o).subregion, 50, -10, 150, 110);
  // User space: percentages of the 800 x 600 viewport; x defaults to the region's.
  expect_rect(only(d.chain("u")).subregion, 0, 10, 400, 160);
}

TEST(FilterChainColourSpaces, DefaultsAndOverrides) {
  Doc d(
      wrap("<filter id='l'><feGaussianBlur stdDeviation='1'/></filter>"
           "<filter id='s' color-interpolation-filters='sRGB'><feGaussianBlur/><feOffset "
           "style='color-interpolation-filters: linearRGB'/></filter>"
           "<filter id='i' color-interpolation-filters='inherit'><feOffset/></filter>"
           "<filter id='d'><feOffset result='lin'/><feDisplacementMap "
           "color-interpolation-filters='sRGB' in='lin' in2='SourceGraphic'/></filter>"));
  EXPECT_EQ(only(d.chain("l")).space, FilterColorSpace::linearRGB);
  const FilterChain s = d.chain("s");
  EXPECT_EQ(s.primitives[0].space, FilterColorSpace::sRGB);
  EXPECT_EQ(s.primitives[1].space, FilterColorSpace::linearRGB);
  EXPECT_EQ(only(d.chain("i")).space, FilterColorSpace::linearRGB);
  // The displacement map takes its input's space (linear here) and reads the map in it.
  EXPECT_EQ(d.chain("d").primitives[1].space, FilterColorSpace::linearRGB);
}

TEST(FilterChainPrimitives, ColourAndCompositingParameters) {
  Doc d(wrap(
      "<filter id='flood1'><feFlood flood-color='rgba(255,0,0,0.5)'/></filter>"
      "<filter id='flood2'><feFlood flood-color='#ff0000' flood-opacity='50%'/></filter>"
      "<filter id='flood3'><feFlood flood-color='currentColor'/></filter>"
      "<filter id='blend1'><feBlend mode='multiply'/></filter>"
      "<filter id='blend2'><feBlend mode='foo'/></filter>"
      "<filter id='comp'><feComposite operator=' ARITHMETIC ' k2='1'/></filter>"
      "<filter id='comp2'><feComposite operator='Xor'/></filter>"
      "<filter id='m19'><feColorMatrix values='1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 "
      "19'/></filter>"
      "<filter id='m21'><feColorMatrix type='matrix' values='1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 "
      "16 17 18 19 20 21'/></filter>"
      "<filter id='hue'><feColorMatrix type='hueRotate'/></filter>"
      "<filter id='foo1'><feColorMatrix type='foo' values='1'/></filter>"
      "<filter id='foo0'><feColorMatrix type='foo'/></filter>"
      "<filter id='sat'><feColorMatrix type='saturate' values='0'/></filter>"
      "<filter id='img'><feImage href='x.png'/></filter>"
      "<filter id='off' primitiveUnits='objectBoundingBox'><feOffset dx='0.1' dy='abc'/></filter>"
      "<filter id='off2'><feOffset dx='5px'/></filter>"));
  // A flood's alpha is its colour's alpha times flood-opacity.
  EXPECT_EQ(only(d.chain("flood1")).color, 0x80FF0000u);
  EXPECT_EQ(only(d.chain("flood2")).color, 0x80FF0000u);
  EXPECT_EQ(only(d.chain("flood3")).color, 0xFF000000u);
  EXPECT_EQ(only(d.chain("blend1")).op, CAIRO_OPERATOR_MULTIPLY);
  const FilterChain b2 = d.chain("blend2");
  EXPECT_EQ(only(b2).op, CAIRO_OPERATOR_OVER);
  EXPECT_TRUE(b2.partly_unsupported);
  EXPECT_TRUE(only(d.chain("comp")).arithmetic);
  EXPECT_EQ(only(d.chain("comp")).k2, 1);
  EXPECT_EQ(only(d.chain("comp2")).op, CAIRO_OPERATOR_XOR);
  ColorMatrix id{};
  id[0] = id[6] = id[12] = id[18] = 1;
  EXPECT_EQ(only(d.chain("m19")).matrix, id);
  EXPECT_EQ(only(d.chain("m21")).matrix[19], 20);
  EXPECT_EQ(only(d.chain("hue")).matrix, id);
  EXPECT_EQ(only(d.chain("foo0")).matrix, id);
  const ColorMatrix l2a = only(d.chain("foo1")).matrix;
  EXPECT_EQ(l2a[0], 0);
  EXPECT_EQ(l2a[15], 0.2126);
  EXPECT_EQ(l2a[16], 0.7152);
  EXPECT_NEAR(only(d.chain("sat")).matrix[0], 0.213, 1e-12);
  const FilterChain img = d.chain("img");
  EXPECT_EQ(only(img).kind, FilterPrimitiveKind::passthrough);
  EXPECT_TRUE(img.partly_unsupported);
  const FilterChain off = d.chain("off", Rect{0, 0, 200, 100});
  EXPECT_NEAR(only(off).dx, 20, 1e-12);
  EXPECT_EQ(only(off).dy, 0);
  EXPECT_EQ(only(d.chain("off2")).dx, 5);
}

TEST(FilterChainPrimitives, TransferTables) {
  Doc d(
      wrap("<filter id='f'><feComponentTransfer>"
           "<feFuncR id='id' type='table' tableValues='0 1'/>"
           "<feFuncR id='inv' type='table' tableValues='1 0'/>"
           "<feFuncR id='half' type='TABLE' tableValues='0.5'/>"
           "<feFuncA id='disc' type='discrete' tableValues='0 1'/>"
           "<feFuncG id='gam' type='gamma' exponent='2'/>"
           "<feFuncB id='none' type='table'/>"
           "<feFuncB id='lin' type='linear' slope='0.5' intercept='0.25'/>"
           "</feComponentTransfer></filter>"
           "<filter id='ident'><feComponentTransfer><feFuncR "
           "type='identity'/></feComponentTransfer></filter>"));
  auto table = [&](const char* id) { return componentTransferTable(d.get(id)); };
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ((*table("id"))[std::size_t(i)], i);
    EXPECT_EQ((*table("inv"))[std::size_t(i)], 255 - i);
    EXPECT_EQ((*table("half"))[std::size_t(i)], 128);
    EXPECT_EQ((*table("disc"))[std::size_t(i)], i < 128 ? 0 : 255);
  }
  EXPECT_EQ((*table("gam"))[128], 64);
  EXPECT_EQ((*table("lin"))[0], 64);
  EXPECT_FALSE(table("none"));
  EXPECT_TRUE(only(d.chain("ident")).transfer_identity);
  // The later feFuncB of the same channel replaces the earlier one.
  EXPECT_EQ(only(d.chain("f")).tables[2][255], 191);
}

TEST(FilterChainPrimitives, SpatialParameters) {
  Doc d(wrap(
      "<filter id='b3'><feGaussianBlur stdDeviation='3'/></filter>"
      "<filter id='b30'><feGaussianBlur stdDeviation='3 0'/></filter>"
      "<filter id='bbb' primitiveUnits='objectBoundingBox'><feGaussianBlur "
      "stdDeviation='0.05'/></filter>"
      "<filter id='bneg'><feGaussianBlur stdDeviation='-1'/></filter>"
      "<filter id='ds'><feDropShadow/></filter>"
      "<filter id='mneg'><feMorphology radius='-1'/></filter>"
      "<filter id='m0'><feMorphology/></filter>"
      "<filter id='c8'><feConvolveMatrix order='3' kernelMatrix='1 1 1 1 1 1 1 1'/></filter>"
      "<filter id='c0'><feConvolveMatrix order='3' kernelMatrix='1 -1 0 0 0 0 0 0 0'/></filter>"
      "<filter id='c32'><feConvolveMatrix order='3 2' kernelMatrix='1 2 3 4 5 6' "
      "edgeMode='WRAP'/></filter>"
      "<filter id='cmirror'><feConvolveMatrix kernelMatrix='0 0 0 0 1 0 0 0 0' edgeMode='mirror' "
      "targetX='3'/></filter>"
      "<filter id='cbig'><feConvolveMatrix order='17' kernelMatrix='" +
      std::string(289 * 2, ' ') +
      "'/></filter>"
      "<filter id='dm'><feDisplacementMap xChannelSelector='r' yChannelSelector='G' "
      "scale='4'/></filter>"
      "<filter id='t1'><feTurbulence numOctaves='0.4' baseFrequency='0.05'/></filter>"
      "<filter id='t2'><feTurbulence stitchTiles='stitch' x='0' y='0' width='100.4' "
      "height='0.3'/></filter>"
      "<filter id='t3'><feTurbulence baseFrequency='0.05 -1'/></filter>"
      "<filter id='t4'><feTurbulence numOctaves='300' seed='-2.7' type='fractalNoise'/></filter>"));
  EXPECT_EQ(only(d.chain("b3")).std_x, 3);
  EXPECT_EQ(only(d.chain("b3")).std_y, 3);
  EXPECT_EQ(only(d.chain("b30")).std_y, 0);
  const FilterPrimitive bbb = only(d.chain("bbb", Rect{0, 0, 200, 100}));
  EXPECT_NEAR(bbb.std_x, 10, 1e-12);
  EXPECT_NEAR(bbb.std_y, 5, 1e-12);
  EXPECT_FALSE(only(d.chain("bneg")).valid);
  const FilterPrimitive ds = only(d.chain("ds"));
  EXPECT_EQ(ds.dx, 2);
  EXPECT_EQ(ds.dy, 2);
  EXPECT_EQ(ds.std_x, 2);
  EXPECT_EQ(ds.color, 0xFF000000u);
  EXPECT_FALSE(only(d.chain("mneg")).valid);
  EXPECT_TRUE(only(d.chain("m0")).valid);
  EXPECT_FALSE(only(d.chain("m0")).dilate);
  EXPECT_FALSE(only(d.chain("c8")).valid);
  EXPECT_EQ(only(d.chain("c0")).convolve.divisor, 1);
  const ConvolveParams c32 = only(d.chain("c32")).convolve;
  EXPECT_EQ(c32.cols, 3);
  EXPECT_EQ(c32.rows, 2);
  EXPECT_EQ(c32.target_x, 1);
  EXPECT_EQ(c32.target_y, 1);
  EXPECT_EQ(c32.edge, ConvolveParams::Edge::wrap);
  EXPECT_FALSE(only(d.chain("cmirror")).valid);  // targetX 3 lies outside three columns
  EXPECT_FALSE(only(d.chain("cbig")).valid);
  const FilterPrimitive dm = only(d.chain("dm"));
  EXPECT_EQ(dm.x_channel, 3);  // lower-case r is not a selector
  EXPECT_EQ(dm.y_channel, 1);
  EXPECT_EQ(only(d.chain("t1")).turbulence.octaves, 0);
  EXPECT_FALSE(only(d.chain("t2")).turbulence.stitch);
  EXPECT_FALSE(only(d.chain("t3")).valid);
  const FilterPrimitive t4 = only(d.chain("t4"));
  EXPECT_FALSE(t4.valid);
  EXPECT_EQ(t4.turbulence.seed, -2);
  EXPECT_TRUE(t4.turbulence.fractal_noise);
}

TEST(FilterChainPrimitives, Lighting) {
  Doc d(
      wrap("<filter id='up'><feDiffuseLighting><feDistantLight azimuth='0' "
           "elevation='90'/></feDiffuseLighting></filter>"
           "<filter id='plain'><feDiffuseLighting lighting-color='red' style='lighting-color: "
           "blue'><feDistantLight/></feDiffuseLighting></filter>"
           "<filter id='cur'><feSpecularLighting lighting-color='currentColor' "
           "specularExponent='4'><feSpotLight limitingConeAngle='x'/></feSpecularLighting></filter>"
           "<filter id='spot'><feSpecularLighting><feSpotLight x='1' pointsAtZ='-3' "
           "specularExponent='2'/></feSpecularLighting></filter>"
           "<filter id='obb' primitiveUnits='objectBoundingBox'><feDiffuseLighting><fePointLight "
           "x='0.5' y='0.5' z='1'/></feDiffuseLighting></filter>"
           "<filter id='none'><feDiffuseLighting><feMergeNode/></feDiffuseLighting></filter>"));
  const LightSource up = only(d.chain("up")).lighting.light;
  EXPECT_NEAR(up.direction[0], 0, 1e-9);
  EXPECT_NEAR(up.direction[1], 0, 1e-9);
  EXPECT_NEAR(up.direction[2], 1, 1e-9);
  const LightingParams plain = only(d.chain("plain")).lighting;
  EXPECT_EQ(plain.light.direction, (std::array<double, 3>{1, 0, 0}));
  EXPECT_EQ(plain.color, 0xFF0000FFu);
  const FilterPrimitive cur = only(d.chain("cur"));
  EXPECT_EQ(cur.kind, FilterPrimitiveKind::specular_lighting);
  EXPECT_EQ(cur.lighting.color, 0xFFFFFFFFu);
  EXPECT_EQ(cur.lighting.light.cone_degrees, 180);
  EXPECT_EQ(cur.lighting.exponent, 4);
  const LightSource spot = only(d.chain("spot")).lighting.light;
  EXPECT_EQ(spot.cone_degrees, 180);
  EXPECT_EQ(spot.spot_exponent, 2);
  EXPECT_EQ(spot.target[2], -3);
  const LightSource obb = only(d.chain("obb", Rect{0, 0, 300, 400})).lighting.light;
  EXPECT_NEAR(obb.position[0], 150, 1e-9);
  EXPECT_NEAR(obb.position[1], 200, 1e-9);
  EXPECT_NEAR(obb.position[2], 500 / std::sqrt(2.0), 1e-9);
  EXPECT_FALSE(only(d.chain("none")).valid);
}

TEST(FilterLayerReaders, LengthsAndEffectSettings) {
  Doc d(wrap(
      "<filter id='a' x=' 50% ' y='12px' width='abc'/>"
      "<filter id='h' data-fnwa-sksl='HalfTone ' data-fnwa-sksl-cell='0.5' "
      "data-fnwa-sksl-ink='#123456'/>"
      "<filter id='g' data-fnwa-sksl='grain' data-fnwa-sksl-amount='2' data-fnwa-sksl-seed='7'/>"
      "<filter id='g2' data-fnwa-sksl='grain' data-fnwa-sksl-amount='abc' "
      "data-fnwa-sksl-shadow='nonsense'/>"
      "<filter id='s' data-fnwa-sksl='sepia' data-fnwa-sksl-amount='0.1'/>"));
  const LengthValue x = lengthAttr(d.get("a"), "x");
  EXPECT_TRUE(x.present);
  EXPECT_TRUE(x.percentage);
  EXPECT_EQ(x.number, 50);
  EXPECT_EQ(lengthAttr(d.get("a"), "y").number, 12);
  EXPECT_FALSE(lengthAttr(d.get("a"), "y").percentage);
  EXPECT_EQ(lengthAttr(d.get("a"), "width").number, 0);
  EXPECT_FALSE(lengthAttr(d.get("a"), "height").present);
  const SkslEffect h = effectSettings(d.get("h"));
  EXPECT_EQ(h.kind, 3);
  EXPECT_EQ(h.cell, 1);
  EXPECT_EQ(h.ink, 0xFF123456u);
  EXPECT_EQ(h.angle, 45);
  EXPECT_EQ(effectSettings(d.get("g")).amount, 1);
  EXPECT_EQ(effectSettings(d.get("g")).seed, 7);
  EXPECT_EQ(effectSettings(d.get("g2")).amount, 0.35);
  EXPECT_EQ(effectSettings(d.get("g2")).shadow, 0xFF000000u);
  const SkslEffect s = effectSettings(d.get("s"));
  EXPECT_TRUE(s.invalid);
  EXPECT_EQ(s.kind, 0);
  EXPECT_EQ(s.amount, 0.35);
}

TEST(FilterChainReading, DependsOnBox) {
  Doc d(
      "<svg xmlns='http://www.w3.org/2000/svg'>"
      "<filter id='obb'/><filter id='user' filterUnits='userSpaceOnUse'/>"
      "<filter id='userobb' filterUnits=' USERSPACEONUSE ' primitiveUnits='objectBoundingBox'/>"
      "<rect id='r'/>"
      "<g id='a' filter='url(#obb)'/><g id='b' filter='url(#user)'/><g id='c' "
      "filter='url(#userobb)'/>"
      "<g id='d' filter='url(#r)'/><g id='e' filter='url(#nothing)'/><g id='f' "
      "filter='none'/></svg>");
  EXPECT_TRUE(filterDependsOnBox(d.get("a"), d.lookup()));
  EXPECT_FALSE(filterDependsOnBox(d.get("b"), d.lookup()));
  EXPECT_TRUE(filterDependsOnBox(d.get("c"), d.lookup()));
  EXPECT_TRUE(filterDependsOnBox(d.get("d"), d.lookup()));
  EXPECT_TRUE(filterDependsOnBox(d.get("e"), d.lookup()));
  EXPECT_TRUE(filterDependsOnBox(d.get("f"), d.lookup()));
  EXPECT_EQ(compositeBlendMode(" ATOP "), CAIRO_OPERATOR_ATOP);
  EXPECT_EQ(compositeBlendMode("arithmetic"), CAIRO_OPERATOR_OVER);
  EXPECT_EQ(channelSelector(" G "), 1);
  EXPECT_EQ(channelSelector("g"), 3);
}

TEST(FilterChainReading, HrefChainsAndEmptyFilters) {
  Doc d(
      wrap("<filter id='base' filterUnits='userSpaceOnUse' x='1' y='2' width='30' "
           "height='40'><feOffset dx='3'/></filter>"
           "<filter id='child' href='#base' width='50'/>"
           "<filter id='loop1' href='#loop2'/><filter id='loop2' href='#loop1'/>"
           "<filter id='empty'/>"
           "<filter id='fx' data-fnwa-sksl='duotone'/>"
           "<filter id='bad' data-fnwa-sksl='sepia'><feOffset/></filter>"));
  const FilterChain c = d.chain("child");
  expect_rect(c.region, 1, 2, 51, 42);  // own width, the rest from the referenced filter
  EXPECT_EQ(only(c).dx, 3);
  EXPECT_FALSE(d.chain("loop1").has_output());
  EXPECT_FALSE(d.chain("empty").has_output());
  EXPECT_TRUE(d.chain("fx").has_output());
  EXPECT_TRUE(d.chain("bad").partly_unsupported);
}

TEST(FilterChainRun, FloodOffsetAndFinalConversion) {
  Doc d(
      wrap("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='40' height='30'>"
           "<feFlood flood-color='#808080' x='5' y='5' width='10' height='10'/></filter>"
           "<filter id='o' filterUnits='userSpaceOnUse' x='0' y='0' width='40' height='30'>"
           "<feOffset dx='4' dy='3'/></filter>"));
  FilterPlan plan;
  // A grey flood in the default linearRGB comes out as the same grey.
  FilterRunResult r = run(d.chain("f"), PixelRect{}, 0, nullptr, &plan);
  ASSERT_EQ(r.status, FilterRunStatus::filtered);
  EXPECT_EQ(plan.working, (PixelRect{0, 0, 40, 30}));
  EXPECT_NEAR(double(pixel_r(pixel(r, plan, 7, 7))), 128, 1);
  EXPECT_EQ(pixel(r, plan, 4, 7), 0u);
  r = run(d.chain("o"), PixelRect{10, 10, 20, 20}, 0xFF336699u, nullptr, &plan);
  ASSERT_EQ(r.status, FilterRunStatus::filtered);
  // The offset runs in linearRGB: eight-bit round trips move dark channels by a step.
  const std::uint32_t moved = pixel(r, plan, 14, 13);
  EXPECT_EQ(pixel_a(moved), 255u);
  EXPECT_NEAR(double(pixel_r(moved)), 0x33, 2);
  EXPECT_NEAR(double(pixel_b(moved)), 0x99, 2);
  EXPECT_EQ(pixel(r, plan, 12, 12), 0u);
}

TEST(FilterChainRun, UserLengthsScaleToPixels) {
  Doc d(
      wrap("<filter id='o' filterUnits='userSpaceOnUse' x='0' y='0' width='40' height='30' "
           "color-interpolation-filters='sRGB'><feOffset dx='4' dy='-2'/></filter>"));
  const FilterChain chain = d.chain("o");
  // Pixels = user units x 2 + (10, 20).
  const FilterSpace space{2, 2, 10, 20};
  const FilterPlan plan = plan_filter_chain(chain, space, PixelRect{0, 0, 1000, 1000});
  ASSERT_TRUE(plan.ok);
  EXPECT_EQ(plan.region, (PixelRect{10, 20, 90, 80}));
  FilterImage source = *FilterImage::make(plan.working.width(), plan.working.height());
  source.set(30 - plan.working.x0, 40 - plan.working.y0, 0xFFFFFFFFu);
  const FilterRunResult r = run_filter_chain(chain, space, plan, source, nullptr);
  ASSERT_EQ(r.status, FilterRunStatus::filtered);
  EXPECT_EQ(r.image.at(38 - plan.working.x0, 36 - plan.working.y0), 0xFFFFFFFFu);
}

TEST(FilterChainRun, EmptyResultsAndEffects) {
  Doc d(
      wrap("<filter id='bad'><feGaussianBlur stdDeviation='-2'/></filter>"
           "<filter id='fx' filterUnits='userSpaceOnUse' x='0' y='0' width='10' height='10' "
           "data-fnwa-sksl='duotone'/>"
           "<filter id='chain' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
           "<feMorphology radius='-1'/><feOffset dx='2'/></filter>"));
  EXPECT_EQ(run(d.chain("bad"), PixelRect{0, 0, 5, 5}, 0xFFFFFFFFu).status,
            FilterRunStatus::unfiltered);
  // An effect with no primitives works on the source graphic.
  FilterPlan plan;
  FilterRunResult r = run(d.chain("fx"), PixelRect{0, 0, 10, 10}, 0xFFFF0000u, nullptr, &plan);
  ASSERT_EQ(r.status, FilterRunStatus::filtered);
  EXPECT_EQ(pixel(r, plan, 3, 3), 0xFF363636u);
  // An empty result reads as the source graphic.
  r = run(d.chain("chain"), PixelRect{0, 0, 5, 5}, 0xFF00FF00u, nullptr, &plan);
  ASSERT_EQ(r.status, FilterRunStatus::filtered);
  EXPECT_EQ(pixel(r, plan, 6, 2), 0xFF00FF00u);
  EXPECT_EQ(pixel(r, plan, 1, 2), 0u);
}

TEST(FilterChainRun, BlendTileAndSourceAlpha) {
  Doc d(
      wrap("<filter id='t' filterUnits='userSpaceOnUse' x='0' y='0' width='40' height='40' "
           "color-interpolation-filters='sRGB'>"
           "<feOffset x='0' y='0' width='4' height='4'/><feTile/></filter>"
           "<filter id='a' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20' "
           "color-interpolation-filters='sRGB'>"
           "<feFlood flood-color='blue' result='bg'/><feComposite in='SourceAlpha' in2='bg' "
           "operator='in'/></filter>"));
  FilterPlan plan;
  FilterRunResult r = run(d.chain("t"), PixelRect{0, 0, 2, 2}, 0xFFFF0000u, nullptr, &plan);
  ASSERT_EQ(r.status, FilterRunStatus::filtered);
  EXPECT_EQ(pixel(r, plan, 37, 33), 0xFFFF0000u);
  EXPECT_EQ(pixel(r, plan, 38, 33), 0u);
  r = run(d.chain("a"), PixelRect{0, 0, 10, 10}, 0xFFFF0000u, nullptr, &plan);
  EXPECT_EQ(pixel(r, plan, 5, 5), 0xFF000000u);  // source alpha inside blue: black, opaque
  EXPECT_EQ(pixel(r, plan, 15, 15), 0u);
}

TEST(FilterChainRun, PlansStayBoundedAndThreadsAgree) {
  // A region a million units wide, a blur and a huge deviation: only what the output shows
  // plus the blur's reach is worked on.
  Doc d(wrap(
      "<filter id='big' filterUnits='userSpaceOnUse' x='-1e6' y='-1e6' width='2e6' height='2e6'>"
      "<feGaussianBlur stdDeviation='3'/><feOffset dx='1'/></filter>"
      "<filter id='huge' filterUnits='userSpaceOnUse' x='-1e9' y='-1e9' width='2e9' height='2e9'>"
      "<feGaussianBlur stdDeviation='1e12'/><feMorphology radius='1e15' "
      "operator='dilate'/></filter>"
      "<filter id='tile' filterUnits='userSpaceOnUse' x='-1e7' y='-1e7' width='2e7' "
      "height='2e7'><feTile/></filter>"
      "<filter id='mix' filterUnits='userSpaceOnUse' x='0' y='0' width='300' height='200'>"
      "<feTurbulence baseFrequency='0.02' numOctaves='3' result='t'/>"
      "<feGaussianBlur in='SourceGraphic' stdDeviation='4'/>"
      "<feDiffuseLighting surfaceScale='3' result='l'><fePointLight x='50' y='40' "
      "z='60'/></feDiffuseLighting>"
      "<feComposite in='t' in2='l' operator='arithmetic' k1='0.5' k2='0.5' k3='0.5'/>"
      "<feMorphology radius='2' operator='dilate'/></filter>"));
  const FilterSpace space;
  const PixelRect visible{0, 0, 100, 100};
  FilterPlan plan = plan_filter_chain(d.chain("big"), space, visible);
  ASSERT_TRUE(plan.ok);
  EXPECT_LE(plan.working.width(), 100 + 2 * 12);
  plan = plan_filter_chain(d.chain("huge"), space, visible);
  EXPECT_FALSE(plan.ok);  // its reach spans more pixels than one image may hold
  plan = plan_filter_chain(d.chain("tile"), space, visible);
  EXPECT_FALSE(plan.ok);  // a tile reads its whole (huge) input

  const FilterChain mix = d.chain("mix");
  RowPool pool(4);
  FilterPlan p1;
  const FilterRunResult one = run(mix, PixelRect{40, 40, 200, 150}, 0xFF808080u, nullptr, &p1);
  const FilterRunResult many = run(mix, PixelRect{40, 40, 200, 150}, 0xFF808080u, &pool);
  ASSERT_EQ(one.status, FilterRunStatus::filtered);
  ASSERT_EQ(many.status, FilterRunStatus::filtered);
  EXPECT_TRUE(std::equal(one.image.data(),
                         one.image.data() + std::size_t(one.image.width()) * one.image.height(),
                         many.image.data()));
}

}  // namespace
}  // namespace svgscene
