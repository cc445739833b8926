// The canvas view's text box measure over a process-wide text engine.
#include "render/text_box_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "render/draw_text.h"
#include "render/render_context.h"
#include "render/text_layout.h"
#include "render/text_outline_pieces.h"
#include "scene/boxes.h"
#include "text/text_engine.h"
#include "text/text_path.h"

namespace svgscene {

namespace {

// The engine of every measure, made on first use under the lock and kept until exit.
struct MeasureEngine {
  std::mutex mutex;
  std::unique_ptr<TextEngine> engine;

  static MeasureEngine& instance() {
    static MeasureEngine holder;  // thread-safe one-time initialisation
    return holder;
  }
};

bool measure(const TextEngine& engine, const Node& root, const Node& node, Rect& box) {
  ComputedStyle style;
  // A text element outside the drawing root (a detached copy, say) is measured with its own
  // style alone.
  if (!resolve_style_from_root(root, node, style)) style = resolve_style(ComputedStyle{}, node);

  RenderStats stats;
  IdMap ids;
  build_id_index(root, ids);
  Ctx ctx;
  ctx.stats = &stats;
  ctx.id_map = &ids;
  ctx.root = &root;
  // Only fonts and characters matter here: outline mode asks no paint server for a shader, so
  // nothing drawn during the measure can come back here for another text box (and the lock).
  ctx.outline_mode = true;

  if (const Node* t = find_text_path_child(node)) {
    const Node* P = lookup_id(ctx, href_target(t->href()));
    const TextPathGeom geom = P != nullptr ? text_path_geom(*P) : TextPathGeom{};
    if (geom.length > 0) {
      const ComputedStyle ts = resolve_style(style, *t);
      std::vector<TextChunk> chunks;
      int current = -1;
      double x = 0, y = 0;
      layout_text_chunks(ctx, *t, ts, chunks, current, x, y);
      TextChunk line;
      line.anchor = static_cast<std::uint32_t>(std::clamp(ts.textAnchor, 0, 2));
      for (TextChunk& c : chunks)
        for (TextRun& r : c.runs) line.runs.push_back(std::move(r));
      box = Rect{};
      for (const GlyphOutline& g :
           outlineOnPath(engine, line, geom, text_path_opts(*t, geom.length, ts.textAnchor)))
        box.unite(g.path.bbox());
      return !box.empty();
    }
  }
  return measureTextBox(ctx, node, style, engine, box);
}

}  // namespace

bool canvas_text_box_measure(const Node& root, const Node& node, Rect& out) {
  try {
    MeasureEngine& m = MeasureEngine::instance();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.engine) m.engine = std::make_unique<TextEngine>();
    if (!m.engine->usable()) return false;
    Rect box;
    if (!measure(*m.engine, root, node, box)) return false;
    if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) ||
        !std::isfinite(box.y1))
      return false;
    out = Rect{std::min(box.x0, box.x1), std::min(box.y0, box.y1), std::max(box.x0, box.x1),
               std::max(box.y0, box.y1)};
    return true;
  } catch (...) {
    return false;
  }
}

double canvas_text_advance(const std::string& text, const TextFont& font) {
  try {
    MeasureEngine& m = MeasureEngine::instance();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.engine) m.engine = std::make_unique<TextEngine>();
    if (!m.engine->usable()) return 0;
    const double width = m.engine->measure(text, font).width;
    return std::isfinite(width) ? width : 0.0;
  } catch (...) {
    return 0;
  }
}

void install_canvas_text_box_measure() { set_text_box_measure(&canvas_text_box_measure); }

}  // namespace svgscene
