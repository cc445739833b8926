// Text layout into chunks and the run paints of each character-data node.
#include "render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "render/compositing.h"
#include "render/gradient_shader.h"
#include "render/pattern_shader.h"
#include "render/style_values.h"
#include "text/shaping.h"

namespace svgscene {

namespace {

// tspan nesting deeper than this is laid out no further (no unbounded recursion).
constexpr int kMaxTextDepth = 64;

bool is_tspan(const Node& n) {
  return n.kind == ElementKind::tspan || lowercase_copy(std::string(localName(n.tag))) == "tspan";
}

// The text as valid UTF-8: every sequence that does not decode to a Unicode scalar value
// becomes U+FFFD.
std::string valid_utf8(std::string text) {
  bool clean = true;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const std::uint32_t cp = next_utf8(text.data(), text.size(), pos);
    if (cp == 0xFFFD) {
      // A real U+FFFD is three bytes EF BF BD; anything else decoding to it was malformed.
      if (!(pos - at == 3 && static_cast<unsigned char>(text[at]) == 0xEF &&
            static_cast<unsigned char>(text[at + 1]) == 0xBF &&
            static_cast<unsigned char>(text[at + 2]) == 0xBD)) {
        clean = false;
        break;
      }
    }
  }
  if (clean) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t pos = 0; pos < text.size();)
    append_utf8(out, next_utf8(text.data(), text.size(), pos));
  return out;
}

// The characters of a text or CDATA node (CDATA content is taken literally).
std::string character_data(const Node& n) {
  if (n.type == NodeType::CData) {
    std::string_view t = n.text;
    constexpr std::string_view open = "<![CDATA[";
    constexpr std::string_view close = "]]>";
    if (t.substr(0, open.size()) == open) t.remove_prefix(open.size());
    if (t.size() >= close.size() && t.substr(t.size() - close.size()) == close)
      t.remove_suffix(close.size());
    return valid_utf8(std::string(t));
  }
  return valid_utf8(decode_xml_entities(n.text));
}

std::uint32_t with_alpha_scaled(std::uint32_t argb, double opacity) {
  const double f = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
  const double a = ((argb >> 24) & 0xFF) * f;
  return (argb & 0x00FFFFFFu) | (static_cast<std::uint32_t>(std::lround(a)) << 24);
}

// Recolours a flat text paint through the preview function, as flat shape paints are.
void recolor_text_paint(const Ctx& ctx, TextPaint& paint) {
  Paint p;
  p.color = paint.color;
  recolor_flat_paint(ctx, p);
  paint.color = p.color;
}

TextRun make_run(Ctx& ctx, const ComputedStyle& s, const Node& data) {
  TextRun run;
  run.text = character_data(data);
  TextFont& f = run.font;
  f.familyList = s.fontFamily;
  f.size = s.fontSize;
  f.cssWeight = s.fontWeight;
  f.slant = s.fontSlant;
  f.letterSpacing = 0;
  f.wordSpacing = 0;
  f.kern = s.kerning;
  f.features = s.fontFeatures;
  f.width = s.fontWidth;
  f.stretchPct = s.fontStretchPct;
  f.axes = s.fontAxes;
  f.hScale = s.hScale;
  f.vScale = s.vScale;

  const bool aa = ctx.display_quality != 0;
  if (ctx.outline_mode) {
    run.hasFill = true;
    run.fill.antiAlias = true;
    run.fill.color = 0xFF000000u;
  } else {
    if (!s.fillNone) {
      run.hasFill = true;
      TextPaint& p = run.fill;
      p.antiAlias = aa;
      std::shared_ptr<cairo_pattern_t> shader;
      if (!s.fillServer.empty()) {
        const Node* el = lookup_id(ctx, s.fillServer);
        if (el != nullptr && el->kind == ElementKind::pattern) {
          const Rect box = ctx.text_box != nullptr ? *ctx.text_box : Rect{};
          shader = make_pattern_shader(ctx, *el, box);
          if (shader) ++ctx.stats->patterns_used;
        } else {
          shader = make_text_gradient_shader(ctx, s.fillServer);
          if (shader) ++ctx.stats->gradients_used;
        }
      }
      if (shader) {
        p.shader = std::move(shader);
        p.alpha = s.fillOpacity;
      } else {
        p.color = with_alpha_scaled(s.fillColor, s.fillOpacity);
        recolor_text_paint(ctx, p);
      }
    }
    if (!s.strokeNone && s.strokeWidth > 0) {
      run.hasStroke = true;
      TextPaint& p = run.stroke;
      const double k = ctx.text_stroke_scale;
      p.antiAlias = aa;
      p.strokeWidth = s.strokeWidth * k;
      p.cap = s.lineCap == 1   ? CAIRO_LINE_CAP_ROUND
              : s.lineCap == 2 ? CAIRO_LINE_CAP_SQUARE
                               : CAIRO_LINE_CAP_BUTT;
      p.join = s.lineJoin == 1   ? CAIRO_LINE_JOIN_ROUND
               : s.lineJoin == 2 ? CAIRO_LINE_JOIN_BEVEL
                                 : CAIRO_LINE_JOIN_MITER;
      p.miterLimit = s.miterLimit;
      if (!s.dashArray.empty()) {
        p.dashes.reserve(s.dashArray.size());
        for (float d : s.dashArray) p.dashes.push_back(d * k);
        p.dashOffset = s.dashOffset * k;
      }
      std::shared_ptr<cairo_pattern_t> shader;
      if (!s.strokeServer.empty()) {
        shader = make_text_gradient_shader(ctx, s.strokeServer);
        if (shader) ++ctx.stats->gradients_used;
      }
      if (shader) {
        p.shader = std::move(shader);
        p.alpha = s.strokeOpacity;
      } else {
        p.color = with_alpha_scaled(s.strokeColor, s.strokeOpacity);
        recolor_text_paint(ctx, p);
      }
    }
  }
  run.preserveSpace = s.preserveSpace;
  run.decoration = static_cast<std::uint32_t>(std::max(s.decoration, 0));
  run.textTransform = static_cast<std::uint32_t>(std::max(s.textTransform, 0));
  run.smallCaps = s.smallCaps;
  run.baselineShiftKind = static_cast<std::uint32_t>(std::max(s.baselineShiftKind, 0));
  run.baselineShift = s.baselineShift;
  run.letterSpacing = s.letterSpacing;
  run.wordSpacing = s.wordSpacing;
  return run;
}

struct LayoutState {
  Ctx& ctx;
  std::vector<TextChunk>& chunks;
  int& current;
  double& x;
  double& y;
  std::vector<const Node*>* sources;
};

void start_chunk(LayoutState& st, const ComputedStyle& style) {
  TextChunk c;
  c.x = st.x;
  c.y = st.y;
  c.anchor = static_cast<std::uint32_t>(std::clamp(style.textAnchor, 0, 2));
  st.chunks.push_back(std::move(c));
  st.current = static_cast<int>(st.chunks.size()) - 1;
}

void lay_out(LayoutState& st, const Node& element, const ComputedStyle& style, int depth) {
  RenderStats& stats = *st.ctx.stats;
  if (attr_has_number_list(element, "x") || attr_has_number_list(element, "y"))
    note_render_event(stats, "text-advanced");
  for (const char* name : {"dx", "dy", "rotate", "textLength"}) {
    if (element.find(name) != nullptr) {
      note_render_event(stats, "text-advanced");
      break;
    }
  }
  bool given = false;
  if (const Attr* a = element.find("x"); a != nullptr && a->has_value) {
    st.x = element.num("x", st.x);
    given = true;
  }
  if (const Attr* a = element.find("y"); a != nullptr && a->has_value) {
    st.y = element.num("y", st.y);
    given = true;
  }
  if (given || st.current < 0) start_chunk(st, style);

  for (const Node& child : element.children) {
    if (child.is_element()) {
      if (is_tspan(child)) {
        if (depth + 1 >= kMaxTextDepth) {
          note_render_event(stats, "text-advanced");
          continue;
        }
        lay_out(st, child, resolve_style(style, child), depth + 1);
        continue;
      }
      const std::string name = lowercase_copy(std::string(localName(child.tag)));
      if (name == "textpath" || name == "tref" || name == "altglyph")
        note_render_event(stats, "text-advanced");
      continue;
    }
    if (child.type != NodeType::Text && child.type != NodeType::CData) continue;
    if (st.current < 0 || st.current >= static_cast<int>(st.chunks.size())) start_chunk(st, style);
    st.chunks[static_cast<std::size_t>(st.current)].runs.push_back(make_run(st.ctx, style, child));
    if (st.sources != nullptr) st.sources->push_back(&child);
  }
}

}  // namespace

void layout_text_chunks(Ctx& ctx, const Node& element, const ComputedStyle& style,
                        std::vector<TextChunk>& chunks, int& current, double& x, double& y,
                        std::vector<const Node*>* run_sources) {
  RenderStats scratch;
  const bool own_stats = ctx.stats == nullptr;
  if (own_stats) ctx.stats = &scratch;
  LayoutState st{ctx, chunks, current, x, y, run_sources};
  lay_out(st, element, style, 0);
  if (own_stats) ctx.stats = nullptr;
}

void build_id_index(const Node& root, IdMap& index) {
  std::vector<const Node*> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    if (const Attr* id = n->find("id"); id != nullptr && id->has_value && !id->value.empty())
      index.emplace(id->value, n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

const Node* lookup_id(const Ctx& ctx, std::string_view id) {
  if (id.empty() || ctx.id_map == nullptr) return nullptr;
  auto it = ctx.id_map->find(std::string(id));
  return it == ctx.id_map->end() ? nullptr : it->second;
}

std::string_view href_target(std::string_view href) {
  if (!href.empty() && href.front() == '#') href.remove_prefix(1);
  return href;
}

const Node* find_text_path_child(const Node& element) {
  for (const Node& c : element.children) {
    if (c.is_element() && lowercase_copy(std::string(localName(c.tag))) == "textpath") return &c;
  }
  return nullptr;
}

}  // namespace svgscene
