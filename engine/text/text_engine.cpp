#include "text/text_engine.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "text/icu_owner.h"
#include "text/text_prepare.h"

namespace svgscene {

namespace {

std::atomic<std::uint64_t> g_engine_counter{0};

template <typename T>
void put(std::string& key, const T& v) {
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

FontStyle normalised_style(const TextFont& f) {
  FontStyle s;
  s.weight = f.cssWeight < 1 ? 400 : std::min(f.cssWeight, 1000);
  s.width = std::clamp(f.width, 1, 9);
  s.slant = f.slant == 1   ? FontSlant::Italic
            : f.slant == 2 ? FontSlant::Oblique
                           : FontSlant::Upright;
  return s;
}

// Per-thread memo of the last fonts made, shared by all engines of the process.
struct FontMemoSlot {
  std::uint64_t engineId = 0;
  bool antiAlias = false;
  TextFont request;
  Font font;
};
struct FontMemo {
  std::array<FontMemoSlot, 16> slots;
  std::size_t cursor = 0;
};

bool same_request(const TextFont& a, const TextFont& b) {
  if (!(a.size == b.size) || a.cssWeight != b.cssWeight || a.slant != b.slant ||
      a.width != b.width || !(a.stretchPct == b.stretchPct) || a.familyList != b.familyList ||
      a.axes.size() != b.axes.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.axes.size(); ++i) {
    if (a.axes[i].tag != b.axes[i].tag || !(a.axes[i].value == b.axes[i].value)) return false;
  }
  return true;
}

constexpr std::uint32_t kWdth = HB_TAG('w', 'd', 't', 'h');

}  // namespace

// ---- typeface cache ----

bool TypefaceCache::lookup(const std::string& key, std::shared_ptr<const Typeface>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) {
    ++misses_;
    return false;
  }
  lru_.splice(lru_.end(), lru_, it->second);
  ++hits_;
  out = it->second->typeface;
  return true;
}

void TypefaceCache::store(const std::string& key, std::shared_ptr<const Typeface> typeface) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = index_.find(key);
  if (it != index_.end()) {
    it->second->typeface = std::move(typeface);
    lru_.splice(lru_.end(), lru_, it->second);
    return;
  }
  lru_.push_back(Entry{key, std::move(typeface)});
  index_.emplace(key, std::prev(lru_.end()));
  while (lru_.size() > kCapacity) {
    index_.erase(lru_.front().key);
    lru_.pop_front();
  }
}

TypefaceCacheStats TypefaceCache::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {hits_, misses_, lru_.size()};
}

// ---- engine ----

TextEngine::TextEngine() {
  caches = std::make_unique<TextEngineCaches>();
  caches->engineId = ++g_engine_counter;
  if (auto system = FontManager::makeSystem()) {
    fontMgr = std::make_shared<fnwafont::WebKitCompatFontMgr>(std::move(system));
  }
  if (fontMgr) {
    shaper = Shaper::makeHarfBuzz();
    caches->shapes.setEnabled(shaper != nullptr);
    if (!shaper) shaper = Shaper::makePrimitive();
  }
}

TextEngine::~TextEngine() {
  caches.reset();
  shaper.reset();
  fontMgr.reset();
}

const TextEngine& shared_text_engine() {
  static const TextEngine engine;  // thread-safe one-time initialisation
  return engine;
}

std::shared_ptr<const Typeface> TextEngine::typefaceFor(const TextFont& font) const {
  if (!fontMgr) return nullptr;
  const FontStyle style = normalised_style(font);
  std::string key = font.familyList;
  key.push_back('\x1F');
  put(key, static_cast<std::int32_t>(style.weight));
  put(key, static_cast<std::int32_t>(style.width));
  put(key, static_cast<std::int32_t>(style.slant));
  put(key, font.stretchPct);
  for (const auto& a : font.axes) {
    put(key, a.tag);
    put(key, a.value);
  }
  std::shared_ptr<const Typeface> tf;
  if (caches && caches->typefaces.lookup(key, tf)) return tf;

  tf = fontMgr->legacyMakeTypeface(font.familyList, style);
  if (!tf) tf = fontMgr->legacyMakeTypeface(std::string(), style);

  std::vector<FontVarAxis> coords = font.axes;
  const bool has_wdth = std::any_of(coords.begin(), coords.end(),
                                    [](const FontVarAxis& a) { return a.tag == kWdth; });
  if (tf && font.stretchPct > 0 && font.stretchPct != 100 && !has_wdth) {
    for (const auto& axis : tf->variationAxes()) {
      if (axis.tag != kWdth) continue;
      if (axis.max >= 50) coords.push_back({kWdth, to_float(font.stretchPct)});
      break;
    }
  }
  if (!coords.empty() && tf) {
    if (auto clone = tf->makeClone(coords)) tf = clone;
  }
  if (caches) caches->typefaces.store(key, tf);
  return tf;
}

Font TextEngine::makeFont(const TextFont& request) const {
  const bool aa = antiAlias.load(std::memory_order_relaxed);
  const bool memo = caches && caches->engineId != 0;
  thread_local FontMemo font_memo;  // created on a thread's first use, freed at thread exit
  if (memo) {
    for (const auto& slot : font_memo.slots) {
      if (slot.engineId == caches->engineId && slot.antiAlias == aa &&
          same_request(slot.request, request)) {
        return slot.font;
      }
    }
  }
  Font font;
  font.typeface = typefaceFor(request);
  const double size = request.size;
  font.size = (std::isfinite(size) && size > 0) ? to_float(size) : 0.0f;
  font.hinting = FontHinting::None;
  font.subpixel = true;
  font.linearMetrics = true;
  font.baselineSnap = false;
  font.edging = aa ? FontEdging::AntiAlias : FontEdging::Alias;
  if (memo) {
    FontMemoSlot& slot = font_memo.slots[font_memo.cursor];
    slot.engineId = caches->engineId;
    slot.antiAlias = aa;
    slot.request = request;
    slot.font = font;
    font_memo.cursor = (font_memo.cursor + 1) % font_memo.slots.size();
  }
  return font;
}

std::vector<VariationAxisInfo> TextEngine::variationAxes(const std::string& family, int css_weight,
                                                         int slant) const {
  if (!fontMgr || family.empty()) return {};
  TextFont f;
  f.familyList = family;
  f.cssWeight = css_weight;
  f.slant = slant;
  auto tf = typefaceFor(f);
  if (!tf) return {};
  return tf->variationAxes();
}

TypefaceCacheStats TextEngine::typefaceCacheStats() const {
  return caches ? caches->typefaces.stats() : TypefaceCacheStats{};
}

ShapeCacheStats TextEngine::shapeCacheStats() const {
  return caches ? caches->shapes.stats() : ShapeCacheStats{};
}

ShapeCache* TextEngine::shapeCache() const { return caches ? &caches->shapes : nullptr; }

// ---- display text ----

std::string collapse_run_text(const std::string& text, bool preserve_space, bool& last_was_space) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (preserve_space) {
      if (c == '\t' || c == '\n') c = ' ';
      out.push_back(c);
      last_was_space = c == ' ';
      continue;
    }
    if (c == '\n') continue;
    if (c == '\t') c = ' ';
    if (c == ' ' && last_was_space) continue;
    out.push_back(c);
    last_was_space = c == ' ';
  }
  return out;
}

// ---- measuring ----

std::vector<std::size_t> TextMeasure::graphemeBoundaries() const {
  if (graphemes.empty()) return {0};
  std::vector<std::size_t> out;
  out.reserve(graphemes.size() + 1);
  out.push_back(graphemes.front().start);
  for (const auto& g : graphemes) out.push_back(g.end);
  return out;
}

std::vector<double> TextMeasure::advances() const {
  std::vector<double> out;
  out.reserve(graphemes.size());
  for (const auto& g : graphemes) out.push_back(g.x1 - g.x0);
  return out;
}

namespace {

// Grapheme starts from ICU's character break iterator; false when ICU fails.
bool icu_grapheme_starts(const std::string& text, std::vector<std::size_t>& out) {
  std::vector<UChar> u16;
  std::vector<std::size_t> byte_of;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const std::uint32_t cp = next_utf8(text.data(), text.size(), pos);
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
  byte_of.push_back(text.size());
  if (u16.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  thread_local UBreakIteratorPtr breaker = [] {
    UErrorCode err = U_ZERO_ERROR;
    UBreakIterator* b = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &err);
    if (U_FAILURE(err)) {
      if (b) ubrk_close(b);
      b = nullptr;
    }
    return UBreakIteratorPtr(b);
  }();
  if (!breaker) return false;
  UErrorCode err = U_ZERO_ERROR;
  ubrk_setText(breaker.get(), u16.data(), static_cast<int32_t>(u16.size()), &err);
  if (U_FAILURE(err)) return false;
  for (int32_t b = ubrk_first(breaker.get()); b != UBRK_DONE; b = ubrk_next(breaker.get())) {
    const std::size_t off = byte_of[static_cast<std::size_t>(b)];
    if (off > 0 && off < text.size()) out.push_back(off);
  }
  // Keep the break iterator from pointing at a freed buffer.
  ubrk_setText(breaker.get(), nullptr, 0, &err);
  return true;
}

}  // namespace

TextMeasure TextEngine::measure(const std::string& text, const TextFont& request) const {
  TextMeasure m;
  if (!usable()) return m;
  const Font font = makeFont(request);
  FontMetrics fm = font.metrics();
  m.ascent = fm.ascent;
  m.descent = fm.descent;
  MeasuringRunHandler handler({0, 0});
  if (!text.empty()) {
    shape_runs_cached(shapeCache(), shaper.get(), fontMgr, text.data(), text.size(), font, &handler,
                      request.kern, &request.features);
  }
  m.width = handler.pen.x;
  if (handler.sawRun) {
    fm = handler.lastFont.metrics();
    m.ascent = fm.ascent;
    m.descent = fm.descent;
  }

  std::vector<std::size_t> bounds{0};
  if (!icu_grapheme_starts(text, bounds)) {
    bounds.assign(1, 0);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
      const unsigned char lead = s[i];
      std::size_t len = (lead & 0xE0) == 0xC0   ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 1;
      i = std::min(text.size(), i + len);
      if (i < text.size()) bounds.push_back(i);
    }
  }
  if (bounds.back() != text.size()) bounds.push_back(text.size());

  // The x of the first glyph box of each cluster, and the clusters in order, so every boundary
  // is found by one binary search rather than a walk over all boxes.
  std::vector<std::pair<std::uint32_t, double>> firsts;  // (cluster, x), sorted by cluster
  {
    std::vector<std::pair<std::uint32_t, std::size_t>> order;  // (cluster, box index)
    order.reserve(handler.boxes.size());
    for (std::size_t i = 0; i < handler.boxes.size(); ++i) {
      order.emplace_back(handler.boxes[i].cluster, i);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [cluster, index] : order) {
      if (firsts.empty() || firsts.back().first != cluster) {
        firsts.emplace_back(cluster, handler.boxes[index].x);
      }
    }
  }
  auto position = [&](std::size_t o) -> double {
    if (o == 0) return 0;
    if (o >= text.size()) return m.width;
    auto it = std::lower_bound(firsts.begin(), firsts.end(), o,
                               [](const auto& f, std::size_t v) { return f.first < v; });
    if (it != firsts.end() && it->first == o) return it->second;
    if (it == firsts.begin()) return 0;  // no box below o
    const auto& below = *(it - 1);
    const double c = below.first;
    double cn = static_cast<double>(text.size());
    double xn = m.width;
    if (it != firsts.end() && it->first < text.size()) {
      cn = it->first;
      xn = it->second;
    }
    return below.second + (xn - below.second) * (static_cast<double>(o) - c) / (cn - c);
  };
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    m.graphemes.push_back({bounds[i], bounds[i + 1], position(bounds[i]), position(bounds[i + 1])});
  }
  if (m.graphemes.empty()) return m;
  if (request.letterSpacing != 0) {
    for (std::size_t i = 0; i < m.graphemes.size(); ++i) {
      m.graphemes[i].x0 += static_cast<double>(i) * request.letterSpacing;
      m.graphemes[i].x1 += static_cast<double>(i + 1) * request.letterSpacing;
    }
    m.width = m.graphemes.back().x1;
  }
  if (request.wordSpacing != 0) {
    double sum = 0;
    for (auto& g : m.graphemes) {
      g.x0 += sum;
      if (g.end - g.start == 1 && text[g.start] == ' ') sum += request.wordSpacing;
      g.x1 += sum;
    }
    m.width = m.graphemes.back().x1;
  }
  if (request.hScale != 1) {
    for (auto& g : m.graphemes) {
      g.x0 *= request.hScale;
      g.x1 *= request.hScale;
    }
    m.width *= request.hScale;
  }
  if (request.vScale != 1) {
    m.ascent *= request.vScale;
    m.descent *= request.vScale;
  }
  return m;
}

std::vector<double> TextEngine::renderGlyphX(const TextChunk& chunk) const {
  std::vector<double> xs;
  if (!usable()) return xs;
  bool last_space = true;
  float pen = 0;
  for (const TextRun& run : chunk.runs) {
    const std::string display = collapse_run_text(run.text, run.preserveSpace, last_space);
    if (display.empty()) continue;
    const Font font = makeFont(run.font);
    MeasuringRunHandler handler({pen, 0});
    shape_runs_cached(shapeCache(), shaper.get(), fontMgr, display.data(), display.size(), font,
                      &handler, run.font.kern, &run.font.features);
    for (const auto& b : handler.boxes) xs.push_back(b.x);
    pen = handler.pen.x;
  }
  if (!chunk.runs.empty()) {
    const double h = chunk.runs.front().font.hScale;
    if (std::isfinite(h) && h > 0 && h != 1) {
      for (double& x : xs) x *= h;
    }
  }
  return xs;
}

// ---- run preparation shared by drawing and outlining ----

double usable_scale(double s) { return (std::isfinite(s) && s > 0) ? s : 1.0; }

PreparedRun prepare_detailed_run(const TextEngine& engine, const TextRun& run, std::string display,
                                 double pen) {
  PreparedRun out;
  out.startPen = pen;
  // Spacings and shifts that are not finite numbers would put glyphs nowhere: they count as 0.
  const double letter = std::isfinite(run.letterSpacing) ? run.letterSpacing : 0.0;
  const double word = std::isfinite(run.wordSpacing) ? run.wordSpacing : 0.0;
  if (run.textTransform == 1) {
    for (char& c : display) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  } else if (run.textTransform == 2) {
    for (char& c : display) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  out.runFont = engine.makeFont(run.font);
  struct Piece {
    const Font* font;
    std::string text;
  };
  std::vector<Piece> pieces;
  Font small;
  if (run.smallCaps) {
    TextFont small_request = run.font;
    small_request.size = run.font.size * 0.7;
    small = engine.makeFont(small_request);
    std::size_t i = 0;
    while (i < display.size()) {
      const bool lower = display[i] >= 'a' && display[i] <= 'z';
      std::size_t j = i;
      while (j < display.size() && ((display[j] >= 'a' && display[j] <= 'z') == lower)) ++j;
      std::string seg = display.substr(i, j - i);
      if (lower) {
        for (char& c : seg) c = static_cast<char>(c - 'a' + 'A');
      }
      pieces.push_back({lower ? &small : &out.runFont, std::move(seg)});
      i = j;
    }
  } else {
    pieces.push_back({&out.runFont, display});
  }

  CollectRunHandler handler;
  handler.pen = {to_float(pen), 0};
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const std::size_t before = handler.runs.size();
    shape_runs_cached(engine.shapeCache(), engine.shaper.get(), engine.fontMgr,
                      pieces[p].text.data(), pieces[p].text.size(), *pieces[p].font, &handler,
                      run.font.kern, &run.font.features);
    for (std::size_t r = before; r < handler.runs.size(); ++r) out.pieceOf.push_back(p);
  }
  for (auto& piece : pieces) out.pieceTexts.push_back(std::move(piece.text));

  if (run.baselineShiftKind == 1 || run.baselineShiftKind == 2) {
    const FontMetrics fm = out.runFont.metrics();
    out.dy = (static_cast<double>(fm.descent) - fm.ascent) * 0.5;
    if (run.baselineShiftKind == 2) out.dy = -out.dy;
  } else if (run.baselineShiftKind == 3 && std::isfinite(run.baselineShift)) {
    out.dy = run.baselineShift;
  }

  // Spacing: clusters are compared as (piece, cluster) pairs, so two characters of neighbouring
  // small-caps pieces that happen to share a byte offset still count as two clusters.
  double extra = 0;
  bool have_prev = false;
  std::size_t prev_piece = 0;
  std::uint32_t prev_cluster = 0;
  auto cluster_is_space = [&](std::size_t piece, std::uint32_t cluster) {
    const std::string& t = out.pieceTexts[piece];
    return cluster < t.size() && t[cluster] == ' ';
  };
  std::size_t glyph_total = 0;
  out.positions.resize(handler.runs.size());
  for (std::size_t r = 0; r < handler.runs.size(); ++r) {
    const std::size_t piece = out.pieceOf[r];
    for (const CollectedGlyph& g : handler.runs[r].glyphs) {
      const bool new_cluster = !have_prev || piece != prev_piece || g.cluster != prev_cluster;
      if (new_cluster && have_prev) {
        extra += letter;
        if (word != 0 && cluster_is_space(prev_piece, prev_cluster)) {
          extra += word;
        }
      }
      if (new_cluster) {
        have_prev = true;
        prev_piece = piece;
        prev_cluster = g.cluster;
      }
      out.positions[r].push_back({to_float(g.x + extra), to_float(g.y - out.dy)});
      ++glyph_total;
    }
  }
  if (glyph_total == 0) {
    out.endPen = pen + letter;
  } else {
    double end = handler.pen.x + extra + letter;
    if (word != 0 && cluster_is_space(prev_piece, prev_cluster)) end += word;
    out.endPen = end;
  }
  out.runs = std::move(handler.runs);
  return out;
}

DecorationRecord decoration_of(const TextRun& run, const PreparedRun& prep) {
  DecorationRecord d;
  d.bits = run.decoration;
  d.startX = prep.startPen;
  d.endX = prep.endPen;
  d.dy = prep.dy;
  const FontMetrics fm = prep.runFont.metrics();
  const double size = run.font.size;
  d.underlinePos = fm.underlinePositionValid ? fm.underlinePosition : 0.1 * size;
  d.underlineThick = fm.underlineThicknessValid ? fm.underlineThickness : 0.0625 * size;
  d.strikePos = fm.strikeoutPositionValid ? fm.strikeoutPosition : 0.35 * fm.ascent;
  d.strikeThick = fm.strikeoutThicknessValid ? fm.strikeoutThickness : 0.0625 * size;
  d.ascent = fm.ascent;
  return d;
}

std::vector<DecorationRect> decoration_rects(const DecorationRecord& d, double ox, double oy) {
  std::vector<DecorationRect> out;
  const double left = d.startX + ox;
  const double right = d.endX + ox;
  const double base = oy - d.dy;
  auto thick = [](double t) { return t <= 0 ? 1.0 : t; };
  if (d.bits & 1) out.push_back({left, base + d.underlinePos, right, thick(d.underlineThick)});
  if (d.bits & 4) {
    out.push_back({left, base + d.strikePos - d.strikeThick, right, thick(d.strikeThick)});
  }
  if (d.bits & 2) out.push_back({left, base + d.ascent, right, thick(d.underlineThick)});
  return out;
}

bool chunk_is_detailed(const TextChunk& chunk) {
  for (const TextRun& r : chunk.runs) {
    if (r.decoration != 0 || r.textTransform != 0 || r.smallCaps || r.baselineShiftKind != 0 ||
        r.letterSpacing != 0 || r.wordSpacing != 0 || std::isnan(r.letterSpacing) ||
        std::isnan(r.wordSpacing)) {
      return true;
    }
  }
  return false;
}

}  // namespace svgscene
