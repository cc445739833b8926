// Character style runs: the per-character styles of edited text, read from styled spans and
// from their stored form in "data-fnwa-charstyles" (Base64 of a compact JSON array of runs over
// UTF-16 offsets), compared by a canonical text and written back.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "text/editing/text_style_values.h"

namespace svgscene {

// The keys a stored run may carry, in the order they are written.
inline constexpr std::array<const char*, 12> kStoredCharStyleKeys = {
    "fill", "ff", "fs", "fw", "fi", "td", "bs", "tt", "fv", "ts", "vf", "fsw"};
// The keys of a character style report, in order ("fsw" is not reported).
inline constexpr std::array<const char*, 11> kReportCharStyleKeys = {
    "fill", "ff", "fs", "fw", "fi", "td", "bs", "tt", "fv", "ts", "vf"};
// A reported value that differs across the reported characters or paragraphs.
inline constexpr const char* kMixedMarker = " mixed";

// One stored run: UTF-16 offsets [s, e) of the text and its style.
struct CharStyleRun {
  std::size_t s = 0;
  std::size_t e = 0;
  CharStyle st;
};

// The runs of a stored value in stored order, runs with s >= e dropped; no runs at all for an
// empty, undecodable or syntactically broken value.
std::vector<CharStyleRun> parse_char_style_runs(std::string_view value);
// The stored value of `runs` exactly as written: Base64 of the JSON text; "" for no runs.
std::string encode_char_style_runs(const std::vector<CharStyleRun>& runs);

// "key=value;" for every non-empty value in key order; "" for a style that sets nothing.
std::string char_style_key(const CharStyle& style);
// Whether a tspan holds editable styled text: only character-style attributes, no element
// children, and "style" declarations of character properties only.
bool is_char_style_span(const Node& span);
// The character style a span carries; `font_size` is its text element's size.
CharStyle span_char_style(const Node& span, double font_size);
// The style a grapheme without its own value for a key shows: the text element's own (which may
// be missing).
CharStyle text_base_char_style(const Node* text_element);

// Sets "fill" to `fill` in every stored run linked to swatch `swatch_id`. False, `out` untouched,
// when nothing changed; otherwise `out` holds the new stored value.
bool retint_charstyles_fill_swatch(const std::string& value, const std::string& swatch_id,
                                   const std::string& fill, std::string& out);

}  // namespace svgscene
