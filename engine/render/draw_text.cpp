// Text nodes: cached replay, text on a path, and fresh layouts, inside the node's clip, filter
// and mask like every other drawn element.
#include "render/draw_text.h"

#include <algorithm>
#include <cmath>

#include "render/compositing.h"
#include "render/style_values.h"
#include "render/text_layout.h"
#include "scene/shapes.h"
#include "text/text_path.h"

namespace svgscene {

namespace {

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

bool has_non_scaling_stroke(const Node& node) {
  const std::optional<std::string_view> v = style_property(node, "vector-effect");
  return v && trimmed_lower(*v) == "non-scaling-stroke";
}

bool has_stroke(const ComputedStyle& s) { return !s.strokeNone && s.strokeWidth > 0; }

void add_unsupported(RenderStats& stats, const std::map<std::string, int>& kinds) {
  for (const auto& [name, n] : kinds) {
    stats.unsupported += n;
    stats.unsupported_by_kind[name] += n;
  }
}

// Puts the context's text stroke scale and text box back on every return.
struct TextScope {
  Ctx& ctx;
  double stroke_scale;
  const Rect* text_box;
  explicit TextScope(Ctx& c) : ctx(c), stroke_scale(c.text_stroke_scale), text_box(c.text_box) {}
  ~TextScope() {
    ctx.text_stroke_scale = stroke_scale;
    ctx.text_box = text_box;
  }
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;
};

bool node_names_effect(const Node& node) {
  for (const char* name : {"clip-path", "mask"}) {
    if (const Attr* a = node.find(name); a != nullptr && a->has_value) {
      const std::string v = trimmed_lower(a->value);
      if (!v.empty() && v != "none") return true;
    }
  }
  return node_has_filter(node);
}

// The element's own clip path, filter and mask, opened around its drawing in the order the other
// node kinds use, and closed in reverse.
struct Effects {
  bool clip = false;
  bool filter = false;
  MaskScope mask;
};

Effects open_effects(Ctx& ctx, const Node& node, const Rect& box) {
  Effects e;
  Canvas& canvas = *ctx.canvas;
  if (const Attr* cp = node.find("clip-path"); cp != nullptr && cp->has_value) {
    const std::string v = trimmed_lower(cp->value);
    if (!v.empty() && v != "none") {
      const Node* el = lookup_id(ctx, read_paint(trim_whitespace(cp->value)).server_id);
      if (el != nullptr && el->kind == ElementKind::clipPath) {
        canvas.save();
        e.clip = true;
        if (applyClip(ctx, *el, box)) ++ctx.stats->clips_applied;
      }
    }
  }
  if (ctx.outline_mode) return e;
  e.filter = node_has_filter(node) && applyFilter(ctx, node, box);
  if (const Attr* ma = node.find("mask"); ma != nullptr && ma->has_value) {
    const std::string v = trimmed_lower(ma->value);
    if (!v.empty() && v != "none") e.mask = beginMask(ctx, node, box);
  }
  return e;
}

void close_effects(Ctx& ctx, Effects& e) {
  endMask(ctx, e.mask);
  if (e.filter) ctx.canvas->restore();
  if (e.clip) ctx.canvas->restore();
}

// Text on a path: true when the element's textPath child was usable and the text was drawn (or
// had nothing to draw) along it.
bool draw_on_text_path(Ctx& ctx, const Node& node, const ComputedStyle& style,
                       const TextEngine& engine) {
  const Node* t = find_text_path_child(node);
  if (t == nullptr) return false;
  const Node* P = lookup_id(ctx, href_target(t->href()));
  if (P == nullptr) return false;
  const TextPathGeom geom = text_path_geom(*P);
  if (!(geom.length > 0)) return false;

  const ComputedStyle ts = resolve_style(style, *t);
  const Rect path_box = node_geometry(*P).bbox();
  if (!ctx.outline_mode && !path_box.empty()) ctx.text_box = &path_box;
  std::vector<TextChunk> chunks;
  int current = -1;
  double x = 0, y = 0;
  layout_text_chunks(ctx, *t, ts, chunks, current, x, y);
  ctx.text_box = nullptr;

  TextChunk line;
  line.anchor = static_cast<std::uint32_t>(std::clamp(ts.textAnchor, 0, 2));
  for (TextChunk& c : chunks)
    for (TextRun& r : c.runs) line.runs.push_back(std::move(r));
  if (line.runs.empty()) return true;

  const TextPathOpts opts = text_path_opts(*t, geom.length, ts.textAnchor);
  Effects effects = open_effects(ctx, node, path_box);
  const double o = ctx.knockout_pass ? 1.0 : node_opacity(node);
  bool layer = false;
  if (o < 1 && !ctx.outline_mode) {
    ctx.canvas->save_layer_alpha(nullptr, std::lround(o * 255) * 0.003921569);
    ++ctx.stats->layers;
    layer = true;
  }
  // The operation owns its line, path and engine: a draw list may replay it later.
  const int drawn = drawTextWithCairo(
      ctx, [e = keepTextEngine(ctx, engine), l = std::make_shared<const TextChunk>(std::move(line)),
            geom, opts](cairo_t* cr) { return e->drawOnPath(cr, *l, geom, opts); });
  if (layer) ctx.canvas->restore();
  close_effects(ctx, effects);
  if (drawn > 0) ++ctx.stats->texts_drawn;
  return true;
}

}  // namespace

bool measureTextBox(Ctx& ctx, const Node& node, const ComputedStyle& style,
                    const TextEngine& engine, Rect& box) {
  box = Rect{};
  RenderStats scratch;
  RenderStats* saved = ctx.stats;
  ctx.stats = &scratch;
  std::vector<TextChunk> chunks;
  int current = -1;
  double x = node.num("x", 0);
  double y = node.num("y", 0);
  layout_text_chunks(ctx, node, style, chunks, current, x, y);
  ctx.stats = saved;
  for (const TextChunk& c : chunks) {
    double width = 0;
    double top = 0;
    double bottom = 0;
    bool any = false;
    for (const TextRun& r : c.runs) {
      if (r.text.empty()) continue;
      const TextMeasure m = engine.measure(r.text, r.font);
      width += m.width;
      top = any ? std::min(top, m.ascent) : m.ascent;
      bottom = any ? std::max(bottom, m.descent) : m.descent;
      any = true;
    }
    if (!any) continue;
    const double x0 = c.anchor == 1 ? c.x - width / 2 : c.anchor == 2 ? c.x - width : c.x;
    box.add(x0, c.y + top);
    box.add(x0 + width, c.y + bottom);
  }
  return !box.empty();
}

void drawText(Ctx& ctx, const Node& node, const ComputedStyle& inherited, const Mat3& world) {
  drawText(ctx, node, inherited, world, text_slots(ctx));
}

void drawText(Ctx& ctx, const Node& node, const ComputedStyle& inherited, const Mat3& world,
              const TextRenderSlots& slots) {
  TextScope scope(ctx);
  RenderStats& stats = *ctx.stats;
  TextDrawCache* cache = slots.cache;
  const bool eligible = cache != nullptr && slots.sink == nullptr && node.nid != 0;

  TextDrawEntry* entry = nullptr;
  if (eligible) {
    auto it = cache->entries.find(node.nid);
    if (it != cache->entries.end()) {
      if (!textStyleEqual(it->second.keyStyle, inherited)) {
        cache->remove(node.nid);
      } else {
        entry = &it->second;
        entry->generation = cache->generation;
      }
    }
  }

  const bool nonscaling = entry != nullptr ? entry->nonScalingStroke : has_non_scaling_stroke(node);
  if (nonscaling) {
    const double u = (ctx.non_scaling_stroke_unit > 0 && std::isfinite(ctx.non_scaling_stroke_unit))
                         ? ctx.non_scaling_stroke_unit
                         : 1.0;
    ctx.text_stroke_scale =
        u / std::sqrt(std::max(std::fabs(world.a * world.d - world.b * world.c), 1e-12));
  } else {
    ctx.text_stroke_scale = 1;
  }
  const bool quality = ctx.display_quality != 0;

  // Replay of a kept layout.
  if (entry != nullptr && entry->layout.valid && (ctx.outline_mode || !entry->usesPaintServer) &&
      !ctx.recolor_active && entry->layout.outlineMode == ctx.outline_mode &&
      entry->layout.quality == quality && entry->layout.strokeScale == ctx.text_stroke_scale) {
    if (nonscaling && has_stroke(entry->drawStyle)) ++stats.nonscaling_strokes;
    const TextEngine* engine = textEngineFor(ctx, slots);
    if (engine == nullptr) {
      note_render_event(stats, "text");
      return;
    }
    ++cache->hits;
    add_unsupported(stats, entry->unsupportedKinds);
    const bool effects_named = node_names_effect(node);
    Rect box = entry->textBoxMeasured ? entry->textBox : Rect{};
    if (effects_named && !entry->textBoxMeasured) {
      measureTextBox(ctx, node, entry->drawStyle, *engine, box);
      entry->textBox = box;
      entry->textBoxMeasured = true;
    }
    Effects effects = open_effects(ctx, node, box);
    drawTextChunks(ctx, node, entry->drawStyle, entry->layout.chunks, *engine,
                   box.empty() ? nullptr : &box);
    close_effects(ctx, effects);
    return;
  }

  if (eligible) ++cache->misses;
  const ComputedStyle style = entry != nullptr ? entry->drawStyle : resolve_style(inherited, node);
  if (!style.visible) return;
  if (nonscaling && has_stroke(style)) ++stats.nonscaling_strokes;
  const TextEngine* engine = textEngineFor(ctx, slots);
  if (engine == nullptr) {
    note_render_event(stats, "text");
    return;
  }

  if (entry == nullptr && draw_on_text_path(ctx, node, style, *engine)) return;

  // Vertical text is drawn turned a quarter to the right, as browsers draw Latin text; glyphs
  // that would stand upright in vertical lines (CJK) are turned too.
  const bool advanced_mode = vertical_writing_mode(node);

  const bool W = entry != nullptr ? entry->usesPaintServer : textUsesPaintServer(node, style);

  // The box, for paint servers in bounding-box units and for the element's own effects.
  Rect box;
  bool box_known = false;
  if (W && !ctx.outline_mode) {
    if (entry != nullptr && entry->textBoxMeasured) {
      box = entry->textBox;
    } else {
      measureTextBox(ctx, node, style, *engine, box);
      if (eligible) {
        if (TextDrawEntry* e = textCacheEntry(cache, node.nid, inherited, style, W, nonscaling,
                                              advanced_mode, 0)) {
          e->textBox = box;
          e->textBoxMeasured = true;
          entry = e;
        }
      }
    }
    box_known = true;
    if (!box.empty()) ctx.text_box = &box;
  }
  if (!box_known && node_names_effect(node)) {
    measureTextBox(ctx, node, style, *engine, box);
    box_known = true;
  }

  const bool record = eligible && !ctx.recolor_active && !(W && !ctx.outline_mode);
  std::vector<TextChunk> chunks;
  int current = -1;
  double x = node.num("x", 0);
  double y = node.num("y", 0);
  RenderStats scratch;
  if (record) ctx.stats = &scratch;
  layout_text_chunks(ctx, node, style, chunks, current, x, y, slots.sink);
  ctx.stats = &stats;
  ctx.text_box = nullptr;

  const Rect* bounds = box_known && !box.empty() ? &box : nullptr;
  Effects effects = open_effects(ctx, node, box);
  bool drawn_from_entry = false;
  if (record) {
    add_unsupported(stats, scratch.unsupported_by_kind);
    if (scratch.gradients_used == 0 && scratch.patterns_used == 0) {
      if (TextDrawEntry* e = textCacheEntry(cache, node.nid, inherited, style, W, nonscaling,
                                            advanced_mode, textChunksBytes(chunks))) {
        const std::uint64_t old = e->bytes;
        e->layout.chunks = std::move(chunks);
        e->layout.outlineMode = ctx.outline_mode;
        e->layout.quality = quality;
        e->layout.strokeScale = ctx.text_stroke_scale;
        e->layout.valid = true;
        e->unsupportedKinds = scratch.unsupported_by_kind;
        e->bytes = textCacheEntryBytes(*e);
        cache->totalBytes = (old > cache->totalBytes ? 0 : cache->totalBytes - old) + e->bytes;
        drawTextChunks(ctx, node, style, e->layout.chunks, *engine, bounds);
        drawn_from_entry = true;
      }
    }
  }
  if (!drawn_from_entry) drawTextChunks(ctx, node, style, chunks, *engine, bounds);
  close_effects(ctx, effects);
}

}  // namespace svgscene
