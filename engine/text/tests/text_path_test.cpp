#include "text/text_path.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scene/reader.h"

namespace svgscene {
namespace {

constexpr double kPi = 3.141592653589793;

TextPathGeom geom_of(const char* d) { return TextPathGeom(parse_path_d(d), 0); }

TextRun run_of(const std::string& text, double size = 20) {
  TextRun r;
  r.text = text;
  r.font.familyList = "DejaVu Sans";
  r.font.size = size;
  r.hasFill = true;
  return r;
}

TextChunk chunk_of(std::vector<TextRun> runs, std::uint32_t anchor = 0) {
  TextChunk c;
  c.anchor = anchor;
  c.runs = std::move(runs);
  return c;
}

std::vector<TextPathGlyph> place(const TextEngine& engine, const TextChunk& chunk,
                                 const TextPathGeom& geom, const TextPathOpts& opts = {}) {
  std::vector<TextPathGlyph> glyphs;
  engine.drawOnPath(nullptr, chunk, geom, opts, &glyphs);
  return glyphs;
}

Rect outline_box(const std::vector<GlyphOutline>& outlines) {
  Rect r;
  for (const auto& o : outlines) r.unite(o.path.bbox());
  return r;
}

// The first element of that tag in a parsed document.
const Node* first_element(const Node& root, const std::string& tag) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->tag == tag) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

// ---- geometry ----

TEST(TextPathGeometry, PointsAndDirectionsLieOnTheCurves) {
  const TextPathGeom line = geom_of("M0 0 L300 0");
  ASSERT_NEAR(line.length, 300, 1e-9);
  double x, y, a;
  ASSERT_TRUE(line.at(120, x, y, a));
  EXPECT_NEAR(x, 120, 1e-4);
  EXPECT_NEAR(y, 0, 1e-9);
  EXPECT_NEAR(a, 0, 1e-9);
  EXPECT_TRUE(line.at(-0.0, x, y, a));
  EXPECT_TRUE(line.at(300, x, y, a));
  EXPECT_FALSE(line.at(-0.001, x, y, a));
  EXPECT_FALSE(line.at(300.001, x, y, a));
  EXPECT_FALSE(line.at(NAN, x, y, a));

  // A closed circle: the length includes the closing segment; every point lies on the circle.
  const TextPathGeom circle = geom_of("M150 100 A50 50 0 1 1 50 100 A50 50 0 1 1 150 100 Z");
  // Arcs are measured on their cubic pieces (a quarter turn each, within 0.03 % of the radius).
  EXPECT_NEAR(circle.length, 2 * kPi * 50, 0.05);
  for (double s : {0.0, 40.0, 100.0, 200.0, 300.0}) {
    ASSERT_TRUE(circle.at(s, x, y, a)) << s;
    EXPECT_NEAR(std::hypot(x - 100, y - 100), 50, 0.02) << s;
    // The tangent is perpendicular to the radius.
    EXPECT_NEAR((x - 100) * std::cos(a) + (y - 100) * std::sin(a), 0, 0.05) << s;
  }

  // A symmetric cubic: half its length is the curve's middle.
  const TextPathGeom cubic = geom_of("M0 0 C0 100 200 100 200 0");
  ASSERT_TRUE(cubic.at(cubic.length / 2, x, y, a));
  EXPECT_NEAR(x, 100, 1e-3);
  EXPECT_NEAR(y, 75, 1e-3);
  EXPECT_NEAR(a, 0, 1e-3);

  // Several contours follow each other; a closing segment back to the start counts.
  const TextPathGeom two = geom_of("M0 0 L10 0 M100 0 L100 10 L90 10 Z");
  EXPECT_NEAR(two.length, 10 + 10 + 10 + std::hypot(10, 10), 1e-9);
  ASSERT_TRUE(two.at(15, x, y, a));
  EXPECT_NEAR(x, 100, 1e-6);
  EXPECT_NEAR(y, 5, 1e-5);
  EXPECT_NEAR(a, kPi / 2, 1e-9);
}

TEST(TextPathGeometry, UnusablePathsHaveNoLength) {
  for (const char* d : {"", "M10 10", "M0 0 L0 0", "M0 0 L1e308 0 L-1e308 0"}) {
    const TextPathGeom g = geom_of(d);
    double x, y, a, s;
    EXPECT_FALSE(g.at(0, x, y, a)) << d;
    EXPECT_FALSE(g.nearest(0, 0, s, x, y, a)) << d;
  }
  PathData nan_path = parse_path_d("M0 0 L10 0");
  nan_path.segs[1].pts[0].x = NAN;
  EXPECT_EQ(TextPathGeom(nan_path, 0).length, 0);
}

TEST(TextPathGeometry, NearestPointIsRefinedOnThePath) {
  const TextPathGeom line = geom_of("M0 0 L10 0");
  double s, x, y, a;
  ASSERT_TRUE(line.nearest(500, -300, s, x, y, a));
  EXPECT_NEAR(s, 10, 1e-3);
  ASSERT_TRUE(line.nearest(3.3, 7, s, x, y, a));
  EXPECT_NEAR(s, 3.3, 1e-3);
  EXPECT_NEAR(x, 3.3, 1e-3);
  EXPECT_FALSE(line.nearest(NAN, 0, s, x, y, a));

  const TextPathGeom circle = geom_of("M150 100 A50 50 0 1 1 50 100 A50 50 0 1 1 150 100 Z");
  ASSERT_TRUE(circle.nearest(100, 0, s, x, y, a));
  EXPECT_NEAR(x, 100, 0.01);
  EXPECT_NEAR(y, 50, 0.01);
}

TEST(TextPathGeometry, PathElementTransformIsApplied) {
  const Document doc =
      parse("<svg><path id='p' d='M0 0 L10 0' transform='translate(5 5) scale(2)'/></svg>");
  const Node* p = first_element(doc.root, "path");
  ASSERT_NE(p, nullptr);
  const TextPathGeom g = text_path_geom(*p);
  EXPECT_NEAR(g.length, 20, 1e-9);
  double x, y, a;
  ASSERT_TRUE(g.at(0, x, y, a));
  EXPECT_NEAR(x, 5, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
}

// ---- options ----

TEST(TextPathOptions, LengthValues) {
  struct Case {
    const char* text;
    double value;
    bool ok;
  };
  const Case cases[] = {{"50%", 150, true},       {"1in", 96, true},
                        {"12pt", 16, true},       {"3pc", 48, true},
                        {"abc", 0, false},        {"", 0, false},
                        {" 10 PX ", 10, true},    {"2 m m", 96 * 2 / 25.4, true},
                        {"1cm", 96 / 2.54, true}, {"-20", -20, true},
                        {"inf", 0, false},        {"7em", 7, true}};
  for (const Case& c : cases) {
    bool ok = true;
    EXPECT_NEAR(text_path_length_attr(c.text, 300, ok), c.value, 1e-9) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

TEST(TextPathOptions, ReadFromTheElement) {
  struct Case {
    const char* attrs;
    double start;
    double end;
    int align;
    bool flip;
  };
  const Case cases[] = {
      {"startOffset='50%'", 150, -1, 0, false},
      {"startOffset='-5' data-fnwa-tp-end='-5'", -5, -1, 0, false},
      {"startOffset='x' data-fnwa-tp-end='100'", 0, 100, 0, false},
      {"dominant-baseline=' Hanging '", 0, -1, 1, false},
      {"data-fnwa-tp-align='ascender' dominant-baseline='middle'", 0, -1, 1, false},
      {"data-fnwa-tp-align='descender'", 0, -1, 2, false},
      {"dominant-baseline='ideographic'", 0, -1, 2, false},
      {"dominant-baseline='central'", 0, -1, 3, false},
      {"data-fnwa-tp-align='center'", 0, -1, 3, false},
      {"side='RIGHT'", 0, -1, 0, true},
      {"data-fnwa-tp-flip=' 1 '", 0, -1, 0, true},
      {"side='left' data-fnwa-tp-flip='1'", 0, -1, 0, true},
      {"data-fnwa-tp-flip='true'", 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    const Document doc = parse(std::string("<svg><textPath ") + c.attrs + "/></svg>");
    const Node* tp = first_element(doc.root, "textPath");
    ASSERT_NE(tp, nullptr) << c.attrs;
    const TextPathOpts o = text_path_opts(*tp, 300, 2);
    EXPECT_EQ(o.anchor, 2);
    EXPECT_DOUBLE_EQ(o.startOffset, c.start) << c.attrs;
    EXPECT_DOUBLE_EQ(o.endOffset, c.end) << c.attrs;
    EXPECT_EQ(o.align, c.align) << c.attrs;
    EXPECT_EQ(o.flip, c.flip) << c.attrs;
  }
  EXPECT_DOUBLE_EQ(text_path_baseline_dy(1, -18, 5), 18);
  EXPECT_DOUBLE_EQ(text_path_baseline_dy(2, -18, 5), -5);
  EXPECT_DOUBLE_EQ(text_path_baseline_dy(3, -18, 5), 6.5);
  EXPECT_DOUBLE_EQ(text_path_baseline_dy(0, -18, 5), 0);
}

// ---- placement ----

class TextOnPath : public ::testing::Test {
 protected:
  TextEngine engine;
  void SetUp() override { ASSERT_TRUE(engine.usable()); }
};

TEST_F(TextOnPath, GlyphMiddlesSitOnThePath) {
  const TextPathGeom line = geom_of("M0 50 L300 50");
  const auto g = place(engine, chunk_of({run_of("AB")}), line);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_DOUBLE_EQ(g[0].x0, 0);
  EXPECT_DOUBLE_EQ(g[0].x1, g[1].x0);
  EXPECT_GT(g[1].x1, g[1].x0);
  for (const auto& k : g) {
    EXPECT_TRUE(k.placed);
    EXPECT_FALSE(k.drawn);
    EXPECT_NEAR(k.s, (k.x0 + k.x1) / 2, 1e-9);
    EXPECT_NEAR(k.x, k.s, 1e-4);
    EXPECT_NEAR(k.y, 50, 1e-9);
    EXPECT_NEAR(k.angle, 0, 1e-9);
  }
}

TEST_F(TextOnPath, AnchorMiddleCentresOnTheStartOffset) {
  const TextPathGeom line = geom_of("M0 0 L300 0");
  TextPathOpts o;
  o.startOffset = 150;
  const TextChunk c = chunk_of({run_of("Middle")}, 1);
  const auto g = place(engine, c, line, o);
  ASSERT_FALSE(g.empty());
  const double width = g.back().x1;
  EXPECT_NEAR(g.front().s - (g.front().x0 + g.front().x1) / 2, 150 - width / 2, 1e-9);
  const TextPathBrackets b = engine.measureOnPath(c, line, o);
  ASSERT_TRUE(b.valid);
  EXPECT_NEAR(b.middleDistance, 150, 1e-9);
  EXPECT_NEAR(b.anchorShift, -width / 2, 1e-9);
  EXPECT_NEAR(b.lineWidth, width, 1e-9);
  EXPECT_NEAR(b.middleX, 150, 1e-3);
}

TEST_F(TextOnPath, FlippedTextStartsAtThePathEndTurnedAround) {
  const TextPathGeom line = geom_of("M0 0 L300 0");
  TextPathOpts o;
  o.flip = true;
  const auto g = place(engine, chunk_of({run_of("AB")}), line, o);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_GT(g[0].x, 280);
  EXPECT_LT(g[1].x, g[0].x);
  EXPECT_NEAR(g[0].angle, kPi, 1e-9);
  const TextPathBrackets b = measureOnPath(engine, chunk_of({run_of("AB")}), line, o);
  EXPECT_TRUE(b.flip);
  EXPECT_NEAR(b.startDistance, 300, 1e-9);
  EXPECT_NEAR(b.startAngle, kPi, 1e-9);
}

TEST_F(TextOnPath, GlyphsBeyondTheEndOffsetOrThePathStayUnplaced) {
  const TextPathGeom line = geom_of("M0 0 L300 0");
  const TextChunk c = chunk_of({run_of("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")});
  TextPathOpts o;
  o.endOffset = 100;
  auto g = place(engine, c, line, o);
  ASSERT_FALSE(g.empty());
  for (const auto& k : g) EXPECT_EQ(k.placed, (k.x0 + k.x1) / 2 <= 100 + 1e-9) << k.x0;
  const TextPathBrackets b = measureOnPath(engine, c, line, o);
  EXPECT_NEAR(b.endDistance, 100, 1e-9);

  // Longer than a circle's circumference: cut at the end, no wrap-around.
  const TextPathGeom circle = geom_of("M150 100 A50 50 0 1 1 50 100 A50 50 0 1 1 150 100 Z");
  g = place(engine, c, circle);
  ASSERT_GT(g.back().x1, circle.length);
  for (const auto& k : g) EXPECT_EQ(k.placed, (k.x0 + k.x1) / 2 <= circle.length) << k.x0;
}

TEST_F(TextOnPath, BaselineAlignmentMovesTheGlyphsOffThePath) {
  const TextPathGeom line = geom_of("M0 100 L300 100");
  const TextChunk c = chunk_of({run_of("HH")});
  TextPathOpts o;
  const Rect base = outline_box(engine.outlineOnPath(c, line, o));
  ASSERT_FALSE(base.empty());
  EXPECT_NEAR(base.y1, 100, 0.5);  // on the baseline
  o.align = kTextPathAscender;
  const Rect hang = outline_box(outlineOnPath(engine, c, line, o));
  EXPECT_GE(hang.y0, 100 - 1e-6);  // the glyphs hang below the path
  o.align = kTextPathCenter;
  const Rect mid = outline_box(outlineOnPath(engine, c, line, o));
  EXPECT_LT(mid.y0, 100);
  EXPECT_GT(mid.y1, 100);
}

TEST_F(TextOnPath, OutlinesFollowTheDirection) {
  const TextPathGeom down = geom_of("M50 0 L50 300");
  TextRun r = run_of("ABC");
  const auto outlines = outlineOnPath(engine, chunk_of({run_of(" "), r}), down, {});
  ASSERT_EQ(outlines.size(), 3u);
  for (const auto& o : outlines) {
    EXPECT_EQ(o.chunk, 0);
    EXPECT_EQ(o.run, 1);
    EXPECT_TRUE(o.fill.empty());
  }
  const Rect box = outline_box(outlines);
  EXPECT_GT(box.y1 - box.y0, 2 * (box.x1 - box.x0));  // turned a quarter: tall and narrow
  EXPECT_GE(box.x0, 49);  // glyph tops turned to +x, the baseline on the path
}

TEST_F(TextOnPath, SmallCapitalsUseTheSmallerFont) {
  const TextPathGeom line = geom_of("M0 0 L500 0");
  TextRun small = run_of("Hello");
  small.smallCaps = true;
  const auto g = place(engine, chunk_of({small}), line);
  const auto full = place(engine, chunk_of({run_of("HELLO")}), line);
  ASSERT_EQ(g.size(), 5u);
  ASSERT_EQ(full.size(), 5u);
  EXPECT_NEAR(g[0].x1 - g[0].x0, full[0].x1 - full[0].x0, 1e-6);  // H at full size
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(g[i].x1 - g[i].x0, 0.7 * (full[i].x1 - full[i].x0), 0.2) << i;
  }
}

TEST_F(TextOnPath, SpacingAddsAfterEveryClusterAndSpace) {
  const TextPathGeom line = geom_of("M0 0 L500 0");
  const auto plain = place(engine, chunk_of({run_of("ab c")}), line);
  TextRun spaced = run_of("ab c");
  spaced.letterSpacing = 2;
  const auto ls = place(engine, chunk_of({spaced}), line);
  spaced.wordSpacing = 5;
  const auto ws = place(engine, chunk_of({spaced}), line);
  ASSERT_EQ(plain.size(), 4u);
  ASSERT_EQ(ls.size(), 4u);
  ASSERT_EQ(ws.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(ls[i].x0 - plain[i].x0, 2.0 * i, 1e-4) << i;
    EXPECT_NEAR(ws[i].x0 - plain[i].x0, 2.0 * i + (i == 3 ? 5 : 0), 1e-4) << i;
  }
}

TEST_F(TextOnPath, SmallCapitalPiecesKeepLetterSpacingBetweenThem) {
  // "aB" cuts into the pieces "A" (small) and "B" (normal), each starting at byte 0: the two
  // characters are still two clusters.
  const TextPathGeom line = geom_of("M0 0 L500 0");
  TextRun r = run_of("aB");
  r.smallCaps = true;
  const auto tight = place(engine, chunk_of({r}), line);
  r.letterSpacing = 10;
  const auto spaced = place(engine, chunk_of({r}), line);
  ASSERT_EQ(tight.size(), 2u);
  ASSERT_EQ(spaced.size(), 2u);
  EXPECT_NEAR(spaced[1].x0 - tight[1].x0, 10, 1e-4);
}

TEST_F(TextOnPath, PaintsOnlyRunsWithAPaint) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 100);
  cairo_t* cr = cairo_create(s);
  const TextPathGeom line = geom_of("M10 60 L310 60");
  TextRun bare = run_of("AB");
  bare.hasFill = false;
  std::vector<TextPathGlyph> g;
  EXPECT_EQ(drawOnPath(engine, cr, chunk_of({bare}), line, {}, &g, nullptr), 0);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_TRUE(g[0].placed);
  EXPECT_FALSE(g[0].drawn);

  TextRun painted = run_of("AB");
  painted.fill.color = 0xFFFF0000;
  EXPECT_EQ(drawOnPath(engine, cr, chunk_of({painted}), line, {}, &g, nullptr), 2);
  EXPECT_TRUE(g[0].drawn);
  cairo_surface_flush(s);
  // Ink above the path, none below the descent.
  const unsigned char* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int above = 0, below = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 320; ++x)
      if (px[y * stride + x * 4 + 3] > 0) (y < 60 ? above : below) += 1;
  EXPECT_GT(above, 50);
  EXPECT_LT(below, above / 4);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

TEST_F(TextOnPath, PdfKeepsRealText) {
  std::string pdf;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &pdf, 300, 200);
  cairo_t* cr = cairo_create(s);
  const TextPathGeom arc = geom_of("M20 150 Q150 0 280 150");
  EXPECT_EQ(drawOnPath(engine, cr, chunk_of({run_of("Curve")}), arc, {}, nullptr, nullptr), 5);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos);
}

TEST_F(TextOnPath, EmptyAndUnusableInputsDrawNothing) {
  const TextPathGeom line = geom_of("M0 0 L300 0");
  std::vector<TextPathGlyph> g{TextPathGlyph{}};
  std::vector<GlyphOutline> o{GlyphOutline{}};
  EXPECT_EQ(drawOnPath(engine, nullptr, chunk_of({}), line, {}, &g, &o), 0);
  EXPECT_TRUE(g.empty());
  EXPECT_TRUE(o.empty());
  EXPECT_FALSE(measureOnPath(engine, chunk_of({run_of("   ")}), line, {}).valid);
  EXPECT_TRUE(outlineOnPath(engine, chunk_of({run_of("AB")}), TextPathGeom{}, {}).empty());
  EXPECT_FALSE(measureOnPath(engine, chunk_of({run_of("AB")}), geom_of("M0 0"), {}).valid);
}

}  // namespace
}  // namespace svgscene
