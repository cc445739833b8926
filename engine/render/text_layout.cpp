// Text layout into chunks and the run paints of each character-data node.
#include "render/text_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// Per-character positions of one element ("x", "y", "dx", "dy" lists), from its first
// addressable character on.
struct PositionLists {
  std::vector<double> x, y, dx, dy;
  std::size_t first = 0;
};

struct LayoutState {
  Ctx& ctx;
  std::vector<TextChunk>& chunks;
  int& current;
  double& x;
  double& y;
  std::vector<const Node*>* sources;
  // Positioned mode: some element of the text gives per-character positions, so characters are
  // counted (after white-space collapsing) and placed one by one where a position applies.
  bool positioned = false;
  std::vector<PositionLists> lists;
  std::size_t characters = 0;
  bool last_space = true;
};

void start_chunk(LayoutState& st, const ComputedStyle& style) {
  TextChunk c;
  c.x = st.x;
  c.y = st.y;
  c.anchor = static_cast<std::uint32_t>(std::clamp(style.textAnchor, 0, 2));
  st.chunks.push_back(std::move(c));
  st.current = static_cast<int>(st.chunks.size()) - 1;
}

// A list of lengths: numbers with optional units (em against the font size, % against the
// viewport's side).
std::vector<double> length_list(const Node& element, std::string_view name, double font_size,
                                double percent_base) {
  std::vector<double> out;
  const Attr* a = element.find(name);
  if (a == nullptr || !a->has_value) return out;
  const std::string& v = a->value;
  std::size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() &&
           (v[i] == ' ' || v[i] == ',' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r'))
      ++i;
    std::size_t j = i;
    while (j < v.size() &&
           !(v[j] == ' ' || v[j] == ',' || v[j] == '\t' || v[j] == '\n' || v[j] == '\r'))
      ++j;
    if (j == i) break;
    const std::string_view item = std::string_view(v).substr(i, j - i);
    double n = 0;
    if (read_style_number(item, n) == 0) break;
    out.push_back(item.back() == '%' ? n * percent_base / 100 : parse_length(item, font_size, n));
    i = j;
  }
  return out;
}

// True when some element of the text places characters one by one.
bool has_character_positions(const Node& text) {
  std::vector<const Node*> stack{&text};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (attr_has_number_list(*n, "x") || attr_has_number_list(*n, "y") ||
        n->find("dx") != nullptr || n->find("dy") != nullptr)
      return true;
    for (const Node& c : n->children)
      if (c.is_element() && is_tspan(c)) stack.push_back(&c);
  }
  return false;
}

// The pen position after the current chunk's runs: its start plus what they advance.
double chunk_pen_x(const LayoutState& st) {
  if (st.current < 0) return st.x;
  const TextChunk& c = st.chunks[static_cast<std::size_t>(st.current)];
  const TextEngine& engine = shared_text_engine();
  double pen = c.x;
  for (const TextRun& r : c.runs) {
    pen += engine.measure(r.text, r.font).width;
    std::size_t n = 0;
    for (std::size_t i = 0; i < r.text.size();) {
      next_utf8(r.text.data(), r.text.size(), i);
      ++n;
    }
    if (std::isfinite(r.letterSpacing)) pen += r.letterSpacing * static_cast<double>(n);
  }
  return pen;
}

// Lays out one character-data node in positioned mode: white space collapsed across the whole
// text, then each character with a position of its own starts a chunk there.
void lay_out_positioned(LayoutState& st, const Node& source, const Node& data,
                        const ComputedStyle& style) {
  const TextRun base = make_run(st.ctx, style, data);
  const std::string text = collapse_run_text(base.text, base.preserveSpace, st.last_space);
  std::size_t i = 0;
  TextRun* run = nullptr;
  while (i < text.size()) {
    const std::size_t at = i;
    next_utf8(text.data(), text.size(), i);
    const std::size_t index = st.characters++;
    std::optional<double> x, y, dx, dy;
    auto pick = [&](std::vector<double> PositionLists::*list, std::optional<double>& out) {
      for (auto it = st.lists.rbegin(); it != st.lists.rend(); ++it) {
        const std::vector<double>& v = (*it).*list;
        if (!v.empty() && index >= it->first && index - it->first < v.size()) {
          out = v[index - it->first];
          return;
        }
      }
    };
    pick(&PositionLists::x, x);
    pick(&PositionLists::y, y);
    pick(&PositionLists::dx, dx);
    pick(&PositionLists::dy, dy);
    const bool moved = x || y || (dx && *dx != 0) || (dy && *dy != 0);
    if (moved || st.current < 0) {
      const double px = x ? *x : chunk_pen_x(st);
      const double py = y ? *y : (st.current >= 0 ? st.chunks[std::size_t(st.current)].y : st.y);
      st.x = px + dx.value_or(0);
      st.y = py + dy.value_or(0);
      start_chunk(st, style);
      run = nullptr;
    }
    if (run == nullptr) {
      TextChunk& chunk = st.chunks[static_cast<std::size_t>(st.current)];
      chunk.runs.push_back(base);
      run = &chunk.runs.back();
      run->text.clear();
      run->preserveSpace = true;  // collapsed already
      if (st.sources != nullptr) st.sources->push_back(&source);
    }
    run->text.append(text, at, i - at);
  }
}

// One piece of character data (`data`, from the node `source`) added to the layout.
void lay_out_data(LayoutState& st, const Node& source, const Node& data,
                  const ComputedStyle& style) {
  if (st.positioned) {
    lay_out_positioned(st, source, data, style);
    return;
  }
  if (st.current < 0 || st.current >= static_cast<int>(st.chunks.size())) start_chunk(st, style);
  st.chunks[static_cast<std::size_t>(st.current)].runs.push_back(make_run(st.ctx, style, data));
  if (st.sources != nullptr) st.sources->push_back(&source);
}

void lay_out(LayoutState& st, const Node& element, const ComputedStyle& style, int depth) {
  RenderStats& stats = *st.ctx.stats;
  for (const char* name : {"rotate", "textLength"}) {
    if (element.find(name) != nullptr) {
      note_render_event(stats, "text-advanced");
      break;
    }
  }
  if (st.positioned) {
    PositionLists lists;
    lists.first = st.characters;
    const double vw = st.ctx.viewport_width, vh = st.ctx.viewport_height;
    lists.x = length_list(element, "x", style.fontSize, vw);
    lists.y = length_list(element, "y", style.fontSize, vh);
    lists.dx = length_list(element, "dx", style.fontSize, vw);
    lists.dy = length_list(element, "dy", style.fontSize, vh);
    st.lists.push_back(std::move(lists));
  } else {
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
  }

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
      if (name == "tref") {
        // The referenced element's character data, in the tref's own style.
        if (const Node* target = lookup_id(st.ctx, href_target(child.href()))) {
          Node data;
          data.type = NodeType::Text;
          std::vector<const Node*> stack{target};
          while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            if (n->type == NodeType::Text) data.text += n->text;
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
              stack.push_back(&*it);
          }
          lay_out_data(st, child, data, resolve_style(style, child));
        }
        continue;
      }
      if (name == "textpath" || name == "altglyph") note_render_event(stats, "text-advanced");
      continue;
    }
    if (child.type != NodeType::Text && child.type != NodeType::CData) continue;
    lay_out_data(st, child, child, style);
  }
  if (st.positioned) st.lists.pop_back();
}

}  // namespace

void layout_text_chunks(Ctx& ctx, const Node& element, const ComputedStyle& style,
                        std::vector<TextChunk>& chunks, int& current, double& x, double& y,
                        std::vector<const Node*>* run_sources) {
  RenderStats scratch;
  const bool own_stats = ctx.stats == nullptr;
  if (own_stats) ctx.stats = &scratch;
  LayoutState st{ctx, chunks, current, x, y, run_sources, false, {}, 0, true};
  st.positioned = has_character_positions(element);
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
