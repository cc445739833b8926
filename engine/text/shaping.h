// Shaping: HarfBuzz over ICU's bidirectional and script runs, with per-character font fallback
// through fontconfig. Every piece of text is shaped by `shape_runs`, which reports to a run
// handler; `shape_runs_cached` records the handler calls once per (font, features, text) in a
// `ShapeCache` and replays them. Four handlers collect what the engine's callers need.
#pragma once

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/font_manager.h"
#include "text/font_settings.h"
#include "text/typeface.h"

namespace svgscene {

struct PointF {
  float x = 0;
  float y = 0;
};

// A double as a float, clamped to the float range (converting a larger value is undefined).
inline float to_float(double v) {
  if (v > 3.4028234663852886e38) return 3.4028234663852886e38f;
  if (v < -3.4028234663852886e38) return -3.4028234663852886e38f;
  return static_cast<float>(v);
}

// Receives the shaped line run by run: beginLine, runInfo for every run, commitRunInfo, then
// runBuffer / commitRunBuffer for every run in visual order, commitLine. Positions written into a
// buffer are the buffer's point plus the glyph position inside its run (y down); when the handler
// asks for offsets they are written apart, otherwise added to the positions.
class RunHandler {
 public:
  struct Range {
    std::size_t begin = 0;
    std::size_t size = 0;
    std::size_t end() const { return begin + size; }
  };
  struct RunInfo {
    const Font& font;
    std::uint8_t bidiLevel = 0;
    PointF advance;
    std::size_t glyphCount = 0;
    Range utf8Range;
  };
  struct Buffer {
    std::uint16_t* glyphs = nullptr;    // required
    PointF* positions = nullptr;        // required
    PointF* offsets = nullptr;          // optional
    std::uint32_t* clusters = nullptr;  // optional: byte offsets into the shaped text
    PointF point;
  };

  virtual ~RunHandler() = default;
  virtual void beginLine() = 0;
  virtual void runInfo(const RunInfo& info) = 0;
  virtual void commitRunInfo() = 0;
  virtual Buffer runBuffer(const RunInfo& info) = 0;
  virtual void commitRunBuffer(const RunInfo& info) = 0;
  virtual void commitLine() = 0;
};

// Run iterators cut the text into runs of one property; the shaper intersects them.
class RunIterator {
 public:
  virtual ~RunIterator() = default;
  virtual void consume() = 0;
  virtual std::size_t endOfCurrentRun() const = 0;
  virtual bool atEnd() const = 0;
};
class FontRunIterator : public RunIterator {
 public:
  virtual const Font& currentFont() const = 0;
};
class BiDiRunIterator : public RunIterator {
 public:
  virtual std::uint8_t currentLevel() const = 0;
};
class ScriptRunIterator : public RunIterator {
 public:
  virtual hb_script_t currentScript() const = 0;
};
class LanguageRunIterator : public RunIterator {
 public:
  virtual const std::string& currentLanguage() const = 0;
};

// ICU bidirectional runs with the given base level; null when ICU fails on the text.
std::unique_ptr<BiDiRunIterator> make_bidi_run_iterator(const char* utf8, std::size_t bytes,
                                                        std::uint8_t base_level);
// Script runs (common and inherited characters join their neighbours).
std::unique_ptr<ScriptRunIterator> make_script_run_iterator(const char* utf8, std::size_t bytes);
// One run of the given language over the whole text.
std::unique_ptr<LanguageRunIterator> make_language_run_iterator(std::size_t bytes,
                                                                std::string language);
// One run of a fixed value over the whole text.
std::unique_ptr<BiDiRunIterator> make_trivial_bidi_iterator(std::size_t bytes, std::uint8_t level);
std::unique_ptr<ScriptRunIterator> make_trivial_script_iterator(std::size_t bytes,
                                                                hb_script_t script);

// Decodes one code point leniently: the lead byte gives the length; a sequence that would pass
// the end, a lone continuation byte, a bad following byte, and any value that is not a Unicode
// scalar value (surrogates, beyond U+10FFFF) give U+FFFD. Advances `pos` by at least one byte.
std::uint32_t next_utf8(const char* text, std::size_t bytes, std::size_t& pos);

// Font runs with per-character fallback: characters the requested font lacks go to a font
// fontconfig offers for them.
class CascadeFontRunIterator final : public FontRunIterator {
 public:
  CascadeFontRunIterator(const char* utf8, std::size_t bytes,
                         std::shared_ptr<const FontManager> font_mgr, const Font& font);

  void consume() override;
  std::size_t endOfCurrentRun() const override {
    return static_cast<std::size_t>(current_ - begin_);
  }
  bool atEnd() const override { return current_ == end_; }
  const Font& currentFont() const override { return *font_; }

  const Font& primary() const { return primary_; }
  const FontManager* fontManager() const { return font_mgr_.get(); }

 private:
  const char* current_;
  const char* begin_;
  const char* end_;
  std::shared_ptr<const FontManager> font_mgr_;
  Font primary_;
  Font fallback_;
  const Font* font_;
};

// The substitute typeface for a code point the iterator's primary font lacks; null when no
// installed font has it. Answers, absences included, are kept process-wide per (primary
// typeface, code point); the map is emptied when it grows past 16,384 entries.
std::shared_ptr<const Typeface> cascade_fallback_typeface(const CascadeFontRunIterator& it,
                                                          std::uint32_t code_point);
// Number of remembered fallback answers (for tests and reports).
std::size_t fallback_cache_size();

// The shaper: HarfBuzz over the given runs, one line, never wrapped, runs reordered visually; or
// the primitive shaper (one glyph per character from the character map, no shaping).
class Shaper {
 public:
  static std::unique_ptr<Shaper> makeHarfBuzz();
  static std::unique_ptr<Shaper> makePrimitive();

  bool isHarfBuzz() const { return harfbuzz_; }
  void shape(const char* utf8, std::size_t bytes, FontRunIterator& fonts, BiDiRunIterator& bidi,
             ScriptRunIterator& scripts, LanguageRunIterator& languages,
             const std::vector<hb_feature_t>& features, float width, RunHandler* handler) const;

 private:
  explicit Shaper(bool harfbuzz) : harfbuzz_(harfbuzz) {}
  bool harfbuzz_;
};

// Glyph runs on one baseline, ready to draw.
struct TextBlobRun {
  Font font;
  std::vector<std::uint16_t> glyphs;
  std::vector<PointF> positions;
};
struct TextBlob {
  std::vector<TextBlobRun> runs;
};

// The shaper's calls, recorded once and replayed into any handler at any pen position.
enum class ShapeOp : std::uint8_t {
  BeginLine = 0,
  RunInfo = 1,
  CommitRunInfo = 2,
  RunBuffer = 3,
  CommitLine = 4
};
struct RecordedRunInfo {
  Font font;
  std::uint8_t bidiLevel = 0;
  PointF advance;
  std::size_t glyphCount = 0;
  std::size_t utf8Begin = 0;
  std::size_t utf8Size = 0;
};
struct RecordedRun {
  RecordedRunInfo info;
  std::vector<std::uint16_t> glyphs;
  std::vector<PointF> positions;  // relative to the run
  std::vector<PointF> offsets;
  std::vector<std::uint32_t> clusters;
};
struct ShapedRecording {
  std::vector<std::uint8_t> ops;
  std::vector<RecordedRunInfo> infos;
  std::vector<RecordedRun> runs;
  std::size_t cost = 0;
};

struct ShapeCacheStats {
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
};

// LRU cache of recordings under a byte key of font, features and text. Bounded by entries and by
// estimated bytes; an oversized recording is never stored.
class ShapeCache {
 public:
  static constexpr std::size_t kMaxEntries = 16384;
  static constexpr std::size_t kMaxBytes = 25165824;         // 24 MiB
  static constexpr std::size_t kMaxRecordingCost = 3145728;  // 3 MiB

  bool enabled() const { return enabled_; }
  // Set once by the owner, before the cache is shared.
  void setEnabled(bool on) { enabled_ = on; }

  std::shared_ptr<const ShapedRecording> lookup(const std::string& key);
  void insert(const std::string& key, std::shared_ptr<const ShapedRecording> recording);
  ShapeCacheStats stats() const;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const ShapedRecording> recording;
  };
  mutable std::mutex mutex_;
  std::list<Entry> lru_;  // most recently used first
  std::size_t count_ = 0;
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
  bool enabled_ = false;
};

// Shapes once into the handler. A font without typeface makes no handler calls; `features` may be
// null; with kerning off "kern" = 0 is appended after the caller's features.
void shape_runs(const Shaper* shaper, const std::shared_ptr<const FontManager>& font_mgr,
                const char* utf8, std::size_t bytes, const Font& font, RunHandler* handler,
                bool kerning, const std::vector<FontFeature>* features);
// The same result through the cache (null, disabled, an empty text or no typeface: shapes
// directly).
void shape_runs_cached(ShapeCache* cache, const Shaper* shaper,
                       const std::shared_ptr<const FontManager>& font_mgr, const char* utf8,
                       std::size_t bytes, const Font& font, RunHandler* handler, bool kerning,
                       const std::vector<FontFeature>* features);

// Records a shaping into a ShapedRecording.
class RecordingRunHandler final : public RunHandler {
 public:
  void beginLine() override;
  void runInfo(const RunInfo& info) override;
  void commitRunInfo() override;
  Buffer runBuffer(const RunInfo& info) override;
  void commitRunBuffer(const RunInfo&) override {}
  void commitLine() override;

  // Moves the recorded calls out into a recording with its cost.
  std::shared_ptr<const ShapedRecording> finish();

 private:
  std::vector<std::uint8_t> ops_;
  std::vector<RecordedRunInfo> infos_;
  std::vector<RecordedRun> runs_;
};

// Builds a text blob of glyphs on one baseline.
class BaselineRunHandler final : public RunHandler {
 public:
  explicit BaselineRunHandler(PointF start = {}) : pen(start) {}
  void beginLine() override {}
  void runInfo(const RunInfo&) override {}
  void commitRunInfo() override {}
  Buffer runBuffer(const RunInfo& info) override;
  void commitRunBuffer(const RunInfo& info) override;
  void commitLine() override {}

  // The blob built so far; null when no glyph was added.
  std::shared_ptr<TextBlob> makeBlob();

  PointF pen;

 private:
  std::shared_ptr<TextBlob> blob_;
};

struct CollectedGlyph {
  std::uint16_t id = 0;
  float x = 0;
  float y = 0;
  std::uint32_t cluster = 0;
};
struct CollectedRun {
  Font font;
  std::vector<CollectedGlyph> glyphs;
};

// Collects glyph runs with their fonts, positions and clusters.
class CollectRunHandler final : public RunHandler {
 public:
  void beginLine() override {}
  void runInfo(const RunInfo&) override {}
  void commitRunInfo() override {}
  Buffer runBuffer(const RunInfo& info) override;
  void commitRunBuffer(const RunInfo& info) override;
  void commitLine() override {}

  std::vector<CollectedRun> runs;
  PointF pen;

 private:
  std::vector<std::uint16_t> glyphs_;
  std::vector<PointF> positions_;
  std::vector<std::uint32_t> clusters_;
};

struct GlyphBox {
  double x = 0;
  double width = 0;
  std::uint32_t cluster = 0;
};

// One box per glyph (x, width to the next glyph, cluster), the pen and the last run's font.
class MeasuringRunHandler final : public RunHandler {
 public:
  explicit MeasuringRunHandler(PointF start = {}) : pen(start) {}
  void beginLine() override {}
  void runInfo(const RunInfo&) override {}
  void commitRunInfo() override {}
  Buffer runBuffer(const RunInfo& info) override;
  void commitRunBuffer(const RunInfo& info) override;
  void commitLine() override {}

  std::vector<GlyphBox> boxes;
  PointF pen;
  Font lastFont;
  bool sawRun = false;

 private:
  std::vector<std::uint16_t> glyphs_;
  std::vector<PointF> positions_;
  std::vector<std::uint32_t> clusters_;
};

// Shapes one line of user-interface text with a process-wide shaper, font manager and cache
// (one line at a time); null and width 0 for an empty text or a font without typeface.
std::shared_ptr<const TextBlob> shape_ui_line(const std::string& text, const Font& font,
                                              float* width);

}  // namespace svgscene
