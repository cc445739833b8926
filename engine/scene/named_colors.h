// The colour keywords of CSS Color 4, shared by every reader of colour texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace svgscene {

// The 148 named colours (both "gray" and "grey" spellings), as 0xRRGGBB, for a lower-case
// keyword; "transparent" and "currentcolor" are not in it, their meaning is the caller's.
std::optional<std::uint32_t> named_color_rgb(std::string_view lower_name);

}  // namespace svgscene
