#include "text/text_engine.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "text/font_manager.h"
#include "text_test_support.h"

namespace svgscene {
namespace {

constexpr std::uint32_t kWdth = 0x77647468;  // 'wdth'

TextFont font_req(const std::string& family, double size = 20) {
  TextFont f;
  f.familyList = family;
  f.size = size;
  return f;
}

// ---- typefaces ----

TEST(TextEngineFonts, StyleIsNormalisedBeforeResolution) {
  const TextEngine engine;
  ASSERT_TRUE(engine.usable());
  struct Case {
    int weight, width, slant;
    int same_weight, same_width, same_slant;
  };
  const std::vector<Case> cases = {
      {0, 5, 0, 400, 5, 0},    {1200, 5, 0, 1000, 5, 0}, {400, 0, 0, 400, 1, 0},
      {400, 12, 0, 400, 9, 0}, {400, 5, 7, 400, 5, 0},
  };
  for (const auto& c : cases) {
    TextFont a = font_req("DejaVu Sans");
    a.cssWeight = c.weight;
    a.width = c.width;
    a.slant = c.slant;
    TextFont b = font_req("DejaVu Sans");
    b.cssWeight = c.same_weight;
    b.width = c.same_width;
    b.slant = c.same_slant;
    EXPECT_EQ(engine.typefaceFor(a), engine.typefaceFor(b)) << c.weight << " " << c.width;
  }
  TextFont bold = font_req("DejaVu Sans");
  bold.cssWeight = 700;
  ASSERT_TRUE(engine.typefaceFor(bold));
  EXPECT_GE(engine.typefaceFor(bold)->fontStyle().weight, 600);
}

TEST(TextEngineFonts, FamilyListsAndGenericNamesResolveThroughFontconfig) {
  const TextEngine engine;
  FontManager system;
  const auto serif = system.legacyMakeTypeface("serif", FontStyle{});
  const auto mono = system.legacyMakeTypeface("monospace", FontStyle{});
  ASSERT_TRUE(serif);
  ASSERT_TRUE(mono);
  struct Case {
    std::string list;
    std::string family;  // expected family; empty: fontconfig's choice for the generic name
    std::shared_ptr<const Typeface> generic;
  };
  const std::vector<Case> cases = {
      {"'Liberation Mono', serif", "Liberation Mono", nullptr},
      {" \"NoSuchFamily\" , Liberation Serif", "Liberation Serif", nullptr},
      {"NoSuchFamily, MONOSPACE, Liberation Serif", "", mono},
      {"NoSuchFamily", "", serif},  // nothing matches: the serif default
      {"", "", serif},
      {"dejavu sans", "DejaVu Sans", nullptr},  // family names ignore case
  };
  for (const auto& c : cases) {
    const auto tf = engine.typefaceFor(font_req(c.list));
    ASSERT_TRUE(tf) << c.list;
    if (!c.family.empty()) {
      EXPECT_EQ(tf->familyName(), c.family) << c.list;
    } else {
      EXPECT_EQ(tf->filePath(), c.generic->filePath()) << c.list;
    }
  }
}

TEST(TextEngineFonts, MemoisedFontIgnoresShapingOnlyFields) {
  TextEngine engine;
  const TextFont base = font_req("DejaVu Sans", 17);
  const Font first = engine.makeFont(base);
  const TypefaceCacheStats before = engine.typefaceCacheStats();
  std::vector<TextFont> variants(6, base);
  variants[0].kern = false;
  variants[1].features = {{font_axis_tag("smcp"), 1}};
  variants[2].letterSpacing = 3;
  variants[3].wordSpacing = 4;
  variants[4].hScale = 2;
  variants[5].vScale = 0.5;
  for (const auto& v : variants) {
    const Font f = engine.makeFont(v);
    EXPECT_EQ(f.typeface, first.typeface);
    EXPECT_EQ(f.size, 17.0f);
  }
  const TypefaceCacheStats after = engine.typefaceCacheStats();
  EXPECT_EQ(after.hits, before.hits);  // served by the per-thread memo
  EXPECT_EQ(after.misses, before.misses);
  EXPECT_EQ(first.hinting, FontHinting::None);
  EXPECT_TRUE(first.subpixel);
  EXPECT_FALSE(first.baselineSnap);
  EXPECT_EQ(first.edging, FontEdging::AntiAlias);
  engine.antiAlias = false;
  EXPECT_EQ(engine.makeFont(base).edging, FontEdging::Alias);
}

TEST(TextEngineFonts, TypefaceCacheKeepsOneHundredTwentyEightRequests) {
  const TextEngine engine;
  for (int i = 0; i <= 128; ++i) {
    TextFont f = font_req("DejaVu Sans");
    f.stretchPct = 100 + i;  // a distinct request each time
    engine.typefaceFor(f);
  }
  TypefaceCacheStats stats = engine.typefaceCacheStats();
  EXPECT_EQ(stats.entries, 128u);
  EXPECT_EQ(stats.misses, 129u);
  TextFont first = font_req("DejaVu Sans");
  first.stretchPct = 100;
  engine.typefaceFor(first);  // evicted: a miss again
  TextFont last = font_req("DejaVu Sans");
  last.stretchPct = 228;
  engine.typefaceFor(last);  // still there: a hit
  stats = engine.typefaceCacheStats();
  EXPECT_EQ(stats.misses, 130u);
  EXPECT_EQ(stats.hits, 1u);
}

TEST(TextEngineFonts, StretchUsesTheWidthAxis) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  TextFont f = font_req("Fenwa Var");
  f.stretchPct = 75;
  auto tf = engine.typefaceFor(f);
  ASSERT_TRUE(tf);
  ASSERT_EQ(tf->variationCoords().size(), 1u);
  EXPECT_EQ(tf->variationCoords()[0].tag, kWdth);
  EXPECT_FLOAT_EQ(tf->variationCoords()[0].value, 75);

  f.axes = {{kWdth, 150}};  // an explicit axis wins over the stretch
  tf = engine.typefaceFor(f);
  ASSERT_EQ(tf->variationCoords().size(), 1u);
  EXPECT_FLOAT_EQ(tf->variationCoords()[0].value, 150);

  TextFont normal = font_req("Fenwa Var");
  EXPECT_TRUE(engine.typefaceFor(normal)->variationCoords().empty());

  // The variation reaches shaping, outlines and drawing alike: the bar is 400 units wide at
  // width 100 and 200 units wider per 100 % of width.
  TextFont wide = font_req("Fenwa Var", 100);
  wide.axes = {{kWdth, 200}};
  const TextMeasure m_normal = engine.measure("I", font_req("Fenwa Var", 100));
  const TextMeasure m_wide = engine.measure("I", wide);
  EXPECT_NEAR(m_normal.width, 40, 1e-3);
  EXPECT_NEAR(m_wide.width, 80, 1e-3);
  TextChunk chunk;
  chunk.runs.push_back({});
  chunk.runs[0].text = "I";
  chunk.runs[0].font = wide;
  const auto outlines = engine.outline({chunk});
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_NEAR(outlines[0].path.bbox().x1, 80, 1e-3);

  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 100);
  cairo_t* cr = cairo_create(s);
  chunk.y = 90;
  chunk.runs[0].hasFill = true;
  EXPECT_EQ(engine.draw(cr, {chunk}), 1);
  cairo_surface_flush(s);
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  EXPECT_EQ(px[60 * stride + 70] >> 24, 255u);  // inside the widened bar
  EXPECT_EQ(px[60 * stride + 90] >> 24, 0u);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

TEST(TextEngineFonts, VariationAxesOfAFamily) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  EXPECT_TRUE(engine.variationAxes("", 400, 0).empty());
  EXPECT_EQ(engine.typefaceCacheStats().misses, 0u);
  const auto axes = engine.variationAxes("Fenwa Var", 400, 0);
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(axes[0].tag, kWdth);
  EXPECT_DOUBLE_EQ(axes[0].min, 50);
  EXPECT_DOUBLE_EQ(axes[0].def, 100);
  EXPECT_DOUBLE_EQ(axes[0].max, 200);
  EXPECT_FALSE(axes[0].hidden);
  EXPECT_TRUE(engine.variationAxes("DejaVu Sans", 400, 0).empty());
}

TEST(TextEngineFonts, EngineWithoutFontManagerDoesNothing) {
  TextEngine engine;
  engine.fontMgr.reset();
  engine.shaper.reset();
  EXPECT_FALSE(engine.usable());
  EXPECT_EQ(engine.typefaceFor(font_req("DejaVu Sans")), nullptr);
  EXPECT_TRUE(engine.variationAxes("DejaVu Sans", 400, 0).empty());
  TextChunk chunk;
  chunk.runs.push_back({});
  chunk.runs[0].text = "abc";
  chunk.runs[0].hasFill = true;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* cr = cairo_create(s);
  EXPECT_EQ(engine.draw(cr, {chunk}), 0);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  const TextMeasure m = engine.measure("abc", font_req("DejaVu Sans"));
  EXPECT_TRUE(m.graphemes.empty());
  EXPECT_EQ(m.width, 0);
  EXPECT_EQ(m.ascent, 0);
  EXPECT_TRUE(engine.renderGlyphX(chunk).empty());
  EXPECT_TRUE(engine.outline({chunk}).empty());
}

// ---- display text and measuring ----

TEST(TextEngineText, WhitespaceCollapsesAcrossTheRunsOfAChunk) {
  struct Case {
    std::vector<std::string> runs;
    bool preserve;
    std::vector<std::string> display;
  };
  const std::vector<Case> cases = {
      {{"  a", "  b"}, false, {"a", " b"}}, {{"  a", "  b"}, true, {"  a", "  b"}},
      {{"a\tb\nc"}, true, {"a b c"}},       {{"a\tb\nc "}, false, {"a bc "}},
      {{"a\r b"}, false, {"a\r b"}},
  };
  for (const auto& c : cases) {
    bool last_space = true;
    std::vector<std::string> got;
    for (const auto& r : c.runs) got.push_back(collapse_run_text(r, c.preserve, last_space));
    EXPECT_EQ(got, c.display);
  }
}

TEST(TextEngineMeasure, EmptyTextHasFontMetricsOnly) {
  const TextEngine engine;
  const TextMeasure m = engine.measure("", font_req("DejaVu Sans"));
  EXPECT_TRUE(m.graphemes.empty());
  EXPECT_EQ(m.width, 0);
  EXPECT_LT(m.ascent, -10);
  EXPECT_GT(m.descent, 2);
  EXPECT_EQ(m.graphemeBoundaries(), std::vector<std::size_t>{0});
}

TEST(TextEngineMeasure, GraphemesAndLigatureInterpolation) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  // "fi" is one ligature glyph 1000 units wide: the boundary at byte 1 falls halfway.
  const TextMeasure m = engine.measure("fi", font_req("Fenwa Color", 10));
  ASSERT_EQ(m.graphemes.size(), 2u);
  EXPECT_NEAR(m.width, 10, 1e-4);
  EXPECT_NEAR(m.graphemes[0].x1, 5, 1e-4);
  EXPECT_NEAR(m.graphemes[1].x0, 5, 1e-4);
  EXPECT_EQ(m.graphemeBoundaries(), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_NEAR(m.ascent, -8, 1e-4);
  EXPECT_NEAR(m.descent, 2, 1e-4);

  // A combining accent belongs to its base letter's grapheme.
  const TextMeasure accent = engine.measure("e\xCC\x81x", font_req("DejaVu Sans"));
  EXPECT_EQ(accent.graphemeBoundaries(), (std::vector<std::size_t>{0, 3, 4}));
}

TEST(TextEngineMeasure, SpacingAndScaleApplyPerGrapheme) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  TextFont f = font_req("Fenwa Color", 10);  // B and space: 6 and 3 px
  f.letterSpacing = 1;
  f.wordSpacing = 5;
  f.hScale = 2;
  f.vScale = 3;
  const TextMeasure m = engine.measure("B B", f);
  ASSERT_EQ(m.graphemes.size(), 3u);
  // Unscaled: B 0..7 (one spacing) | space 7..16 (two spacings, one word spacing) | B 16..23.
  EXPECT_NEAR(m.graphemes[0].x1, 14, 1e-4);
  EXPECT_NEAR(m.graphemes[1].x0, 14, 1e-4);
  EXPECT_NEAR(m.graphemes[1].x1, 32, 1e-4);
  EXPECT_NEAR(m.graphemes[2].x0, 32, 1e-4);
  EXPECT_NEAR(m.width, 46, 1e-4);
  EXPECT_NEAR(m.ascent, -24, 1e-4);
  EXPECT_EQ(m.advances().size(), 3u);
}

// ---- drawing ----

struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  Canvas(int w, int h)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {}
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  std::uint32_t at(int x, int y) {
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  }
  int alpha(int x, int y) { return static_cast<int>(at(x, y) >> 24); }
};

TextRun run_of(const std::string& text, const TextFont& f) {
  TextRun r;
  r.text = text;
  r.font = f;
  r.hasFill = true;
  r.fill.color = 0xFF000000;
  return r;
}

TEST(TextEngineDraw, GlyphsLandAtSubPixelPositionsWithAnchors) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  // "B" at 100 px: a square from 10 to 50 px right of its origin, 0 to 60 px above the baseline;
  // its advance is 60 px.
  struct Case {
    std::uint32_t anchor;
    double x;
    int left;  // first fully covered column
  };
  for (const Case& c : std::vector<Case>{{0, 20, 30}, {1, 80, 60}, {2, 140, 90}}) {
    Canvas canvas(200, 120);
    TextChunk chunk;
    chunk.x = c.x;
    chunk.y = 100;
    chunk.anchor = c.anchor;
    chunk.runs.push_back(run_of("B", font_req("Fenwa Color", 100)));
    EXPECT_EQ(engine.draw(canvas.cr, {chunk}), 1);
    EXPECT_EQ(canvas.alpha(c.left, 70), 255) << c.anchor;
    EXPECT_EQ(canvas.alpha(c.left + 39, 70), 255) << c.anchor;
    EXPECT_EQ(canvas.alpha(c.left - 1, 70), 0) << c.anchor;
    EXPECT_EQ(canvas.alpha(c.left + 40, 70), 0) << c.anchor;
  }
  // Half a pixel to the right: the edge columns are half covered, not snapped.
  Canvas canvas(200, 120);
  TextChunk chunk;
  chunk.x = 20.5;
  chunk.y = 100;
  chunk.runs.push_back(run_of("B", font_req("Fenwa Color", 100)));
  engine.draw(canvas.cr, {chunk});
  EXPECT_NEAR(canvas.alpha(30, 70), 128, 10);
  EXPECT_NEAR(canvas.alpha(70, 70), 128, 10);
  EXPECT_EQ(canvas.alpha(31, 70), 255);
}

TEST(TextEngineDraw, ChunkScaleStretchesAboutTheAnchorPoint) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  for (double h : {2.0, 0.0, std::nan("")}) {
    Canvas canvas(300, 120);
    TextChunk chunk;
    chunk.x = 20;
    chunk.y = 100;
    TextFont f = font_req("Fenwa Color", 100);
    f.hScale = h;
    chunk.runs.push_back(run_of("B", f));
    chunk.runs.push_back(run_of("B", font_req("Fenwa Color", 100)));  // its own scale is 1
    EXPECT_EQ(engine.draw(canvas.cr, {chunk}), 2);
    const double k = (h == 2.0) ? 2.0 : 1.0;
    // The second square spans 70..110 px unscaled from the origin.
    EXPECT_EQ(canvas.alpha(static_cast<int>(20 + 75 * k), 70), 255) << h;
    EXPECT_EQ(canvas.alpha(static_cast<int>(20 + 65 * k), 70), 0) << h;
  }
}

TEST(TextEngineDraw, ColourGlyphPaintsItsLayers) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  Canvas canvas(120, 120);
  TextChunk chunk;
  chunk.y = 100;
  TextRun run = run_of("A", font_req("Fenwa Color", 100));
  run.fill.color = 0xFF00FF00;  // the foreground layer is green
  chunk.runs.push_back(run);
  EXPECT_EQ(engine.draw(canvas.cr, {chunk}), 1);
  EXPECT_EQ(canvas.at(15, 85), 0xFFFF0000u);     // layer 1: opaque red
  const std::uint32_t blue = canvas.at(45, 85);  // layer 2: blue at alpha 128 (premultiplied)
  EXPECT_NEAR(static_cast<int>(blue >> 24), 128, 2);
  EXPECT_NEAR(static_cast<int>(blue & 0xFF), 128, 2);
  EXPECT_EQ(canvas.at(30, 55), 0xFF00FF00u);  // layer 3: the run's own paint
}

TEST(TextEngineDraw, DecorationsStrokeAndShader) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  Canvas canvas(200, 140);
  TextChunk chunk;
  chunk.x = 10;
  chunk.y = 100;
  TextRun run = run_of("B", font_req("Fenwa Color", 100));
  run.decoration = 1;  // underline: 10 px below the baseline, 5 px high
  run.fill.color = 0xFF0000FF;
  run.hasStroke = true;
  run.stroke.color = 0xFFFF0000;
  run.stroke.strokeWidth = 4;
  chunk.runs.push_back(run);
  EXPECT_EQ(engine.draw(canvas.cr, {chunk}), 1);
  EXPECT_EQ(canvas.at(40, 112), 0xFF0000FFu);  // underline in the fill colour
  EXPECT_EQ(canvas.alpha(40, 107), 0);
  EXPECT_EQ(canvas.at(40, 70), 0xFF0000FFu);  // fill inside the square
  EXPECT_EQ(canvas.at(20, 70), 0xFFFF0000u);  // stroke over its left edge
  EXPECT_EQ(canvas.alpha(17, 70), 0);

  // A pattern paint with its alpha.
  Canvas shaded(200, 140);
  TextRun sr = run_of("B", font_req("Fenwa Color", 100));
  sr.fill.shader =
      std::shared_ptr<cairo_pattern_t>(cairo_pattern_create_rgb(0, 1, 0), cairo_pattern_destroy);
  sr.fill.alpha = 0.5;
  TextChunk sc;
  sc.x = 10;
  sc.y = 100;
  sc.runs.push_back(sr);
  engine.draw(shaded.cr, {sc});
  EXPECT_NEAR(static_cast<int>(shaded.alpha(40, 70)), 128, 2);
  EXPECT_NEAR(static_cast<int>((shaded.at(40, 70) >> 8) & 0xFF), 128, 2);
}

TEST(TextEngineDraw, RasterGlyphsMatchTheOutlines) {
  const TextEngine engine;
  TextChunk chunk;
  chunk.x = 7.3;
  chunk.y = 40.6;
  chunk.runs.push_back(run_of("Quartz \xD9\x84\xD8\xA7 fig", font_req("DejaVu Sans", 23)));
  struct Case {
    double scale;
    bool clip;
  };
  // The large scale takes glyphs beyond the mask size: those are filled as outlines.
  for (const Case& c : std::vector<Case>{{1, false}, {1.7, false}, {1, true}, {14, false}}) {
    Canvas drawn(300, 100);
    Canvas filled(300, 100);
    for (Canvas* canvas : {&drawn, &filled}) {
      if (c.scale != 1) {
        // Keep the chunk's origin at (10, 90) on the canvas.
        cairo_translate(canvas->cr, 10 - chunk.x * c.scale, 90 - chunk.y * c.scale);
        cairo_scale(canvas->cr, c.scale, c.scale);
      }
      if (c.clip) {
        cairo_rectangle(canvas->cr, 50, 0, 40, 100);
        cairo_clip(canvas->cr);
      }
    }
    EXPECT_EQ(engine.draw(drawn.cr, {chunk}), 1);
    for (const auto& o : engine.outline({chunk})) {
      for (const auto& seg : o.path.segs) {
        switch (seg.kind) {
          case SegKind::MoveTo:
            cairo_move_to(filled.cr, seg.pts[0].x, seg.pts[0].y);
            break;
          case SegKind::LineTo:
            cairo_line_to(filled.cr, seg.pts[0].x, seg.pts[0].y);
            break;
          case SegKind::QuadTo: {
            double x0 = 0, y0 = 0;
            cairo_get_current_point(filled.cr, &x0, &y0);
            const auto& q = seg.pts;
            cairo_curve_to(filled.cr, x0 + 2.0 / 3 * (q[0].x - x0), y0 + 2.0 / 3 * (q[0].y - y0),
                           q[1].x + 2.0 / 3 * (q[0].x - q[1].x),
                           q[1].y + 2.0 / 3 * (q[0].y - q[1].y), q[1].x, q[1].y);
            break;
          }
          case SegKind::CubicTo:
            cairo_curve_to(filled.cr, seg.pts[0].x, seg.pts[0].y, seg.pts[1].x, seg.pts[1].y,
                           seg.pts[2].x, seg.pts[2].y);
            break;
          case SegKind::Close:
            cairo_close_path(filled.cr);
            break;
          default:
            break;
        }
      }
    }
    cairo_fill(filled.cr);
    long total = 0;
    int worst = 0;
    long inked = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 300; ++x) {
        const int d = std::abs(drawn.alpha(x, y) - filled.alpha(x, y));
        total += d;
        worst = std::max(worst, d);
        inked += filled.alpha(x, y) > 0;
      }
    }
    EXPECT_GT(inked, 100) << c.scale;
    // Quarter-pixel placement: edges may differ a little, never by whole pixels.
    EXPECT_LT(worst, 100) << c.scale;
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(inked), 20) << c.scale;
    if (c.clip) {
      EXPECT_EQ(drawn.alpha(49, 30), 0);
      EXPECT_EQ(drawn.alpha(91, 30), 0);
    }
  }
}

TEST(TextEngineDraw, CallersPathAndStateSurviveDrawing) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  Canvas canvas(200, 120);
  cairo_rectangle(canvas.cr, 150, 10, 20, 20);
  cairo_set_source_rgb(canvas.cr, 0, 0, 1);
  TextChunk chunk;
  chunk.x = 10;
  chunk.y = 100;
  TextRun r = run_of("BB", font_req("Fenwa Color", 50));
  r.decoration = 1;
  r.hasStroke = true;
  chunk.runs.push_back(r);
  EXPECT_EQ(engine.draw(canvas.cr, {chunk}), 1);
  cairo_fill(canvas.cr);  // the rectangle laid down before the text, in the caller's source
  EXPECT_EQ(canvas.at(160, 20), 0xFF0000FFu);
  EXPECT_EQ(canvas.alpha(140, 20), 0);
  EXPECT_EQ(canvas.at(20, 80), 0xFF000000u);
}

TEST(TextEngineDraw, RecordedTextReplaysAfterTheCallReturns) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* rec = cairo_create(recording);
  TextChunk chunk;
  chunk.x = 20;
  chunk.y = 100;
  chunk.runs.push_back(run_of("B", font_req("Fenwa Color", 100)));
  EXPECT_EQ(engine.draw(rec, {chunk}), 1);
  cairo_destroy(rec);
  // Other drawing in between must not disturb what was recorded.
  Canvas other(50, 50);
  chunk.x = 0;
  engine.draw(other.cr, {chunk});
  Canvas canvas(200, 120);
  cairo_set_source_surface(canvas.cr, recording, 0, 0);
  cairo_paint(canvas.cr);
  cairo_surface_destroy(recording);
  EXPECT_EQ(canvas.alpha(31, 70), 255);
  EXPECT_EQ(canvas.alpha(69, 70), 255);
  EXPECT_EQ(canvas.alpha(28, 70), 0);
  EXPECT_EQ(canvas.alpha(72, 70), 0);
}

TEST(TextEngineDraw, PdfOutputKeepsRealText) {
  const TextEngine engine;
  std::string pdf;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &pdf, 200, 100);
  cairo_t* cr = cairo_create(s);
  TextChunk chunk;
  chunk.x = 10;
  chunk.y = 50;
  chunk.runs.push_back(run_of("Hello", font_req("DejaVu Sans")));
  EXPECT_EQ(engine.draw(cr, {chunk}), 1);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  EXPECT_NE(pdf.find("/FontFile2"), std::string::npos);
  EXPECT_NE(pdf.find("DejaVuSans"), std::string::npos);
}

TEST(TextEngineDraw, BadInputDrawsNothingAndLeavesTheContextUsable) {
  const TextEngine engine;
  Canvas canvas(50, 50);
  TextChunk chunk;
  chunk.x = std::nan("");
  chunk.runs.push_back(run_of("abc", font_req("DejaVu Sans")));
  TextChunk spaced;
  TextRun r = run_of("ab", font_req("DejaVu Sans"));
  r.letterSpacing = std::nan("");
  r.font.size = -5;
  spaced.runs.push_back(r);
  engine.draw(canvas.cr, {chunk, spaced});
  EXPECT_EQ(cairo_status(canvas.cr), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(engine.draw(nullptr, {spaced}), 0);
}

// ---- layout geometry through outlines ----

double left_of(const GlyphOutline& o) { return o.path.bbox().x0; }

TEST(TextEngineOutline, PlainWordsGiveOneOutlinePerLetter) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  TextChunk chunk;
  chunk.x = 5;
  chunk.y = 50;
  chunk.runs.push_back(run_of("  ", font_req("Fenwa Color", 10)));  // collapses to nothing
  chunk.runs.push_back(run_of("BB B", font_req("Fenwa Color", 10)));
  const auto out = engine.outline({chunk});
  ASSERT_EQ(out.size(), 3u);
  for (const auto& o : out) {
    EXPECT_EQ(o.chunk, 0);
    EXPECT_EQ(o.run, 1);
    EXPECT_TRUE(o.fill.empty());
    EXPECT_TRUE(o.opacity.empty());
  }
  EXPECT_NEAR(left_of(out[0]), 6, 1e-4);
  EXPECT_NEAR(left_of(out[1]), 12, 1e-4);
  EXPECT_NEAR(left_of(out[2]), 21, 1e-4);
  EXPECT_NEAR(out[0].path.bbox().y0, 44, 1e-4);
}

TEST(TextEngineOutline, ColourLayersCarryTheirPaletteColours) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  TextChunk chunk;
  chunk.runs.push_back(run_of("A", font_req("Fenwa Color", 10)));
  const auto out = engine.outline({chunk});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].fill, "#ff0000");
  EXPECT_EQ(out[0].opacity, "");
  EXPECT_EQ(out[1].fill, "#0000ff");
  EXPECT_EQ(out[1].opacity, "0.502");
  EXPECT_EQ(out[2].fill, "");
  EXPECT_EQ(out[2].opacity, "");
}

TEST(TextEngineOutline, MalformedColourTablesAreNeverReadOutOfBounds) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  TextChunk chunk;
  // A: one layer whose palette record lies outside CPAL (foreground colour); B: layers beyond
  // the layer array (no colour glyph, and no outline of its own).
  chunk.runs.push_back(run_of("AB", font_req("Fenwa Bad Color", 10)));
  const auto out = engine.outline({chunk});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].fill, "");
  Canvas canvas(40, 40);
  chunk.y = 30;
  EXPECT_EQ(engine.draw(canvas.cr, {chunk}), 1);
}

TEST(TextEngineOutline, AnchorEndWithUnderlineAndSpacesOnlyRun) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  TextChunk chunk;
  chunk.x = 100;
  chunk.y = 50;
  chunk.anchor = 2;
  TextRun r = run_of("B", font_req("Fenwa Color", 10));
  r.decoration = 1;
  chunk.runs.push_back(r);
  TextRun spaces = run_of("   ", font_req("Fenwa Color", 10));
  spaces.preserveSpace = true;
  spaces.decoration = 1;
  chunk.runs.push_back(spaces);
  const auto out = engine.outline({chunk});
  // Pen: 6 (B) + 9 (three spaces) = 15.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(left_of(out[0]), 100 - 15 + 1, 1e-4);
  EXPECT_EQ(out[1].run, 0);
  EXPECT_NEAR(left_of(out[1]), 85, 1e-4);
  EXPECT_NEAR(out[1].path.bbox().y0, 51, 1e-4);  // 1 px below the baseline, 0.5 px high
  EXPECT_NEAR(out[1].path.bbox().y1, 51.5, 1e-4);
  EXPECT_EQ(out[2].run, 1);
  EXPECT_NEAR(left_of(out[2]), 91, 1e-4);
  EXPECT_NEAR(out[2].path.bbox().x1, 100, 1e-4);
}

TEST(TextEngineOutline, DecorationsWithoutFontMetricsUseSizeFractions) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  TextChunk chunk;
  chunk.y = 50;
  TextRun r = run_of("B", font_req("Fenwa Bad Color", 20));  // a font without a post table
  r.decoration = 1 | 2 | 4;
  chunk.runs.push_back(r);
  const auto out = engine.outline({chunk});
  ASSERT_EQ(out.size(), 3u);  // B has no outline: underline, line-through, overline
  const Rect under = out[0].path.bbox();
  EXPECT_NEAR(under.y0, 52, 1e-4);               // 0.1 × size below the baseline
  EXPECT_NEAR(under.y1 - under.y0, 1.25, 1e-4);  // 0.0625 × size
  EXPECT_NEAR(under.x1 - under.x0, 12, 1e-4);
  const Rect through = out[1].path.bbox();  // OS/2 gives 300 and 50 units: 6 and 1 px
  EXPECT_NEAR(through.y0, 50 - 6 - 1, 1e-4);
  EXPECT_NEAR(through.y1 - through.y0, 1, 1e-4);
  const Rect over = out[2].path.bbox();  // at the ascent, underline thickness
  EXPECT_NEAR(over.y0, 50 - 16, 1e-4);
  EXPECT_NEAR(over.y1 - over.y0, 1.25, 1e-4);
}

TEST(TextEngineOutline, SpacingShiftAndScale) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  auto lefts = [&](const TextChunk& chunk) {
    std::vector<double> xs;
    for (const auto& o : engine.outline({chunk})) xs.push_back(left_of(o));
    return xs;
  };
  TextChunk base;
  base.runs.push_back(run_of("BB", font_req("Fenwa Color", 10)));
  base.runs.push_back(run_of("B", font_req("Fenwa Color", 10)));
  EXPECT_EQ(lefts(base), (std::vector<double>{1, 7, 13}));

  TextChunk letter = base;
  letter.runs[0].letterSpacing = 2;  // second B 2 further; the pen gains 4
  EXPECT_EQ(lefts(letter), (std::vector<double>{1, 9, 17}));

  TextChunk ligature = base;
  ligature.runs[0].text = "fiB";
  ligature.runs[0].letterSpacing = 2;  // the ligature is one cluster
  const auto lig = lefts(ligature);
  ASSERT_EQ(lig.size(), 3u);
  EXPECT_NEAR(lig[1], 10 + 2 + 1, 1e-4);
  EXPECT_NEAR(lig[2], 16 + 4 + 1, 1e-4);

  TextChunk word = base;
  word.runs[0].text = "B B ";
  word.runs[0].wordSpacing = 5;  // after each space; the run ends in one
  EXPECT_EQ(lefts(word), (std::vector<double>{1, 15, 29}));

  TextChunk scaled = base;
  scaled.x = 10;
  scaled.runs[0].font.hScale = 0.5;
  const auto half = lefts(scaled);
  EXPECT_NEAR(half[1], 10 + 3.5, 1e-4);
  EXPECT_NEAR(half[2], 10 + 6.5, 1e-4);

  TextChunk shifted;
  shifted.y = 50;
  shifted.runs.push_back(run_of("B", font_req("Fenwa Color", 20)));
  shifted.runs[0].baselineShiftKind = 1;  // ascent -16, descent 4: up by 10
  double top = engine.outline({shifted})[0].path.bbox().y0;
  EXPECT_NEAR(top, 50 - 12 - 10, 1e-4);
  shifted.runs[0].baselineShiftKind = 2;
  top = engine.outline({shifted})[0].path.bbox().y0;
  EXPECT_NEAR(top, 50 - 12 + 10, 1e-4);
  shifted.runs[0].baselineShiftKind = 3;
  shifted.runs[0].baselineShift = 4;
  top = engine.outline({shifted})[0].path.bbox().y0;
  EXPECT_NEAR(top, 50 - 12 - 4, 1e-4);
}

TEST(TextEngineOutline, SmallCapsPiecesKeepTheirLetterSpacing) {
  const TextEngine engine;
  TextChunk chunk;
  TextRun r = run_of("Ab1c", font_req("DejaVu Sans", 20));
  r.smallCaps = true;
  chunk.runs.push_back(r);
  const auto plain = engine.outline({chunk});
  ASSERT_EQ(plain.size(), 4u);
  // Small letters are upper-cased at 0.7 size.
  const double cap_height = plain[0].path.bbox().y1 - plain[0].path.bbox().y0;
  const double small_height = plain[1].path.bbox().y1 - plain[1].path.bbox().y0;
  EXPECT_NEAR(small_height / cap_height, 0.7, 0.02);
  const double digit_height = plain[2].path.bbox().y1 - plain[2].path.bbox().y0;
  EXPECT_GT(digit_height, small_height * 1.2);
  // Every piece starts at byte 0 of its own text; each still gets its spacing.
  chunk.runs[0].letterSpacing = 10;
  const auto spaced = engine.outline({chunk});
  ASSERT_EQ(spaced.size(), 4u);
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(left_of(spaced[i]) - left_of(plain[i]), 10.0 * i, 1e-3) << i;
  }
}

TEST(TextEngineOutline, RenderGlyphXIgnoresDetailedFeatures) {
  REQUIRE_TEST_FONTS();
  const TextEngine engine;
  TextChunk chunk;
  chunk.anchor = 2;
  chunk.runs.push_back(run_of("BB", font_req("Fenwa Color", 10)));
  chunk.runs[0].letterSpacing = 7;
  chunk.runs[0].font.hScale = 2;
  chunk.runs.push_back(run_of(" B", font_req("Fenwa Color", 10)));
  EXPECT_EQ(engine.renderGlyphX(chunk), (std::vector<double>{0, 12, 24, 30}));
}

TEST(TextEngineThreads, SharedEngineServesSeveralThreads) {
  const TextEngine& engine = shared_text_engine();
  std::vector<std::thread> threads;
  std::vector<double> widths(6);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      Canvas canvas(100, 40);
      TextChunk chunk;
      chunk.y = 30;
      chunk.runs.push_back(run_of("Thread text \xD9\x84\xD8\xA7", font_req("DejaVu Sans", 12)));
      for (int i = 0; i < 20; ++i) {
        engine.draw(canvas.cr, {chunk});
        widths[t] = engine.measure("Thread text", font_req("DejaVu Sans", 12 + i % 3)).width;
        engine.outline({chunk});
      }
    });
  }
  for (auto& th : threads) th.join();
  for (double w : widths) EXPECT_DOUBLE_EQ(w, widths[0]);
  EXPECT_GT(engine.shapeCacheStats().hits, 0u);
}

}  // namespace
}  // namespace svgscene
