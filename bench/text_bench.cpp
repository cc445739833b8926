// Text engine speed: shaping and drawing 2,000 glyphs of mixed-script text (Latin, Arabic,
// Devanagari, CJK where an installed font covers it), cold (a fresh engine: empty typeface and
// shape caches) and warm (every shaping a cache hit). Reports glyphs per second; outlining and
// measuring of the same text are measured warm too.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "text/font_manager.h"
#include "text/text_engine.h"

namespace {

using svgscene::TextChunk;
using svgscene::TextEngine;
using svgscene::TextRun;

struct Sample {
  const char* script;
  std::uint32_t probe;  // a character of the script, to report coverage
  const char* text;
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> s = {
      {"Latin", 'a', "The quick brown fox jumps over the lazy dog, 0123456789. "},
      {"Arabic", 0x0644,
       "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 "
       "\xD9\x84\xD8\xBA\xD8\xA9 \xD8\xAC\xD9\x85\xD9\x8A\xD9\x84\xD8\xA9 "},
      {"Devanagari", 0x0915,
       "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80 "
       "\xE0\xA4\xAD\xE0\xA4\xBE\xE0\xA4\xB7\xE0\xA4\xBE "},
      {"CJK", 0x4E2D, "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB1\x89\xE5\xAD\x97\xE6\x97\xA5\xE6\x9C\xAC "},
  };
  return s;
}

// Lines of mixed text, each a chunk of one run, until the glyph total reaches 2,000.
std::vector<TextChunk> make_chunks(const TextEngine& engine, std::size_t& glyphs) {
  std::vector<TextChunk> chunks;
  glyphs = 0;
  std::size_t line = 0;
  while (glyphs < 2000) {
    TextChunk chunk;
    chunk.x = 10;
    chunk.y = 20 + 16.0 * static_cast<double>(line % 60);
    TextRun run;
    run.font.familyList = "DejaVu Sans, sans-serif";
    run.font.size = 13;
    run.hasFill = true;
    for (std::size_t i = 0; i < samples().size(); ++i) {
      run.text += samples()[(i + line) % samples().size()].text;
    }
    run.text += std::to_string(line);
    chunk.runs.push_back(run);
    glyphs += engine.renderGlyphX(chunk).size();
    chunks.push_back(std::move(chunk));
    ++line;
  }
  return chunks;
}

void report_coverage() {
  static bool done = false;
  if (done) return;
  done = true;
  svgscene::FontManager system;
  for (const auto& s : samples()) {
    const auto tf = system.matchFamilyStyleCharacter("", svgscene::FontStyle{}, s.probe);
    std::fprintf(stderr, "text_bench: %-10s %s\n", s.script,
                 tf ? tf->familyName().c_str() : "(no installed font: missing-glyph boxes)");
  }
}

struct Surface {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1400, 1000);
  cairo_t* cr = cairo_create(s);
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
};

void BM_ShapeAndDrawCold(benchmark::State& state) {
  report_coverage();
  std::size_t glyphs = 0;
  std::vector<TextChunk> chunks;
  {
    const TextEngine probe;
    chunks = make_chunks(probe, glyphs);
  }
  Surface surface;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<TextEngine>();  // empty typeface and shape caches
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine->draw(surface.cr, chunks));
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(glyphs) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_ShapeAndDrawCold)->Unit(benchmark::kMillisecond);

void BM_ShapeAndDrawWarm(benchmark::State& state) {
  report_coverage();
  const TextEngine engine;
  std::size_t glyphs = 0;
  const auto chunks = make_chunks(engine, glyphs);
  Surface surface;
  engine.draw(surface.cr, chunks);
  for (auto _ : state) benchmark::DoNotOptimize(engine.draw(surface.cr, chunks));
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(glyphs) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  const auto stats = engine.shapeCacheStats();
  state.counters["hit%"] =
      100.0 * static_cast<double>(stats.hits) / static_cast<double>(stats.hits + stats.misses);
}
BENCHMARK(BM_ShapeAndDrawWarm)->Unit(benchmark::kMillisecond);

void BM_ShapeOnlyCold(benchmark::State& state) {
  std::size_t glyphs = 0;
  std::vector<TextChunk> chunks;
  {
    const TextEngine probe;
    chunks = make_chunks(probe, glyphs);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<TextEngine>();
    state.ResumeTiming();
    for (const auto& c : chunks) benchmark::DoNotOptimize(engine->renderGlyphX(c));
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(glyphs) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShapeOnlyCold)->Unit(benchmark::kMillisecond);

void BM_OutlineWarm(benchmark::State& state) {
  const TextEngine engine;
  std::size_t glyphs = 0;
  const auto chunks = make_chunks(engine, glyphs);
  engine.outline(chunks);
  for (auto _ : state) benchmark::DoNotOptimize(engine.outline(chunks));
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(glyphs) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OutlineWarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
