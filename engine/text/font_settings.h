// Readers of the CSS font settings (variation axes, OpenType features, font-stretch) and the
// decoder of XML character and entity references in text content. All pure: no state, no
// exceptions; text that cannot be understood yields an empty list, a dropped item, false or the
// characters themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/utf8.h"

namespace svgscene {

// One OpenType feature setting handed to the shaper: 0 off, 1 on, larger values pick alternates.
struct FontFeature {
  std::uint32_t tag = 0;    // four characters, the first in the most significant byte
  std::uint32_t value = 0;  // 0..65535

  bool operator==(const FontFeature&) const = default;
};

// One variation-axis coordinate; the font clamps it to the axis range.
struct FontVarAxis {
  std::uint32_t tag = 0;
  float value = 0;

  bool operator==(const FontVarAxis&) const = default;
};

// The tag of a four-character string whose bytes all lie in 0x20..0x7E; 0 for anything else.
std::uint32_t font_axis_tag(std::string_view s);
// The four characters of a tag, most significant byte first; a zero byte ends the text early.
std::string font_axis_tag_name(std::uint32_t tag);

// "font-variation-settings": items in order of first appearance, a tag at most once (the last
// setting wins, the first position is kept). CSS-wide keywords and "normal" give an empty list.
std::vector<FontVarAxis> parse_font_variation_settings(std::string_view text);
// "font-feature-settings": as above; a bare tag means 1, "on"/"off" 1/0, integers clamp to 65535.
std::vector<FontFeature> parse_font_feature_settings(std::string_view text);

// "font-stretch": a keyword of the CSS table or a positive percentage. On success writes the
// width class (1..9) and the percentage and returns true; otherwise writes neither.
bool parse_font_stretch(std::string_view text, int& width_class, double& percentage);

// Decodes the five predefined entities and numeric character references; anything it does not
// understand stays as written.
std::string decode_xml_entities(std::string_view text);

}  // namespace svgscene
