// The text engine: turns font requests into typefaces and fonts, and draws, measures and outlines
// laid-out text chunks. Shaping goes through the engine's shape cache; drawing goes to cairo with
// the same faces HarfBuzz shaped with, as glyph outlines on raster targets (exact sub-pixel
// placement) and as real glyphs on PDF, PostScript and SVG targets (text stays text).
#pragma once

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/geometry.h"
#include "scene/path_data.h"
#include "text/font_manager.h"
#include "text/font_settings.h"
#include "text/shaping.h"
#include "text/typeface.h"

namespace svgscene {

// The font request of one text run.
struct TextFont {
  std::string familyList = "Sans";  // CSS font-family value as written
  double size = 24;
  std::int32_t cssWeight = 400;
  std::int32_t slant = 0;  // 0 upright, 1 italic, 2 oblique
  double letterSpacing = 0;
  double wordSpacing = 0;
  bool kern = true;
  std::vector<FontFeature> features;
  std::int32_t width = 5;  // CSS width class 1..9
  double stretchPct = 100;
  std::vector<FontVarAxis> axes;
  double hScale = 1;
  double vScale = 1;
};

// A paint for text: a colour, or a cairo pattern (gradients, patterns) that replaces it; `alpha`
// multiplies either. Stroke fields apply when the paint strokes.
struct TextPaint {
  std::uint32_t color = 0xFF000000;  // ARGB, not premultiplied
  double alpha = 1;
  std::shared_ptr<cairo_pattern_t> shader;
  bool antiAlias = true;
  double strokeWidth = 1;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  double miterLimit = 4;
  std::vector<double> dashes;
  double dashOffset = 0;
};

// One styled piece of character data.
struct TextRun {
  std::string text;  // UTF-8, entities decoded
  TextFont font;
  bool hasFill = false;
  TextPaint fill;
  bool hasStroke = false;
  TextPaint stroke;
  bool preserveSpace = false;
  std::uint32_t decoration = 0;     // 1 underline, 2 overline, 4 line-through
  std::uint32_t textTransform = 0;  // 0 none, 1 uppercase, 2 lowercase
  bool smallCaps = false;
  std::uint32_t baselineShiftKind = 0;  // 0 none, 1 super, 2 sub, 3 length
  double baselineShift = 0;             // px, positive upwards (kind 3)
  double letterSpacing = 0;
  double wordSpacing = 0;
};

// One anchored line of text.
struct TextChunk {
  double x = 0;
  double y = 0;
  std::uint32_t anchor = 0;  // 0 start, 1 middle, 2 end
  double rotate = 0;         // degrees the chunk's glyphs turn about (x, y) (a text's "rotate")
  std::vector<TextRun> runs;
};

struct GraphemeExtent {
  std::size_t start = 0;  // byte offsets, end exclusive
  std::size_t end = 0;
  double x0 = 0;
  double x1 = 0;
};

struct TextMeasure {
  std::vector<GraphemeExtent> graphemes;
  double width = 0;
  double ascent = 0;   // negative above the baseline
  double descent = 0;  // positive below

  // The first grapheme's start, then every grapheme's end; {0} without graphemes.
  std::vector<std::size_t> graphemeBoundaries() const;
  std::vector<double> advances() const;
};

// One glyph path, colour layer or decoration line of outlined text, in user space.
struct GlyphOutline {
  std::int32_t chunk = 0;
  std::int32_t run = 0;
  PathData path;
  std::string fill;     // "#rrggbb" of a colour layer; empty otherwise
  std::string opacity;  // the layer's alpha ("%.3g") when not opaque; empty otherwise
};

// One paint operation of laid-out text, in drawing order: a glyph blob filled or stroked with its
// run's paint, or the decoration lines of a run (in `paint`'s colour and alpha). `transform` maps
// the piece into the text's user space (a chunk's horizontal and vertical scale).
struct TextPiece {
  enum class Kind : std::uint8_t { fill, stroke, decoration };
  Kind kind = Kind::fill;
  Mat3 transform;
  std::shared_ptr<const TextBlob> blob;  // fill and stroke
  double x = 0;                          // the blob's origin
  double y = 0;
  TextPaint paint;
  std::vector<Rect> lines;  // decoration rectangles
};

struct TextPieces {
  std::vector<TextPiece> pieces;
  int runs = 0;  // what `TextEngine::draw` returns for the same chunks
};

struct TextPathGeom;      // text/text_path.h
struct TextPathOpts;      // text/text_path.h
struct TextPathGlyph;     // text/text_path.h
struct TextPathBrackets;  // text/text_path.h

struct TypefaceCacheStats {
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  std::uint64_t entries = 0;
};

// LRU cache of resolved typefaces (a null result is remembered too).
class TypefaceCache {
 public:
  static constexpr std::size_t kCapacity = 128;

  bool lookup(const std::string& key, std::shared_ptr<const Typeface>& out);
  void store(const std::string& key, std::shared_ptr<const Typeface> typeface);
  TypefaceCacheStats stats() const;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const Typeface> typeface;
  };
  mutable std::mutex mutex_;
  std::list<Entry> lru_;  // most recently used at the back
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
};

struct TextEngineCaches {
  TypefaceCache typefaces;
  ShapeCache shapes;
  std::uint64_t engineId = 0;
};

class TextEngine {
 public:
  TextEngine();
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // Usable for drawing and measuring only with both.
  bool usable() const { return fontMgr != nullptr && shaper != nullptr; }

  std::shared_ptr<const Typeface> typefaceFor(const TextFont& font) const;
  Font makeFont(const TextFont& font) const;
  std::vector<VariationAxisInfo> variationAxes(const std::string& family, int css_weight,
                                               int slant) const;

  // Paints the chunks; returns the number of run blobs painted. The context is left as found.
  int draw(cairo_t* cr, const std::vector<TextChunk>& chunks) const;
  // The same drawing as separate operations (shaped once), for canvases that take text apart.
  TextPieces pieces(const std::vector<TextChunk>& chunks) const;
  TextMeasure measure(const std::string& text, const TextFont& font) const;
  std::vector<double> renderGlyphX(const TextChunk& chunk) const;
  std::vector<GlyphOutline> outline(const std::vector<TextChunk>& chunks) const;

  // Text on a path (text/text_path.h): the chunk's runs placed along the path. `drawOnPath`
  // paints when `cr` is set and reports each glyph's placement or outline when asked; it returns
  // the number of glyphs placed.
  int drawOnPath(cairo_t* cr, const TextChunk& chunk, const TextPathGeom& geom,
                 const TextPathOpts& opts, std::vector<TextPathGlyph>* glyphs = nullptr,
                 std::vector<GlyphOutline>* outlines = nullptr) const;
  TextPathBrackets measureOnPath(const TextChunk& chunk, const TextPathGeom& geom,
                                 const TextPathOpts& opts) const;
  std::vector<GlyphOutline> outlineOnPath(const TextChunk& chunk, const TextPathGeom& geom,
                                          const TextPathOpts& opts) const;

  TypefaceCacheStats typefaceCacheStats() const;
  ShapeCacheStats shapeCacheStats() const;
  ShapeCache* shapeCache() const;

  std::shared_ptr<const FontManager> fontMgr;
  std::unique_ptr<Shaper> shaper;
  std::unique_ptr<TextEngineCaches> caches;
  // Edging of every font the engine makes; set by its owner before each drawing pass.
  std::atomic<bool> antiAlias{true};
};

// The process-wide engine for callers without one of their own (text outlines, export threads),
// made once on first use.
const TextEngine& shared_text_engine();

// The display text of a run: white space collapsed (or kept, with xml:space preserve) across the
// runs of a chunk; `last_was_space` is carried from run to run and starts true for each chunk.
std::string collapse_run_text(const std::string& text, bool preserve_space, bool& last_was_space);

// Paints glyph runs at (x, y) with a paint, filled or stroked. Raster targets get the glyph
// outlines; PDF, PostScript and SVG targets get real glyphs. COLR colour glyphs paint their
// layers. The context is left as found.
void draw_text_blob(cairo_t* cr, const TextBlob& blob, double x, double y, const TextPaint& paint,
                    bool stroke);

// Paints one piece of laid-out text; the context is left as found.
void draw_text_piece(cairo_t* cr, const TextPiece& piece);

// One colour layer of a COLR (version 0) glyph.
struct ColorLayer {
  std::uint16_t glyph = 0;
  bool hasColor = false;  // false: the layer uses the run's own paint
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
// The layers of `glyph` in the typeface's COLR/CPAL tables (palette 0); empty when the glyph is
// no colour glyph. Tables are copied once per typeface and every offset is bounds-checked.
std::vector<ColorLayer> color_glyph_layers(const Typeface& typeface, std::uint16_t glyph);

}  // namespace svgscene
