// The editor's side of area layout: styled measuring hooks for the reflow, the thread of frames
// that starts at the edited text, its layout placed in the editor's text, overflow, and the
// caret, selection and hit testing built on that layout. Nothing is cached: every call reads
// the document and lays the thread out again.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "text/editing/code_points.h"
#include "text/editing/text_editor.h"

namespace svgscene {

namespace {

bool any_styled(const std::vector<CharStyle>& styles) {
  return std::any_of(styles.begin(), styles.end(), [](const CharStyle& s) {
    return std::any_of(s.begin(), s.end(), [](const auto& kv) { return !kv.second.empty(); });
  });
}

// Fonts that measure alike share one run (sizes compared as six-decimal texts).
bool same_run_font(const AreaFont& a, const AreaFont& b) {
  return a.family == b.family && std::to_string(a.size) == std::to_string(b.size) &&
         a.weight == b.weight && a.style == b.style && a.letter_spacing == b.letter_spacing &&
         a.variation_settings == b.variation_settings && a.stretch == b.stretch;
}

// The line's font; a justified line measures with the word spacing it is drawn with.
AreaFont line_font(const AreaFont& base, const AreaTspan& line) {
  AreaFont font = base;
  if (line.word_spacing > 0) {
    const double rounded = std::round(line.word_spacing * 100.0) / 100.0;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 2);
    font.word_spacing = std::string(buf, res.ptr) + "px";
  }
  return font;
}

std::size_t line_end(const AreaTspan& line) { return line.start + line.text.size(); }

// The line of byte `b`: the last whose start is at or before it, else the first.
std::size_t line_of_byte(const AreaChainLayout& layout, std::size_t b) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < layout.tspans.size(); ++i) {
    if (layout.tspans[i].line.start <= b) k = i;
  }
  return k;
}

}  // namespace

// --- Styled measuring -------------------------------------------------------------------------

AreaStyleHooks TextEditor::areaStyleHooks() const {
  AreaStyleHooks hooks;
  if (!measure || !any_styled(char_styles)) return hooks;
  // The text is styled (checked above) for the whole layout these hooks serve.
  hooks.advance = [this](std::size_t from, std::size_t to, const AreaFont& font) {
    return spanAdv(from, to, font, true);
  };
  hooks.max_size = [this](std::size_t from, std::size_t to, const AreaFont& font) {
    return spanSize(from, to, font, true);
  };
  return hooks;
}

double TextEditor::areaSpanAdv(std::size_t from, std::size_t to, const AreaFont& font) const {
  return spanAdv(from, to, font, any_styled(char_styles));
}

double TextEditor::areaSpanSize(std::size_t from, std::size_t to, const AreaFont& font) const {
  return spanSize(from, to, font, any_styled(char_styles));
}

double TextEditor::spanAdv(std::size_t from, std::size_t to, const AreaFont& font,
                           bool styled) const {
  if (!measure) return 0;
  const std::size_t end = std::min(to, text.size());
  if (from >= end) return 0;
  if (!styled) return measure(text.substr(from, end - from), font);
  const CharStyle kNone;
  double total = 0;
  std::string run;
  AreaFont run_font;
  const CharStyle* run_style = nullptr;
  for (std::size_t p = from; p < end;) {
    const std::size_t len = code_point_length(text, p);
    const std::size_t g = graphemeOfByte(p);
    const CharStyle& style = g < char_styles.size() ? char_styles[g] : kNone;
    // Neighbours with equal maps resolve alike: only a new map is resolved and compared.
    if (!run_style || (run_style != &style && *run_style != style)) {
      const AreaFont resolved = run_area_font(font, style);
      if (run_style && !same_run_font(resolved, run_font)) {
        total += measure(run, run_font);
        run.clear();
      }
      run_font = resolved;
    }
    run_style = &style;
    const std::size_t stop = std::min(p + len, end);
    run.append(text, p, stop - p);
    p = stop;
  }
  if (run_style) total += measure(run, run_font);
  return total;
}

double TextEditor::spanSize(std::size_t from, std::size_t to, const AreaFont& font,
                            bool styled) const {
  double result = font.size;
  if (!styled) return result;
  const CharStyle kNone;
  const CharStyle* last = nullptr;
  const std::size_t end = std::min(to, text.size());
  for (std::size_t p = from; p < end; p += code_point_length(text, p)) {
    const std::size_t g = graphemeOfByte(p);
    const CharStyle& style = g < char_styles.size() ? char_styles[g] : kNone;
    if (last && (last == &style || *last == style)) continue;
    last = &style;
    result = std::max(result, run_area_font(font, style).size);
  }
  return result;
}

double TextEditor::chainSpanAdv(std::size_t frame, std::size_t from, std::size_t to,
                                const AreaFont& font) const {
  if (frame == 0) return areaSpanAdv(from, to, font);
  if (!measure) return 0;
  const std::size_t end = std::min(to, text.size());
  if (from >= end) return 0;
  return measure(text.substr(from, end - from), font);
}

double TextEditor::chainSpanSize(std::size_t frame, std::size_t from, std::size_t to,
                                 const AreaFont& font) const {
  return frame == 0 ? areaSpanSize(from, to, font) : font.size;
}

// --- The thread and its layout ----------------------------------------------------------------

std::vector<std::uint64_t> TextEditor::walk_chain(AreaChainLayout* layout) const {
  std::vector<std::uint64_t> frames;
  std::uint64_t id = nid;
  while (id != 0 && std::find(frames.begin(), frames.end(), id) == frames.end()) {
    const Node* node = scene.find(id);
    if (!node || !node->find("data-fnwa-area")) break;
    frames.push_back(id);
    if (layout) {
      layout->frame_rects.push_back(readAreaFrame(id));
      layout->frame_attrs.push_back(readAreaAttrs(id));
    }
    const Attr* next = node->find("data-fnwa-thread-next");
    if (!next) break;
    id = findByAttrId(next->value);
  }
  return frames;
}

std::vector<std::uint64_t> TextEditor::area_chain() const {
  if (!is_area) return {};
  return walk_chain(nullptr);
}

AreaChainLayout TextEditor::chainLayout() const {
  AreaChainLayout layout;
  if (!is_area || !measure) return layout;
  layout.frames = walk_chain(&layout);
  if (layout.frames.empty()) return layout;
  const AreaStyleHooks hooks = areaStyleHooks();
  const bool hooked = hooks.advance && hooks.max_size;
  const AreaChainReflow chain = reflow_thread_chain(text, layout.frame_rects, layout.frame_attrs,
                                                    measure, hooked ? &hooks : nullptr);
  layout.overflow = chain.overflow;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < chain.frames.size(); ++i) {
    const AreaChainFrame& f = chain.frames[i];
    if (i == 0 || !f.text.empty()) {
      for (const AreaTspan& line : f.reflow.tspans) {
        AreaChainTspan placed{i, line};
        placed.line.start += offset;
        placed.line.end += offset;
        layout.tspans.push_back(std::move(placed));
      }
    }
    offset += std::min(f.text.size(), f.reflow.overflow_at);
  }
  return layout;
}

bool TextEditor::area_overflow() const {
  if (!is_area || !measure || !scene.find(nid)) return false;
  const AreaStyleHooks hooks = areaStyleHooks();
  const bool hooked = hooks.advance && hooks.max_size;
  return reflow_area_text(text, readAreaFrame(nid), readAreaAttrs(nid), measure,
                          hooked ? &hooks : nullptr)
      .overflow;
}

bool TextEditor::area_chain_overflow(std::uint64_t* last_frame) const {
  const AreaChainLayout layout = chainLayout();
  if (layout.frames.empty()) return false;
  if (last_frame) *last_frame = layout.frames.back();
  if (layout.overflow) return true;
  return layout.frames.size() == 1 && area_overflow();
}

// --- Caret, selection and hit testing ---------------------------------------------------------

namespace {

// The geometry of one laid-out line as the caret operations measure it.
struct LineGeometry {
  std::size_t s = 0;
  std::size_t e = 0;
  AreaFont font;
  double left = 0;
  double full = 0;
};

}  // namespace

static LineGeometry line_geometry(const TextEditor& ed, const AreaTspan& line,
                                  const AreaAttrs& attrs, std::size_t measuring_frame) {
  LineGeometry g;
  g.s = line.start;
  g.e = line_end(line);
  g.font = line_font(attrs.font, line);
  g.full = ed.chainSpanAdv(measuring_frame, g.s, g.e, g.font);
  g.left = line.x;
  if (line.anchor == "middle") {
    g.left = line.x - g.full / 2;
  } else if (line.anchor == "end") {
    g.left = line.x - g.full;
  }
  return g;
}

// The size of a line: its largest character in the head frame, the frame's size later.
static double line_size(const TextEditor& ed, const AreaChainLayout& layout,
                        const AreaChainTspan& t) {
  const AreaFont& font = layout.frame_attrs[t.frame].font;
  if (t.frame == 0) return ed.areaSpanSize(t.line.start, line_end(t.line), font);
  return font.size;
}

std::optional<AreaChainCaretRect> TextEditor::area_chain_caret_rect() const {
  if (!is_area || !measure || !scene.find(nid)) return std::nullopt;
  const AreaChainLayout layout = chainLayout();
  if (layout.tspans.empty()) return std::nullopt;
  const std::size_t b = byteOfGrapheme(caret);
  const AreaChainTspan& t = layout.tspans[line_of_byte(layout, b)];
  const LineGeometry g = line_geometry(*this, t.line, layout.frame_attrs[t.frame], t.frame);
  const std::size_t c = std::clamp(b, g.s, std::max(g.s, g.e));
  const double size = line_size(*this, layout, t);
  return AreaChainCaretRect{layout.frames[t.frame], g.left + chainSpanAdv(t.frame, g.s, c, g.font),
                            t.line.y - 0.8 * size, size};
}

std::optional<AreaCaretRect> TextEditor::area_caret_rect() const {
  const auto r = area_chain_caret_rect();
  if (!r) return std::nullopt;
  return AreaCaretRect{r->x, r->top, r->height};
}

std::vector<AreaChainSelectionRect> TextEditor::area_chain_selection_rects() const {
  std::vector<AreaChainSelectionRect> out;
  if (!is_area || !measure || anchor == caret || !scene.find(nid)) return out;
  const std::size_t lo = byteOfGrapheme(std::min(anchor, caret));
  const std::size_t hi = byteOfGrapheme(std::max(anchor, caret));
  const AreaChainLayout layout = chainLayout();
  for (const AreaChainTspan& t : layout.tspans) {
    const std::size_t s = t.line.start;
    const std::size_t a = std::max(s, lo);
    const std::size_t b = std::min(line_end(t.line), hi);
    if (a >= b) continue;
    const LineGeometry g = line_geometry(*this, t.line, layout.frame_attrs[t.frame], t.frame);
    const double a0 = chainSpanAdv(t.frame, s, a, g.font);
    const double a1 = chainSpanAdv(t.frame, s, b, g.font);
    const double size = line_size(*this, layout, t);
    out.push_back({layout.frames[t.frame], g.left + a0, t.line.y - 0.8 * size, a1 - a0, size});
  }
  return out;
}

std::vector<AreaSelectionRect> TextEditor::area_selection_rects() const {
  std::vector<AreaSelectionRect> out;
  for (const AreaChainSelectionRect& r : area_chain_selection_rects()) {
    if (r.frame == nid) out.push_back({r.x, r.top, r.width, r.height});
  }
  return out;
}

std::size_t TextEditor::areaColumnAt(const AreaTspan& line, double x, const AreaAttrs& attrs,
                                     bool later) const {
  const std::size_t frame = later ? 1 : 0;
  const LineGeometry g = line_geometry(*this, line, attrs, frame);
  const double rel = x - g.left;
  if (rel <= 0) return graphemeOfByte(g.s);
  if (rel >= g.full) return graphemeOfByte(g.e);
  std::size_t i = graphemeOfByte(g.s);
  double prev = 0;
  while (true) {
    const std::size_t r = byteOfGrapheme(i + 1);
    const double adv = chainSpanAdv(frame, g.s, std::min(r, g.e), g.font);
    if ((prev + adv) / 2 > rel) break;
    ++i;
    prev = adv;
    if (r >= g.e || i >= grapheme_count()) break;
  }
  return i;
}

std::size_t TextEditor::area_hit_to_caret_in(std::uint64_t frame, double x, double y) const {
  if (!is_area || !measure) return caret;
  if (!scene.find(nid)) return 0;
  const AreaChainLayout layout = chainLayout();
  const auto it = std::find(layout.frames.begin(), layout.frames.end(), frame);
  const std::size_t f =
      it == layout.frames.end() ? 0 : static_cast<std::size_t>(it - layout.frames.begin());
  const AreaChainTspan* best = nullptr;
  double best_distance = 0;
  for (const AreaChainTspan& t : layout.tspans) {
    if (t.frame != f) continue;
    const double d = std::fabs(t.line.y - y);
    if (!best || d < best_distance) {
      best = &t;
      best_distance = d;
    }
  }
  if (best) return areaColumnAt(best->line, x, layout.frame_attrs[f], f != 0);
  return f != 0 ? grapheme_count() : 0;
}

std::size_t TextEditor::area_hit_to_caret(double x, double y) const {
  if (!is_area || !measure) return caret;
  if (!scene.find(nid)) return 0;
  return area_hit_to_caret_in(nid, x, y);
}

void TextEditor::move_area_line(bool down, int flags) {
  if (!is_area || !measure || !scene.find(nid)) return;
  end_session();
  const AreaChainLayout layout = chainLayout();
  if (layout.tspans.empty()) return;
  const std::size_t k = line_of_byte(layout, byteOfGrapheme(caret));
  if (!goal_x_valid) {
    const auto box = area_chain_caret_rect();
    goal_x = (box ? box->x : 0) - layout.frame_rects[layout.tspans[k].frame].x;
    goal_x_valid = true;
  }
  std::size_t position = 0;
  if (down && k + 1 >= layout.tspans.size()) {
    position = grapheme_count();
    goal_x_valid = false;
  } else if (!down && k == 0) {
    position = 0;
    goal_x_valid = false;
  } else {
    const AreaChainTspan& target = layout.tspans[down ? k + 1 : k - 1];
    const std::size_t t = target.frame;
    position =
        areaColumnAt(target.line, goal_x + layout.frame_rects[t].x, layout.frame_attrs[t], t != 0);
  }
  caret = position;
  if ((flags & kExtend) == 0) anchor = position;
}

}  // namespace svgscene
