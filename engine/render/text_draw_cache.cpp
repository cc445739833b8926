// The text drawing cache and the helpers text drawing shares.
#include "render/text_draw_cache.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "canvas/cairo_owner.h"
#include "render/compositing.h"
#include "render/style_values.h"
#include "textlane/text_lane.h"

namespace svgscene {

namespace {

constexpr std::uint64_t kEntryBase = 1'008;
constexpr std::uint64_t kInlineString = 22;
constexpr std::uint64_t kMapNode = 64;

std::uint64_t string_bytes(const std::string& s) {
  const char* d = s.data();
  const char* self = reinterpret_cast<const char*>(&s);
  if (d >= self && d < self + sizeof(std::string)) return kInlineString;
  return s.capacity();
}

template <typename T>
std::uint64_t vector_bytes(const std::vector<T>& v) {
  return static_cast<std::uint64_t>(v.capacity()) * sizeof(T);
}

std::uint64_t style_bytes(const ComputedStyle& s) {
  return string_bytes(s.fillServer) + string_bytes(s.strokeServer) + string_bytes(s.markerStart) +
         string_bytes(s.markerMid) + string_bytes(s.markerEnd) + string_bytes(s.fontFamily) +
         vector_bytes(s.dashArray) + vector_bytes(s.fontAxes) + vector_bytes(s.fontFeatures);
}

std::uint64_t paint_bytes(const TextPaint& p) { return vector_bytes(p.dashes); }

void drop_bytes(TextDrawCache& cache, std::uint64_t bytes) {
  cache.totalBytes = bytes > cache.totalBytes ? 0 : cache.totalBytes - bytes;
}

bool fits(const TextDrawCache& cache, std::uint64_t bytes) {
  return cache.totalBytes <= TextDrawCache::kMaxBytes &&
         bytes <= TextDrawCache::kMaxBytes - cache.totalBytes &&
         cache.entries.size() < TextDrawCache::kMaxEntries;
}

bool is_tspan(const Node& n) {
  return n.kind == ElementKind::tspan || lowercase_copy(std::string(localName(n.tag))) == "tspan";
}

}  // namespace

void TextDrawCache::remove(std::uint64_t id) {
  auto it = entries.find(id);
  if (it == entries.end()) return;
  drop_bytes(*this, it->second.bytes);
  entries.erase(it);
}

void TextDrawCache::clear() {
  entries.clear();
  totalBytes = 0;
}

void textCacheInvalidate(TextDrawCache& cache, std::uint64_t id, const Scene* scene) {
  cache.remove(id);
  if (scene == nullptr || cache.entries.empty()) return;
  // Bounded walk up the ancestors: a parent map with a cycle must not hang the renderer.
  std::uint64_t t = id;
  for (int guard = 0; guard < 1'000'000; ++guard) {
    const Node* parent = scene->parent_of(t);
    if (parent == nullptr || parent->nid == 0) return;
    t = parent->nid;
    if (parent->kind == ElementKind::text) cache.remove(t);
  }
}

void textCacheBeginRender(TextDrawCache& cache, const Scene& scene) {
  if (cache.scene != &scene) {
    cache.clear();
    cache.scene = &scene;
    cache.syncedRevision = scene.revision();
  } else if (cache.syncedRevision != scene.revision()) {
    std::vector<std::uint64_t> changed;
    if (!scene.changed_since(cache.syncedRevision, changed)) {
      cache.clear();
    } else {
      std::sort(changed.begin(), changed.end());
      changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
      for (std::uint64_t id : changed) textCacheInvalidate(cache, id, &scene);
    }
    cache.syncedRevision = scene.revision();
  }
  ++cache.generation;
}

std::uint64_t textChunksBytes(const std::vector<TextChunk>& chunks) {
  std::uint64_t n = vector_bytes(chunks);
  for (const TextChunk& c : chunks) {
    n += vector_bytes(c.runs);
    for (const TextRun& r : c.runs) {
      n += string_bytes(r.text) + string_bytes(r.font.familyList) + vector_bytes(r.font.features) +
           vector_bytes(r.font.axes) + paint_bytes(r.fill) + paint_bytes(r.stroke);
    }
  }
  return n;
}

std::uint64_t textCacheEntryBytes(const TextDrawEntry& e) {
  std::uint64_t n = kEntryBase + style_bytes(e.keyStyle) + style_bytes(e.drawStyle);
  for (const auto& kv : e.unsupportedKinds) n += kMapNode + string_bytes(kv.first);
  n += textChunksBytes(e.layout.chunks);
  return n;
}

bool textCacheAdmit(TextDrawCache& cache, std::uint64_t bytes) {
  if (fits(cache, bytes)) return true;
  for (auto it = cache.entries.begin(); it != cache.entries.end();) {
    if (it->second.generation < cache.generation) {
      drop_bytes(cache, it->second.bytes);
      it = cache.entries.erase(it);
    } else {
      ++it;
    }
  }
  return fits(cache, bytes);
}

TextDrawEntry* textCacheEntry(TextDrawCache* cache, std::uint64_t id, const ComputedStyle& keyStyle,
                              const ComputedStyle& drawStyle, bool usesPaintServer,
                              bool nonScalingStroke, bool textAdvanced, std::uint64_t extraBytes) {
  if (cache == nullptr || extraBytes > TextDrawCache::kMaxRequestBytes) return nullptr;
  TextDrawEntry* entry = nullptr;
  if (auto it = cache->entries.find(id); it != cache->entries.end()) {
    if (textStyleEqual(it->second.keyStyle, keyStyle)) {
      entry = &it->second;
    } else {
      cache->remove(id);
    }
  }
  if (entry == nullptr) {
    if (!textCacheAdmit(*cache, extraBytes + TextDrawCache::kNewEntryAllowance)) return nullptr;
    TextDrawEntry fresh;
    fresh.keyStyle = keyStyle;
    fresh.bytes = textCacheEntryBytes(fresh);
    cache->totalBytes += fresh.bytes;
    entry = &cache->entries.emplace(id, std::move(fresh)).first->second;
  }
  entry->generation = cache->generation;
  if (extraBytes != 0 && !textCacheAdmit(*cache, extraBytes)) return nullptr;
  if (!entry->prepared) {
    entry->drawStyle = drawStyle;
    entry->usesPaintServer = usesPaintServer;
    entry->nonScalingStroke = nonScalingStroke;
    entry->prepared = true;
    if (textAdvanced) entry->unsupportedKinds["text-advanced"] = 1;
    drop_bytes(*cache, entry->bytes);
    entry->bytes = textCacheEntryBytes(*entry);
    cache->totalBytes += entry->bytes;
  }
  return entry;
}

namespace {
bool same_paint(const ContextPaint& a, const ContextPaint& b) {
  return a.none == b.none && a.color == b.color && a.server == b.server;
}
}  // namespace

bool textStyleEqual(const ComputedStyle& a, const ComputedStyle& b) {
#if defined(__GLIBCXX__) && defined(__x86_64__)
  // A field added to the style must be compared here too.
  static_assert(sizeof(ComputedStyle) == 536, "compare every ComputedStyle field");
#endif
  return a.fillNone == b.fillNone && a.fillColor == b.fillColor && a.fillServer == b.fillServer &&
         a.fillOpacity == b.fillOpacity && a.fillEvenOdd == b.fillEvenOdd &&
         a.strokeNone == b.strokeNone && a.strokeColor == b.strokeColor &&
         a.strokeServer == b.strokeServer && a.strokeOpacity == b.strokeOpacity &&
         a.strokeWidth == b.strokeWidth && a.lineCap == b.lineCap && a.lineJoin == b.lineJoin &&
         a.miterLimit == b.miterLimit && a.dashArray == b.dashArray &&
         a.dashOffset == b.dashOffset && a.markerStart == b.markerStart &&
         a.markerMid == b.markerMid && a.markerEnd == b.markerEnd && a.fontFamily == b.fontFamily &&
         a.fontSize == b.fontSize && a.fontWeight == b.fontWeight && a.fontSlant == b.fontSlant &&
         a.fontWidth == b.fontWidth && a.fontStretchPct == b.fontStretchPct &&
         a.fontAxes == b.fontAxes && a.fontFeatures == b.fontFeatures &&
         a.textAnchor == b.textAnchor && a.preserveSpace == b.preserveSpace &&
         a.decoration == b.decoration && a.textTransform == b.textTransform &&
         a.smallCaps == b.smallCaps && a.baselineShiftKind == b.baselineShiftKind &&
         a.baselineShift == b.baselineShift && a.letterSpacing == b.letterSpacing &&
         a.wordSpacing == b.wordSpacing && a.kerning == b.kerning && a.hScale == b.hScale &&
         a.vScale == b.vScale && a.color == b.color && a.visible == b.visible &&
         a.paintOrder == b.paintOrder && a.viewportDiagonal == b.viewportDiagonal &&
         a.crispEdges == b.crispEdges && a.pixelatedImages == b.pixelatedImages &&
         same_paint(a.contextFill, b.contextFill) && same_paint(a.contextStroke, b.contextStroke);
}

bool textUsesPaintServer(const Node& node, const ComputedStyle& style) {
  // Explicit stack of (element, style) so deep tspan nesting cannot overflow the call stack.
  struct Item {
    const Node* node;
    ComputedStyle style;
  };
  if (!style.fillServer.empty() || !style.strokeServer.empty()) return true;
  std::vector<Item> stack;
  auto push_children = [&](const Node& n, const ComputedStyle& s) {
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
      if (it->is_element() && is_tspan(*it)) stack.push_back({&*it, resolve_style(s, *it)});
    }
  };
  push_children(node, style);
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    if (!item.style.fillServer.empty() || !item.style.strokeServer.empty()) return true;
    push_children(*item.node, item.style);
  }
  return false;
}

TextRenderSlots text_slots(const Ctx& ctx) {
  return TextRenderSlots{ctx.text_draw_cache, ctx.text_engine, ctx.text_sink};
}

const TextEngine* textEngineFor(Ctx& ctx, const TextRenderSlots& slots) {
  if (slots.engine == nullptr) {
    const TextEngine& shared = shared_text_engine();
    return shared.usable() ? &shared : nullptr;
  }
  if (!*slots.engine) *slots.engine = std::make_shared<TextEngine>();
  TextEngine& engine = **slots.engine;
  engine.antiAlias.store(ctx.display_quality != 0, std::memory_order_relaxed);
  return engine.usable() ? &engine : nullptr;
}

std::shared_ptr<const TextEngine> keepTextEngine(const Ctx& ctx, const TextEngine& engine) {
  if (ctx.text_engine != nullptr && ctx.text_engine->get() == &engine) return *ctx.text_engine;
  return std::shared_ptr<const TextEngine>(&engine, [](const TextEngine*) {});
}

int drawTextWithCairo(Ctx& ctx, TextDrawFn draw, std::shared_ptr<const TextDetail> detail) {
  if (!draw || ctx.canvas == nullptr) return 0;
  Canvas& canvas = *ctx.canvas;
  const auto op = std::make_shared<const TextDrawFn>(std::move(draw));
  if (dynamic_cast<CairoCanvas*>(&canvas) != nullptr) return canvas.draw_text(op, nullptr);
  // A canvas that keeps the drawing: a scratch drawing in device space first gives the count and
  // the ink box, which culls the operation by tiles and keeps enclosing layers small.
  const Mat3 M = canvas.total_matrix();
  CairoSurface scratch(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
  int drawn = 0;
  {
    CairoContext cr(cairo_create(scratch.get()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return 0;
    cairo_matrix_t m;
    cairo_matrix_init(&m, M.a, M.b, M.c, M.d, M.e, M.f);
    cairo_set_matrix(cr.get(), &m);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return 0;
    drawn = (*op)(cr.get());
  }
  if (drawn <= 0) return drawn;
  double x = 0, y = 0, w = 0, h = 0;
  cairo_recording_surface_ink_extents(scratch.get(), &x, &y, &w, &h);
  if (!(w > 0) || !(h > 0) || !std::isfinite(x + y + w + h)) return drawn;
  const Rect device{std::floor(x) - 1, std::floor(y) - 1, std::ceil(x + w) + 1,
                    std::ceil(y + h) + 1};
  canvas.draw_text(op, &device, std::move(detail));
  return drawn;
}

int drawTextChunks(Ctx& ctx, const Node& node, const ComputedStyle&,
                   const std::vector<TextChunk>& chunks, const TextEngine& engine,
                   const Rect* bounds) {
  if (chunks.empty()) return 0;
  const double o = ctx.knockout_pass ? 1.0 : node_opacity(node);
  bool layer = false;
  if (o < 1 && !ctx.outline_mode) {
    const bool bounded = bounds != nullptr && !bounds->empty() && std::isfinite(bounds->x0) &&
                         std::isfinite(bounds->y0) && std::isfinite(bounds->x1) &&
                         std::isfinite(bounds->y1);
    ctx.canvas->save_layer_alpha(bounded ? bounds : nullptr, std::lround(o * 255) / 255.0);
    ++ctx.stats->layers;
    layer = true;
  }
  // The operation owns its chunks and engine: a draw list may replay it after this layout is gone.
  const bool vertical = vertical_writing_mode(node);
  // A canvas that draws glyph runs itself (the text lane) gets them laid out; vertical lines are
  // turned by the drawing itself, so they stay with it.
  std::shared_ptr<const TextDetail> detail;
  if (!vertical && ctx.canvas->wants_text_detail())
    detail = textgpu::make_text_detail(engine, chunks);
  const int drawn = drawTextWithCairo(
      ctx,
      [e = keepTextEngine(ctx, engine), c = std::make_shared<const std::vector<TextChunk>>(chunks),
       vertical](cairo_t* cr) {
        if (!vertical) return e->draw(cr, *c);
        // Each line turned a quarter to the right about its start, its glyphs centred on the
        // line (the central baseline halfway between ascent and descent).
        int n = 0;
        for (const TextChunk& chunk : *c) {
          if (chunk.runs.empty()) continue;
          const TextMeasure m = e->measure(chunk.runs.front().text, chunk.runs.front().font);
          cairo_save(cr);
          cairo_translate(cr, chunk.x, chunk.y);
          cairo_rotate(cr, M_PI / 2);
          cairo_translate(cr, -chunk.x, -chunk.y - (m.ascent + m.descent) / 2);
          n += e->draw(cr, std::vector<TextChunk>{chunk});
          cairo_restore(cr);
        }
        return n;
      },
      std::move(detail));
  if (layer) ctx.canvas->restore();
  if (drawn > 0) ++ctx.stats->texts_drawn;
  return drawn;
}

bool vertical_writing_mode(const Node& text) {
  const std::optional<std::string_view> v = style_property(text, "writing-mode");
  if (!v) return false;
  const std::string mode = lowercase_copy(trim_whitespace(*v));
  return mode == "tb" || mode == "tb-rl" || mode == "vertical-rl" || mode == "vertical-lr";
}

}  // namespace svgscene
