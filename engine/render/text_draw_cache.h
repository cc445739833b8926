// The renderer's cache of laid-out text, by node id: most frames draw the same text unchanged, and
// laying text out (styles, shaping, chunk positions) is the costly step. An entry is valid only
// for the inherited style it was made under. Admission keeps the cache within a byte budget,
// evicting only entries that the current render has not used. Also the helpers text drawing
// shares: the context's text engine, drawing chunks with the node's opacity, and the paint-server
// test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/computed_style.h"
#include "render/render_context.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "text/text_engine.h"

namespace svgscene {

// A layout kept for replay, with the settings it was made under.
struct TextLayoutRecord {
  std::vector<TextChunk> chunks;
  bool outlineMode = false;
  bool quality = false;  // display quality not 0
  double strokeScale = 1;
  bool valid = false;
};

struct TextDrawEntry {
  ComputedStyle keyStyle;   // the inherited style the entry is valid for
  ComputedStyle drawStyle;  // the text element's own resolved style
  bool usesPaintServer = false;
  bool nonScalingStroke = false;
  bool prepared = false;
  std::map<std::string, int> unsupportedKinds;  // replayed into the statistics on reuse
  Rect textBox;
  bool textBoxMeasured = false;
  TextLayoutRecord layout;
  std::uint64_t bytes = 0;
  std::uint64_t generation = 0;
};

struct TextDrawCache {
  static constexpr std::uint64_t kMaxBytes = 50'331'648;        // 48 MiB after an admission
  static constexpr std::size_t kMaxEntries = 131'072;           // entries stay below this
  static constexpr std::uint64_t kMaxRequestBytes = 2'097'152;  // one caller's request
  static constexpr std::uint64_t kNewEntryAllowance = 1'968;

  std::unordered_map<std::uint64_t, TextDrawEntry> entries;
  std::uint64_t totalBytes = 0;
  std::uint64_t generation = 0;  // raised by the renderer at every render using the cache
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  // The scene the entries were made for and the revision of it they are up to date with.
  const Scene* scene = nullptr;
  std::uint64_t syncedRevision = 0;

  // Drops the entry of a node (its bytes leave the total).
  void remove(std::uint64_t id);
  void clear();
};

// Opens a render's use of the cache: emptied when it was filled for another scene or when the
// scene's change log no longer reaches back to its revision, otherwise the entries of changed
// nodes and of the texts around them dropped; then the generation goes up by one.
void textCacheBeginRender(TextDrawCache& cache, const Scene& scene);
// Drops the entry of a changed node and, with a scene, those of the texts around it (content
// inside a text changes the text's layout).
void textCacheInvalidate(TextDrawCache& cache, std::uint64_t id, const Scene* scene);

// The text state a renderer hands its renders: the drawing cache (may be absent), the slot of
// the engine it makes on the first text it draws, and the sink that collects the character-data
// node of every run laid out (set only while text outlines are collected).
struct TextRenderSlots {
  TextDrawCache* cache = nullptr;
  std::shared_ptr<TextEngine>* engine = nullptr;
  std::vector<const Node*>* sink = nullptr;
};

// The text fields of the render context.
TextRenderSlots text_slots(const Ctx& ctx);

// The entry of `id` under `keyStyle`, made (and prepared with the other arguments) when needed;
// null when there is no cache, the request exceeds 2 MiB, or the budget refuses it. `extraBytes`
// is the size of what the caller is about to store in the entry.
TextDrawEntry* textCacheEntry(TextDrawCache* cache, std::uint64_t id, const ComputedStyle& keyStyle,
                              const ComputedStyle& drawStyle, bool usesPaintServer,
                              bool nonScalingStroke, bool textAdvanced, std::uint64_t extraBytes);
// Whether `bytes` more fit, after evicting every entry unused in the current generation if not.
bool textCacheAdmit(TextDrawCache& cache, std::uint64_t bytes);
// Estimated bytes the entry owns.
std::uint64_t textCacheEntryBytes(const TextDrawEntry& entry);
// Estimated bytes of laid-out chunks (their strings and arrays).
std::uint64_t textChunksBytes(const std::vector<TextChunk>& chunks);
// Every field equal: numbers exactly (NaN never), strings by content, lists element by element.
bool textStyleEqual(const ComputedStyle& a, const ComputedStyle& b);
// The fill or stroke of the text, or of any tspan below it, names a paint server.
bool textUsesPaintServer(const Node& node, const ComputedStyle& style);

// The engine for this render: the renderer's own (made on first use, its anti-aliasing set from
// the display quality); without a slot, the process-wide engine. Null when it cannot shape.
const TextEngine* textEngineFor(Ctx& ctx, const TextRenderSlots& slots);

// Shared ownership of an engine for drawings kept beyond this call (a draw list replays them
// later): the context's own engine is shared; any other (the process-wide one, or one its caller
// keeps alive for as long as the drawing is replayed) is referenced.
std::shared_ptr<const TextEngine> keepTextEngine(const Ctx& ctx, const TextEngine& engine);

// Hands a text drawing to the context's canvas as a text operation at the current transform: a
// cairo canvas paints it at once; a recording canvas keeps it, bounded by its device ink box, and
// its draw list calls it again on the real target (exact raster glyphs, real text on PDF). `draw`
// must own what it reads. Returns the number of runs painted (0 or less: nothing). `detail`
// describes the text for a canvas that wants it (the text lane's tracking canvas).
int drawTextWithCairo(Ctx& ctx, TextDrawFn draw, std::shared_ptr<const TextDetail> detail = {});

// Draws the chunks with the node's opacity (a layer, bounded by `bounds` when given); counts one
// `texts_drawn` when the engine painted anything. Returns the engine's count.
// writing-mode tb, tb-rl, vertical-rl or vertical-lr (attribute or style declaration).
bool vertical_writing_mode(const Node& text);

int drawTextChunks(Ctx& ctx, const Node& node, const ComputedStyle& style,
                   const std::vector<TextChunk>& chunks, const TextEngine& engine,
                   const Rect* bounds = nullptr);

}  // namespace svgscene
