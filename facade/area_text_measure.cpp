#include "facade/area_text_measure.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "render/computed_style.h"
#include "render/text_box_measure.h"
#include "scene/node_builders.h"
#include "scene/writer.h"
#include "text/editing/area_layout.h"
#include "text/editing/area_shape_sync.h"

namespace svgscene {

namespace {

bool same_font(const AreaFont& a, const AreaFont& b) {
  return a.family == b.family && a.size == b.size && a.weight == b.weight && a.style == b.style &&
         a.letter_spacing == b.letter_spacing && a.word_spacing == b.word_spacing &&
         a.variation_settings == b.variation_settings && a.stretch == b.stretch &&
         a.hscale == b.hscale && a.kerning == b.kerning;
}

// The memo key of a measure: every font field, then the text.
std::string measure_key(const std::string& text, const AreaFont& f) {
  std::string key;
  key.reserve(text.size() + f.family.size() + 64);
  for (const std::string* part : {&f.family, &f.weight, &f.style, &f.letter_spacing,
                                  &f.word_spacing, &f.variation_settings, &f.stretch}) {
    key += *part;
    key += '\x1f';
  }
  key += js_number_to_string(f.size);
  key += '\x1f';
  key += js_number_to_string(f.hscale);
  key += f.kerning ? "\x1fk\x1f" : "\x1fn\x1f";
  key += text;
  return key;
}

// Widths already measured. Typing re-lays out whole threads, and all but the lines around the
// edit measure the same stretches in the same fonts again; the memo turns those into lookups.
// Bounded: emptied when full.
constexpr std::size_t kMemoEntries = 1 << 16;

}  // namespace

TextFont area_text_font(const AreaFont& font) {
  // The font properties are read by the renderer's own style reader, so the measure and the
  // drawing of the same text agree.
  Node probe = make_element("text");
  auto set = [&](const char* name, const std::string& value) {
    if (!value.empty()) probe.attrs.push_back(make_attr(name, value));
  };
  set("font-family", font.family);
  set("font-size", js_number_to_string(font.size));
  set("font-weight", font.weight);
  set("font-style", font.style);
  set("font-stretch", font.stretch);
  set("font-variation-settings", font.variation_settings);
  const ComputedStyle style = resolve_style(ComputedStyle{}, probe);
  TextFont f;
  f.familyList = style.fontFamily;
  f.size = style.fontSize;
  f.cssWeight = style.fontWeight;
  f.slant = style.fontSlant;
  f.width = style.fontWidth;
  f.stretchPct = style.fontStretchPct;
  f.axes = style.fontAxes;
  f.letterSpacing = area_letter_spacing_px(font);
  f.wordSpacing = area_word_spacing_px(font);
  f.hScale = font.hscale > 0 ? font.hscale : 1.0;
  f.kern = font.kerning;
  return f;
}

double canvas_area_text_measure(const std::string& text, const AreaFont& font) {
  // Layout measures many stretches in one font: the last font's mapping is kept.
  static std::mutex mutex;
  static AreaFont last_area;
  static TextFont last_font;
  static bool have_last = false;
  static std::unordered_map<std::string, double> memo;
  std::string key = measure_key(text, font);
  TextFont f;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = memo.find(key); it != memo.end()) return it->second;
    if (!have_last || !same_font(last_area, font)) {
      last_font = area_text_font(font);
      last_area = font;
      have_last = true;
    }
    f = last_font;
  }
  const double width = canvas_text_advance(text, f);
  // 0 for a non-empty text means the text engine is not there (yet): not remembered.
  if (width != 0 || text.empty()) {
    std::lock_guard<std::mutex> lock(mutex);
    if (memo.size() >= kMemoEntries) memo.clear();
    memo.emplace(std::move(key), width);
  }
  return width;
}

void install_canvas_area_text_measure() { set_area_text_measure(&canvas_area_text_measure); }

void install_canvas_area_text_commit_hooks() {
  install_area_text_commit_hooks(&canvas_area_text_measure);
}

}  // namespace svgscene
