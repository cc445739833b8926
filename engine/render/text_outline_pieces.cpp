// Text outline pieces: layout with a private render context, then the engine's outlines.
#include "render/text_outline_pieces.h"

#include <algorithm>

#include "render/render_context.h"
#include "render/scene_renderer.h"
#include "render/text_layout.h"
#include "text/text_engine.h"
#include "text/text_path.h"

namespace svgscene {

namespace {

// The elements between `from` (excluded) and `target` (excluded), searched depth first in
// document order with an explicit stack.
bool element_chain(const Node& from, const Node& target, std::vector<const Node*>& chain) {
  struct Frame {
    const Node* node;
    std::size_t next;
  };
  std::vector<Frame> stack{{&from, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& child = f.node->children[f.next++];
    if (!child.is_element()) continue;
    if (&child == &target) {
      chain.clear();
      for (std::size_t i = 1; i < stack.size(); ++i) chain.push_back(stack[i].node);
      return true;
    }
    stack.push_back({&child, 0});
  }
  return false;
}

const Node* entry_at(const std::vector<const Node*>& list, std::size_t i) {
  return i < list.size() ? list[i] : nullptr;
}

}  // namespace

bool resolve_style_from_root(const Node& root, const Node& target, ComputedStyle& out) {
  if (!target.is_element()) return false;
  const Node* svg = SceneRenderer::findSvgRoot(root);
  if (svg == nullptr) return false;
  std::vector<const Node*> chain;
  if (!element_chain(*svg, target, chain)) return false;
  ComputedStyle s = resolve_style(ComputedStyle{}, *svg);
  for (const Node* n : chain) s = resolve_style(s, *n);
  out = resolve_style(s, target);
  return true;
}

std::vector<TextOutlinePiece> text_outline_pieces(const Node& root, const Node& text) {
  std::vector<TextOutlinePiece> pieces;
  if (!text.is_element()) return pieces;
  const TextEngine& engine = shared_text_engine();
  if (!engine.usable()) return pieces;
  ComputedStyle style;
  if (!resolve_style_from_root(root, text, style)) return pieces;
  if (!style.visible) return pieces;

  RenderStats stats;
  IdMap ids;
  build_id_index(root, ids);
  Ctx ctx;
  ctx.stats = &stats;
  ctx.id_map = &ids;
  ctx.root = &root;
  // Outlines ignore paints: outline mode lays the text out identically without building any
  // gradient or pattern shader (this context has no canvas for them to draw on).
  ctx.outline_mode = true;
  ctx.display_quality = 1;
  ctx.text_stroke_scale = 1;
  ctx.text_box = nullptr;

  std::vector<const Node*> sources;
  if (const Node* t = find_text_path_child(text)) {
    const std::string href = t->href();
    const std::string_view id = href_target(href);
    if (id.empty()) return pieces;
    const Node* P = lookup_id(ctx, id);
    if (P == nullptr) return pieces;
    const TextPathGeom geom = text_path_geom(*P);
    if (!(geom.length > 0)) return pieces;
    const ComputedStyle ts = resolve_style(style, *t);
    std::vector<TextChunk> chunks;
    int current = -1;
    double x = 0, y = 0;
    layout_text_chunks(ctx, *t, ts, chunks, current, x, y, &sources);
    TextChunk line;
    line.anchor = static_cast<std::uint32_t>(std::clamp(ts.textAnchor, 0, 2));
    for (TextChunk& c : chunks)
      for (TextRun& r : c.runs) line.runs.push_back(std::move(r));
    const TextPathOpts opts = text_path_opts(*t, geom.length, ts.textAnchor);
    for (const GlyphOutline& g : outlineOnPath(engine, line, geom, opts)) {
      std::string d = g.path.toDString();
      if (d.empty()) continue;
      pieces.push_back({g.run >= 0 ? entry_at(sources, static_cast<std::size_t>(g.run)) : nullptr,
                        std::move(d), std::string(), std::string()});
    }
    return pieces;
  }

  std::vector<TextChunk> chunks;
  int current = -1;
  double x = text.num("x", 0);
  double y = text.num("y", 0);
  layout_text_chunks(ctx, text, style, chunks, current, x, y, &sources);
  // The flat source list, one slice per chunk.
  std::vector<std::vector<const Node*>> per_chunk(chunks.size());
  std::size_t next = 0;
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    for (std::size_t r = 0; r < chunks[c].runs.size(); ++r)
      per_chunk[c].push_back(entry_at(sources, next++));
  }
  for (GlyphOutline& g : engine.outline(chunks)) {
    std::string d = g.path.toDString();
    if (d.empty()) continue;
    const Node* source = nullptr;
    if (g.chunk >= 0 && static_cast<std::size_t>(g.chunk) < per_chunk.size() && g.run >= 0)
      source =
          entry_at(per_chunk[static_cast<std::size_t>(g.chunk)], static_cast<std::size_t>(g.run));
    pieces.push_back({source, std::move(d), std::move(g.fill), std::move(g.opacity)});
  }
  return pieces;
}

}  // namespace svgscene
