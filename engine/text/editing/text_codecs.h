// Codecs of edited text: the character data of text nodes, and the per-paragraph overrides of
// area text stored in "data-fnwa-para" as Base64 of a compact JSON array.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Character data as the tree stores it (references in place) to plain UTF-8. Decodes the five
// predefined entities and non-zero numeric references; anything else (unknown names, malformed
// or over-long references, "&#0;") stays as written. A numeric reference to a surrogate or past
// U+10FFFF gives U+FFFD, so the result is valid UTF-8 wherever the input was.
std::string xml_text_decode(std::string_view text);
// "&", "<", ">" as references; quotes and every other byte unchanged.
std::string xml_text_encode(std::string_view text);

// One paragraph's overrides of the frame-wide settings; an absent field means the frame's.
struct AreaParaOverride {
  std::optional<std::string> align;
  std::optional<double> indent_left;   // "il"
  std::optional<double> indent_right;  // "ir"
  std::optional<double> indent_first;  // "ifi"
  std::optional<double> space_before;  // "sb"
  std::optional<double> space_after;   // "sa"
  std::optional<int> hyphenate;        // "hy": 0 or 1
  std::optional<double> leading;       // "lead" with a number
  std::optional<bool> auto_leading;    // "lead" with "auto"; wins over `leading` when true

  bool empty() const;
};

// Sets the field that `key` ("align", "il", "ir", "ifi", "sb", "sa", "hy", "lead") names from a
// non-empty stored or typed value: numbers read from the value's start (0 when none), "hy" as
// 0 or 1, "lead" "auto" as automatic leading. Other keys are ignored.
void store_para_member(AreaParaOverride& entry, const std::string& key, const std::string& v);

// The overrides, one per paragraph, without trailing empty entries; empty for an empty or
// malformed value (broken Base64 or JSON).
std::vector<AreaParaOverride> decode_area_paras(std::string_view value);
// The stored form; "" when no entry has a field.
std::string encode_area_paras(std::vector<AreaParaOverride> paras);
// Drops every paragraph's alignment. False, `out` untouched, when none had one; otherwise `out`
// holds the new value ("" when nothing is left).
bool clear_para_align_override(std::string_view value, std::string& out);

}  // namespace svgscene
