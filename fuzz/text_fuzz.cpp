// Feeds arbitrary bytes as text, with a few bytes of settings, to the text engine's shaping,
// measuring, drawing and outlining: never a crash, a hang, invalid grapheme offsets or
// non-finite geometry.
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/shaping.h"
#include "text/text_engine.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace svgscene;
  if (size < 4 || size > 4096) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t size_byte = data[1];
  const std::uint8_t family = data[2];
  const std::uint8_t spacing = data[3];
  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

  static const char* const kFamilies[] = {"DejaVu Sans", "serif", "Liberation Mono, monospace",
                                          "NoSuchFamily", ""};
  const TextEngine& engine = shared_text_engine();

  // Every byte decodes to a scalar value and the walk always moves forward.
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t before = pos;
    const std::uint32_t cp = next_utf8(text.data(), text.size(), pos);
    if (pos <= before || pos > text.size()) __builtin_trap();
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) __builtin_trap();
  }

  TextFont font;
  font.familyList = kFamilies[family % 5];
  font.size = (flags & 0x80) ? -1.0 * size_byte : size_byte * 0.5;
  font.cssWeight = static_cast<int>(size_byte) * 8 - 100;
  font.slant = flags & 3;
  font.kern = (flags & 4) != 0;
  font.letterSpacing = (spacing & 1) ? (spacing - 128) * 0.25 : 0;
  font.wordSpacing = (spacing & 2) ? (spacing - 128) * 0.5 : 0;
  font.hScale = (flags & 8) ? 0.5 : 1;

  const TextMeasure m = engine.measure(text, font);
  std::size_t last = 0;
  for (const GraphemeExtent& g : m.graphemes) {
    if (g.start != last || g.end <= g.start || g.end > text.size()) __builtin_trap();
    if (!std::isfinite(g.x0) || !std::isfinite(g.x1)) __builtin_trap();
    last = g.end;
  }
  if (!m.graphemes.empty() && last != text.size()) __builtin_trap();
  if (!std::isfinite(m.width)) __builtin_trap();

  TextChunk chunk;
  chunk.x = 5;
  chunk.y = 30;
  chunk.anchor = flags % 3;
  TextRun run;
  run.text = text;
  run.font = font;
  run.font.letterSpacing = 0;
  run.font.wordSpacing = 0;
  run.hasFill = true;
  run.hasStroke = (flags & 16) != 0;
  run.preserveSpace = (flags & 32) != 0;
  run.decoration = spacing & 7;
  run.textTransform = (flags >> 2) % 3;
  run.smallCaps = (flags & 64) != 0;
  run.baselineShiftKind = spacing % 4;
  run.baselineShift = spacing - 128.0;
  run.letterSpacing = font.letterSpacing;
  run.wordSpacing = font.wordSpacing;
  chunk.runs.push_back(run);
  // A second run splits the text in two, to cross run boundaries.
  if (text.size() > 2) {
    TextRun second = run;
    second.text = text.substr(text.size() / 2);
    chunk.runs[0].text = text.substr(0, text.size() / 2);
    chunk.runs.push_back(second);
  }

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
  cairo_t* cr = cairo_create(surface);
  if (engine.draw(cr, {chunk}) > static_cast<int>(chunk.runs.size())) __builtin_trap();
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) __builtin_trap();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);

  for (const GlyphOutline& o : engine.outline({chunk})) {
    for (const PathSeg& s : o.path.segs) {
      for (const Point& p : s.pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
      }
    }
  }
  for (double x : engine.renderGlyphX(chunk)) {
    if (!std::isfinite(x)) __builtin_trap();
  }
  return 0;
}
