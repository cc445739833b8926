#include "text/shaping.h"

#include <hb-ot.h>
#include <unicode/ubidi.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "text/hb_owner.h"
#include "text/icu_owner.h"

namespace svgscene {

std::uint32_t next_utf8(const char* text, std::size_t bytes, std::size_t& pos) {
  constexpr std::uint32_t kReplacement = 0xFFFD;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = s[pos];
  std::size_t len = 1;
  std::uint32_t cp = lead;
  if (lead < 0x80) {
    ++pos;
    return cp;
  } else if ((lead & 0xE0) == 0xC0) {
    len = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4;
    cp = lead & 0x07;
  } else {
    ++pos;  // a lone continuation byte or an invalid lead byte
    return kReplacement;
  }
  if (pos + len > bytes) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char c = s[pos + i];
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  pos += len;
  // Surrogates and values beyond Unicode are not characters.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return kReplacement;
  return cp;
}

namespace {

// ---- run iterators over precomputed run ends ----

template <typename Base, typename Value>
class TableRunIterator final : public Base {
 public:
  std::vector<std::pair<std::size_t, Value>> runs;  // (end byte, value)
  std::size_t at = 0;
  bool started = false;

  void consume() override {
    if (!started) {
      started = true;
    } else if (at + 1 < runs.size()) {
      ++at;
    }
  }
  std::size_t endOfCurrentRun() const override { return runs.empty() ? 0 : runs[at].first; }
  bool atEnd() const override { return runs.empty() || (started && at + 1 == runs.size()); }
  const Value& value() const { return runs[at].second; }
};

class TableBiDi final : public BiDiRunIterator {
 public:
  TableRunIterator<RunIterator, std::uint8_t> t;
  void consume() override { t.consume(); }
  std::size_t endOfCurrentRun() const override { return t.endOfCurrentRun(); }
  bool atEnd() const override { return t.atEnd(); }
  std::uint8_t currentLevel() const override { return t.runs.empty() ? 0 : t.value(); }
};

class TableScript final : public ScriptRunIterator {
 public:
  TableRunIterator<RunIterator, hb_script_t> t;
  void consume() override { t.consume(); }
  std::size_t endOfCurrentRun() const override { return t.endOfCurrentRun(); }
  bool atEnd() const override { return t.atEnd(); }
  hb_script_t currentScript() const override {
    return t.runs.empty() ? HB_SCRIPT_COMMON : t.value();
  }
};

class TableLanguage final : public LanguageRunIterator {
 public:
  TableRunIterator<RunIterator, std::string> t;
  std::string empty;
  void consume() override { t.consume(); }
  std::size_t endOfCurrentRun() const override { return t.endOfCurrentRun(); }
  bool atEnd() const override { return t.atEnd(); }
  const std::string& currentLanguage() const override { return t.runs.empty() ? empty : t.value(); }
};

hb_script_t hb_script_of(UScriptCode code) {
  const char* name = uscript_getShortName(code);
  if (!name) return HB_SCRIPT_COMMON;
  return hb_script_from_string(name, -1);
}

}  // namespace

std::unique_ptr<BiDiRunIterator> make_trivial_bidi_iterator(std::size_t bytes, std::uint8_t level) {
  auto it = std::make_unique<TableBiDi>();
  it->t.runs.emplace_back(bytes, level);
  return it;
}

std::unique_ptr<ScriptRunIterator> make_trivial_script_iterator(std::size_t bytes,
                                                                hb_script_t script) {
  auto it = std::make_unique<TableScript>();
  it->t.runs.emplace_back(bytes, script);
  return it;
}

std::unique_ptr<LanguageRunIterator> make_language_run_iterator(std::size_t bytes,
                                                                std::string language) {
  auto it = std::make_unique<TableLanguage>();
  it->t.runs.emplace_back(bytes, std::move(language));
  return it;
}

std::unique_ptr<BiDiRunIterator> make_bidi_run_iterator(const char* utf8, std::size_t bytes,
                                                        std::uint8_t base_level) {
  auto it = std::make_unique<TableBiDi>();
  // Text without any right-to-left or bidi-control character is one run at the base level.
  std::vector<UChar> u16;
  std::vector<std::size_t> byte_of;  // byte offset of each UTF-16 unit
  bool maybe_rtl = false;
  for (std::size_t pos = 0; pos < bytes;) {
    const std::size_t at = pos;
    const std::uint32_t cp = next_utf8(utf8, bytes, pos);
    if (cp >= 0x0590) maybe_rtl = true;
    if (cp > 0xFFFF) {
      u16.push_back(static_cast<UChar>(0xD800 + ((cp - 0x10000) >> 10)));
      u16.push_back(static_cast<UChar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      byte_of.push_back(at);
      byte_of.push_back(at);
    } else {
      u16.push_back(static_cast<UChar>(cp));
      byte_of.push_back(at);
    }
  }
  byte_of.push_back(bytes);
  if (!maybe_rtl && (base_level & 1) == 0) {
    it->t.runs.emplace_back(bytes, base_level);
    return it;
  }
  if (u16.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  UBiDiPtr bidi(ubidi_openSized(static_cast<int32_t>(u16.size()), 0, &err));
  if (U_FAILURE(err) || !bidi) return nullptr;
  ubidi_setPara(bidi.get(), u16.data(), static_cast<int32_t>(u16.size()), base_level, nullptr,
                &err);
  if (U_FAILURE(err)) return nullptr;
  int32_t start = 0;
  const int32_t length = static_cast<int32_t>(u16.size());
  while (start < length) {
    int32_t limit = length;
    UBiDiLevel level = 0;
    ubidi_getLogicalRun(bidi.get(), start, &limit, &level);
    if (limit <= start) break;
    it->t.runs.emplace_back(byte_of[static_cast<std::size_t>(limit)], level);
    start = limit;
  }
  if (it->t.runs.empty()) it->t.runs.emplace_back(bytes, base_level);
  return it;
}

std::unique_ptr<ScriptRunIterator> make_script_run_iterator(const char* utf8, std::size_t bytes) {
  auto it = std::make_unique<TableScript>();
  UScriptCode run_script = USCRIPT_COMMON;
  for (std::size_t pos = 0; pos < bytes;) {
    const std::size_t at = pos;
    const std::uint32_t cp = next_utf8(utf8, bytes, pos);
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode sc = uscript_getScript(static_cast<UChar32>(cp), &err);
    if (U_FAILURE(err)) sc = USCRIPT_COMMON;
    const bool neutral = sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED || sc == USCRIPT_UNKNOWN;
    if (neutral) continue;  // joins the run it is in
    if (run_script == USCRIPT_COMMON) {
      run_script = sc;  // leading neutrals take the first real script
    } else if (sc != run_script) {
      it->t.runs.emplace_back(at, hb_script_of(run_script));
      run_script = sc;
    }
  }
  it->t.runs.emplace_back(bytes, hb_script_of(run_script));
  return it;
}

// ---- font fallback ----

namespace {

bool is_run_control(std::uint32_t u) { return u < 0x20 || u == 0x2028 || u == 0x2029 || u == 0x7F; }

bool is_joining_or_combining(std::uint32_t u) {
  return u == 0x200C || u == 0x200D || (u >= 0xFE00 && u <= 0xFE0F) ||
         (u >= 0xE0100 && u <= 0xE01EF) || (u >= 0x1F3FB && u <= 0x1F3FF) ||
         (u >= 0xE0020 && u <= 0xE007F) || (u >= 0x0300 && u <= 0x036F) ||
         (u >= 0x1AB0 && u <= 0x1AFF) || (u >= 0x1DC0 && u <= 0x1DFF) ||
         (u >= 0x20D0 && u <= 0x20FF);
}

bool font_has(const Font& f, std::uint32_t u) { return f.typeface && f.typeface->hasGlyph(u); }

struct FallbackTypefaceCache {
  std::mutex mutex;
  std::unordered_map<std::uint64_t, std::shared_ptr<const Typeface>> map;

  static FallbackTypefaceCache& instance() {
    static FallbackTypefaceCache cache;  // thread-safe one-time initialisation, kept until exit
    return cache;
  }
};

constexpr std::size_t kFallbackCacheLimit = 16384;

}  // namespace

std::size_t fallback_cache_size() {
  auto& cache = FallbackTypefaceCache::instance();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.map.size();
}

std::shared_ptr<const Typeface> cascade_fallback_typeface(const CascadeFontRunIterator& it,
                                                          std::uint32_t code_point) {
  const auto& primary = it.primary().typeface;
  if (!primary) return nullptr;
  auto& cache = FallbackTypefaceCache::instance();
  const std::uint64_t key = (static_cast<std::uint64_t>(primary->uniqueID()) << 32) | code_point;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto found = cache.map.find(key);
    if (found != cache.map.end()) return found->second;
  }
  // Outside the lock: fontconfig may take a while.
  static const FontManager kSystem;  // stateless: fontconfig's configuration is process-wide
  const FontManager* mgr = it.fontManager() ? it.fontManager() : &kSystem;
  std::shared_ptr<const Typeface> found =
      mgr->matchFamilyStyleCharacter(primary->familyName(), primary->fontStyle(), code_point);
  if (found &&
      (found->uniqueID() == primary->uniqueID() ||
       (found->filePath() == primary->filePath() && found->faceIndex() == primary->faceIndex()) ||
       !found->hasGlyph(code_point))) {
    found = nullptr;
  }
  // Keep the primary's variation coordinates where the substitute understands them.
  if (found && !primary->variationCoords().empty()) {
    if (auto varied = found->makeClone(primary->variationCoords())) found = varied;
  }
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (cache.map.size() > kFallbackCacheLimit) cache.map.clear();
  auto [slot, inserted] = cache.map.emplace(key, found);
  return inserted ? found : slot->second;
}

CascadeFontRunIterator::CascadeFontRunIterator(const char* utf8, std::size_t bytes,
                                               std::shared_ptr<const FontManager> font_mgr,
                                               const Font& font)
    : current_(utf8),
      begin_(utf8),
      end_(utf8 + bytes),
      font_mgr_(std::move(font_mgr)),
      primary_(font),
      fallback_(font),
      font_(&primary_) {
  fallback_.typeface = nullptr;
}

void CascadeFontRunIterator::consume() {
  font_ = &primary_;
  if (current_ == end_) return;
  const std::size_t bytes = static_cast<std::size_t>(end_ - begin_);
  std::size_t pos = static_cast<std::size_t>(current_ - begin_);
  std::uint32_t u = next_utf8(begin_, bytes, pos);
  if (!is_run_control(u) && !font_has(primary_, u)) {
    if (auto tf = cascade_fallback_typeface(*this, u)) {
      fallback_.typeface = std::move(tf);
      font_ = &fallback_;
    }
  }
  while (pos < bytes) {
    const std::size_t before = pos;
    u = next_utf8(begin_, bytes, pos);
    const bool on_primary = font_ == &primary_;
    if (is_joining_or_combining(u) && font_has(*font_, u)) continue;
    if (is_run_control(u)) {
      if (on_primary) continue;
      pos = before;
      break;
    }
    if (font_has(primary_, u)) {
      if (on_primary) continue;
      pos = before;
      break;
    }
    auto tf = cascade_fallback_typeface(*this, u);
    if (!tf) continue;  // no substitute: the character stays in this run
    if (on_primary) {
      pos = before;
      break;
    }
    if (tf == fallback_.typeface || tf->uniqueID() == fallback_.typeface->uniqueID()) continue;
    pos = before;
    break;
  }
  current_ = begin_ + pos;
}

// ---- the shaper ----

namespace {

struct ShapedGlyph {
  std::uint16_t id = 0;
  PointF position;  // pen inside the run
  PointF offset;
  std::uint32_t cluster = 0;
};

struct ShapedRun {
  Font font;
  std::uint8_t level = 0;
  std::size_t begin = 0;
  std::size_t size = 0;
  PointF advance;
  std::vector<ShapedGlyph> glyphs;
};

hb_buffer_t* thread_buffer() {
  thread_local HbBuffer buffer(hb_buffer_create());
  return buffer.get();
}

void shape_one_harfbuzz(const char* utf8, std::size_t bytes, ShapedRun& run, hb_script_t script,
                        const std::string& language, const std::vector<hb_feature_t>& features) {
  hb_buffer_t* buf = thread_buffer();
  hb_buffer_clear_contents(buf);
  hb_buffer_add_utf8(buf, utf8, static_cast<int>(bytes), static_cast<unsigned>(run.begin),
                     static_cast<int>(run.size));
  hb_buffer_set_direction(buf, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, script);
  hb_buffer_set_language(buf, hb_language_from_string(language.c_str(), -1));
  hb_buffer_guess_segment_properties(buf);
  hb_shape(run.font.typeface->hbFont(), buf, features.data(),
           static_cast<unsigned>(features.size()));
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  const double sx = run.font.unitScaleX();
  const double sy = run.font.unitScaleY();
  run.glyphs.resize(n);
  double x = 0;
  for (unsigned i = 0; i < n; ++i) {
    ShapedGlyph& g = run.glyphs[i];
    g.id = info[i].codepoint > 0xFFFF ? 0 : static_cast<std::uint16_t>(info[i].codepoint);
    g.position = {to_float(x), 0};
    g.offset = {to_float(pos[i].x_offset * sx), to_float(-pos[i].y_offset * sy)};
    g.cluster = info[i].cluster;
    x += pos[i].x_advance * sx;
  }
  run.advance = {to_float(x), 0};
}

void shape_one_primitive(const char* utf8, std::size_t bytes, ShapedRun& run) {
  const double sx = run.font.unitScaleX();
  double x = 0;
  const std::size_t end = std::min(bytes, run.begin + run.size);
  for (std::size_t pos = run.begin; pos < end;) {
    const std::size_t at = pos;
    const std::uint32_t cp = next_utf8(utf8, end, pos);
    ShapedGlyph g;
    g.id = run.font.typeface->glyphFor(cp);
    g.position = {to_float(x), 0};
    g.cluster = static_cast<std::uint32_t>(at);
    run.glyphs.push_back(g);
    x += hb_font_get_glyph_h_advance(run.font.typeface->hbFont(), g.id) * sx;
  }
  run.advance = {to_float(x), 0};
}

}  // namespace

std::unique_ptr<Shaper> Shaper::makeHarfBuzz() { return std::unique_ptr<Shaper>(new Shaper(true)); }
std::unique_ptr<Shaper> Shaper::makePrimitive() {
  return std::unique_ptr<Shaper>(new Shaper(false));
}

void Shaper::shape(const char* utf8, std::size_t bytes, FontRunIterator& fonts,
                   BiDiRunIterator& bidi, ScriptRunIterator& scripts,
                   LanguageRunIterator& languages, const std::vector<hb_feature_t>& features,
                   float /*width: one line, never wrapped*/, RunHandler* handler) const {
  if (!handler || bytes == 0) return;
  RunIterator* its[4] = {&fonts, &bidi, &scripts, &languages};
  for (RunIterator* it : its) it->consume();
  std::vector<ShapedRun> runs;
  std::size_t pos = 0;
  while (pos < bytes) {
    std::size_t end = bytes;
    for (RunIterator* it : its) end = std::min(end, std::max(it->endOfCurrentRun(), pos));
    if (end <= pos) end = bytes;  // an iterator that makes no progress: finish in one run
    ShapedRun run;
    run.font = fonts.currentFont();
    run.level = bidi.currentLevel();
    run.begin = pos;
    run.size = end - pos;
    if (run.font.typeface) {
      if (harfbuzz_) {
        shape_one_harfbuzz(utf8, bytes, run, scripts.currentScript(), languages.currentLanguage(),
                           features);
      } else {
        shape_one_primitive(utf8, bytes, run);
      }
      runs.push_back(std::move(run));
    }
    pos = end;
    for (RunIterator* it : its) {
      if (it->endOfCurrentRun() <= pos && !it->atEnd()) it->consume();
    }
  }

  // Visual order of the runs of the line.
  std::vector<std::int32_t> order(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) order[i] = static_cast<std::int32_t>(i);
  bool any_rtl = false;
  for (const auto& r : runs) any_rtl |= (r.level & 1) != 0 || r.level > 0;
  if (any_rtl && !runs.empty()) {
    std::vector<UBiDiLevel> levels(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) levels[i] = runs[i].level;
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
  }

  handler->beginLine();
  auto info_of = [](const ShapedRun& r) {
    return RunHandler::RunInfo{r.font, r.level, r.advance, r.glyphs.size(), {r.begin, r.size}};
  };
  for (std::int32_t i : order) handler->runInfo(info_of(runs[static_cast<std::size_t>(i)]));
  handler->commitRunInfo();
  for (std::int32_t i : order) {
    const ShapedRun& r = runs[static_cast<std::size_t>(i)];
    const RunHandler::RunInfo info = info_of(r);
    RunHandler::Buffer buffer = handler->runBuffer(info);
    for (std::size_t g = 0; g < r.glyphs.size(); ++g) {
      const ShapedGlyph& sg = r.glyphs[g];
      buffer.glyphs[g] = sg.id;
      if (buffer.offsets) {
        buffer.positions[g] = {sg.position.x + buffer.point.x, sg.position.y + buffer.point.y};
        buffer.offsets[g] = sg.offset;
      } else {
        buffer.positions[g] = {sg.position.x + sg.offset.x + buffer.point.x,
                               sg.position.y + sg.offset.y + buffer.point.y};
      }
      if (buffer.clusters) buffer.clusters[g] = sg.cluster;
    }
    handler->commitRunBuffer(info);
  }
  handler->commitLine();
}

void shape_runs(const Shaper* shaper, const std::shared_ptr<const FontManager>& font_mgr,
                const char* utf8, std::size_t bytes, const Font& font, RunHandler* handler,
                bool kerning, const std::vector<FontFeature>* features) {
  if (!font.typeface || !shaper || !handler || (bytes > 0 && !utf8)) return;
  if (bytes > static_cast<std::size_t>(INT32_MAX)) return;
  CascadeFontRunIterator fonts(utf8, bytes, font_mgr, font);
  std::vector<hb_feature_t> hb_features;
  const unsigned end = static_cast<unsigned>(bytes);
  if (features) {
    for (const FontFeature& f : *features) hb_features.push_back({f.tag, f.value, 0, end});
  }
  if (!kerning) hb_features.push_back({HB_TAG('k', 'e', 'r', 'n'), 0, 0, end});
  auto bidi = make_bidi_run_iterator(utf8, bytes, 0);
  auto script = make_script_run_iterator(utf8, bytes);
  auto language = make_language_run_iterator(bytes, "und");
  if (bidi && script && language) {
    shaper->shape(utf8, bytes, fonts, *bidi, *script, *language, hb_features, FLT_MAX, handler);
  } else {
    auto tb = make_trivial_bidi_iterator(bytes, 0);
    auto ts = make_trivial_script_iterator(bytes, HB_SCRIPT_INVALID);
    auto tl = make_language_run_iterator(bytes, "");
    shaper->shape(utf8, bytes, fonts, *tb, *ts, *tl, hb_features, FLT_MAX, handler);
  }
}

// ---- the shape cache ----

std::shared_ptr<const ShapedRecording> ShapeCache::lookup(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = index_.find(std::string_view(key));
  if (it == index_.end()) {
    ++misses_;
    return nullptr;
  }
  lru_.splice(lru_.begin(), lru_, it->second);
  ++hits_;
  return it->second->recording;
}

void ShapeCache::insert(const std::string& key, std::shared_ptr<const ShapedRecording> recording) {
  if (!recording || recording->cost > kMaxRecordingCost) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (index_.count(std::string_view(key))) return;
  if (index_.empty()) index_.max_load_factor(1.0f);
  lru_.push_front(Entry{key, std::move(recording)});
  index_.emplace(std::string_view(lru_.front().key), lru_.begin());
  ++count_;
  bytes_ += key.size() + lru_.front().recording->cost;
  while (!lru_.empty() && (count_ > kMaxEntries || bytes_ > kMaxBytes)) {
    Entry& victim = lru_.back();
    const std::size_t freed = victim.key.size() + victim.recording->cost;
    bytes_ = freed > bytes_ ? 0 : bytes_ - freed;
    index_.erase(std::string_view(victim.key));
    lru_.pop_back();
    --count_;
  }
}

ShapeCacheStats ShapeCache::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {hits_, misses_, count_, bytes_};
}

namespace {

template <typename T>
void put(std::string& key, const T& v) {
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string shape_key(const Font& font, bool kerning, const std::vector<FontFeature>* features,
                      const char* utf8, std::size_t bytes) {
  std::string key;
  key.reserve(40 + bytes + (features ? features->size() * 8 : 0));
  put(key, font.typeface->uniqueID());
  put(key, font.size);
  put(key, font.scaleX);
  put(key, font.skewX);
  put(key, static_cast<std::uint8_t>(font.edging));
  put(key, static_cast<std::uint8_t>(font.hinting));
  const std::uint8_t flags =
      static_cast<std::uint8_t>((font.subpixel ? 1 : 0) | (font.linearMetrics ? 2 : 0) |
                                (font.embolden ? 4 : 0) | (font.baselineSnap ? 8 : 0) |
                                (font.forceAutoHinting ? 16 : 0) | (font.embeddedBitmaps ? 32 : 0));
  put(key, flags);
  put(key, static_cast<std::uint8_t>(kerning ? 1 : 0));
  const std::uint32_t n = features ? static_cast<std::uint32_t>(features->size()) : 0;
  put(key, n);
  if (features) {
    for (const auto& f : *features) {
      put(key, f.tag);
      put(key, f.value);
    }
  }
  key.append(utf8, bytes);
  return key;
}

void replay(const ShapedRecording& rec, RunHandler* handler) {
  std::size_t next_info = 0;
  std::size_t next_run = 0;
  for (std::uint8_t op : rec.ops) {
    switch (static_cast<ShapeOp>(op)) {
      case ShapeOp::BeginLine:
        handler->beginLine();
        break;
      case ShapeOp::RunInfo: {
        if (next_info >= rec.infos.size()) return;
        const RecordedRunInfo& ri = rec.infos[next_info++];
        handler->runInfo(
            {ri.font, ri.bidiLevel, ri.advance, ri.glyphCount, {ri.utf8Begin, ri.utf8Size}});
        break;
      }
      case ShapeOp::CommitRunInfo:
        handler->commitRunInfo();
        break;
      case ShapeOp::RunBuffer: {
        if (next_run >= rec.runs.size()) return;
        const RecordedRun& rr = rec.runs[next_run++];
        const RecordedRunInfo& ri = rr.info;
        const RunHandler::RunInfo info{
            ri.font, ri.bidiLevel, ri.advance, ri.glyphCount, {ri.utf8Begin, ri.utf8Size}};
        RunHandler::Buffer buffer = handler->runBuffer(info);
        for (std::size_t i = 0; i < rr.glyphs.size(); ++i) {
          buffer.glyphs[i] = rr.glyphs[i];
          PointF p{rr.positions[i].x + buffer.point.x, rr.positions[i].y + buffer.point.y};
          if (buffer.offsets) {
            buffer.offsets[i] = rr.offsets[i];
          } else {
            p.x += rr.offsets[i].x;
            p.y += rr.offsets[i].y;
          }
          buffer.positions[i] = p;
          if (buffer.clusters) buffer.clusters[i] = rr.clusters[i];
        }
        handler->commitRunBuffer(info);
        break;
      }
      case ShapeOp::CommitLine:
        handler->commitLine();
        break;
    }
  }
}

}  // namespace

void shape_runs_cached(ShapeCache* cache, const Shaper* shaper,
                       const std::shared_ptr<const FontManager>& font_mgr, const char* utf8,
                       std::size_t bytes, const Font& font, RunHandler* handler, bool kerning,
                       const std::vector<FontFeature>* features) {
  if (!cache || !cache->enabled() || !font.typeface || bytes == 0 || !utf8) {
    shape_runs(shaper, font_mgr, utf8, bytes, font, handler, kerning, features);
    return;
  }
  if (!handler || !shaper) return;
  const std::string key = shape_key(font, kerning, features, utf8, bytes);
  std::shared_ptr<const ShapedRecording> rec = cache->lookup(key);
  if (!rec) {
    RecordingRunHandler recorder;
    shape_runs(shaper, font_mgr, utf8, bytes, font, &recorder, kerning, features);
    rec = recorder.finish();
    cache->insert(key, rec);
  }
  replay(*rec, handler);
}

// ---- handlers ----

void RecordingRunHandler::beginLine() {
  ops_.push_back(static_cast<std::uint8_t>(ShapeOp::BeginLine));
}

void RecordingRunHandler::runInfo(const RunInfo& info) {
  ops_.push_back(static_cast<std::uint8_t>(ShapeOp::RunInfo));
  infos_.push_back({info.font, info.bidiLevel, info.advance, info.glyphCount, info.utf8Range.begin,
                    info.utf8Range.size});
}

void RecordingRunHandler::commitRunInfo() {
  ops_.push_back(static_cast<std::uint8_t>(ShapeOp::CommitRunInfo));
}

RunHandler::Buffer RecordingRunHandler::runBuffer(const RunInfo& info) {
  ops_.push_back(static_cast<std::uint8_t>(ShapeOp::RunBuffer));
  RecordedRun& r = runs_.emplace_back();
  r.info = {info.font,       info.bidiLevel,       info.advance,
            info.glyphCount, info.utf8Range.begin, info.utf8Range.size};
  r.glyphs.assign(info.glyphCount, 0);
  r.positions.assign(info.glyphCount, PointF{});
  r.offsets.assign(info.glyphCount, PointF{});
  r.clusters.assign(info.glyphCount, 0);
  return {r.glyphs.data(), r.positions.data(), r.offsets.data(), r.clusters.data(), {0, 0}};
}

void RecordingRunHandler::commitLine() {
  ops_.push_back(static_cast<std::uint8_t>(ShapeOp::CommitLine));
}

std::shared_ptr<const ShapedRecording> RecordingRunHandler::finish() {
  auto rec = std::make_shared<ShapedRecording>();
  std::size_t glyphs = 0;
  for (const auto& r : runs_) glyphs += r.glyphs.size();
  rec->cost = 80 + ops_.size() + 160 * (infos_.size() + runs_.size()) + 22 * glyphs;
  rec->ops = std::move(ops_);
  rec->infos = std::move(infos_);
  rec->runs = std::move(runs_);
  return rec;
}

RunHandler::Buffer BaselineRunHandler::runBuffer(const RunInfo& info) {
  if (!blob_) blob_ = std::make_shared<TextBlob>();
  TextBlobRun& run = blob_->runs.emplace_back();
  run.font = info.font;
  run.glyphs.assign(info.glyphCount, 0);
  run.positions.assign(info.glyphCount, PointF{});
  return {run.glyphs.data(), run.positions.data(), nullptr, nullptr, pen};
}

void BaselineRunHandler::commitRunBuffer(const RunInfo& info) {
  pen.x += info.advance.x;
  pen.y += info.advance.y;
}

std::shared_ptr<TextBlob> BaselineRunHandler::makeBlob() {
  if (blob_) {
    std::erase_if(blob_->runs, [](const TextBlobRun& r) { return r.glyphs.empty(); });
    if (blob_->runs.empty()) blob_.reset();
  }
  return std::move(blob_);
}

RunHandler::Buffer CollectRunHandler::runBuffer(const RunInfo& info) {
  glyphs_.assign(info.glyphCount, 0);
  positions_.assign(info.glyphCount, PointF{});
  clusters_.assign(info.glyphCount, 0);
  return {glyphs_.data(), positions_.data(), nullptr, clusters_.data(), pen};
}

void CollectRunHandler::commitRunBuffer(const RunInfo& info) {
  CollectedRun& run = runs.emplace_back();
  run.font = info.font;
  run.glyphs.resize(glyphs_.size());
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    run.glyphs[i] = {glyphs_[i], positions_[i].x, positions_[i].y, clusters_[i]};
  }
  pen.x += info.advance.x;
  pen.y += info.advance.y;
}

RunHandler::Buffer MeasuringRunHandler::runBuffer(const RunInfo& info) {
  glyphs_.assign(info.glyphCount, 0);
  positions_.assign(info.glyphCount, PointF{});
  clusters_.assign(info.glyphCount, 0);
  return {glyphs_.data(), positions_.data(), nullptr, clusters_.data(), pen};
}

void MeasuringRunHandler::commitRunBuffer(const RunInfo& info) {
  const double end = static_cast<double>(pen.x) + info.advance.x;
  const std::size_t n = glyphs_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double x = positions_[i].x;
    const double next = i + 1 < n ? static_cast<double>(positions_[i + 1].x) : end;
    boxes.push_back({x, next - x, clusters_[i]});
  }
  pen.x += info.advance.x;
  pen.y += info.advance.y;
  lastFont = info.font;
  sawRun = true;
}

// ---- user-interface lines ----

namespace {

struct UiShaping {
  std::mutex mutex;
  std::shared_ptr<const FontManager> font_mgr;
  std::unique_ptr<Shaper> shaper;
  ShapeCache cache;

  UiShaping() {
    font_mgr = FontManager::makeSystem();
    if (font_mgr) shaper = Shaper::makeHarfBuzz();
    cache.setEnabled(shaper && shaper->isHarfBuzz());
  }
};

}  // namespace

std::shared_ptr<const TextBlob> shape_ui_line(const std::string& text, const Font& font,
                                              float* width) {
  if (width) *width = 0;
  if (text.empty() || !font.typeface) return nullptr;
  static UiShaping ui;  // thread-safe one-time initialisation, kept until exit
  std::lock_guard<std::mutex> lock(ui.mutex);
  if (!ui.font_mgr || !ui.shaper) return nullptr;
  BaselineRunHandler handler;
  shape_runs_cached(&ui.cache, ui.shaper.get(), ui.font_mgr, text.data(), text.size(), font,
                    &handler, true, nullptr);
  if (width) *width = handler.pen.x;
  return handler.makeBlob();
}

}  // namespace svgscene
