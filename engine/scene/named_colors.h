// The colour keywords of CSS Color 4, shared by every reader of colour texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace svgscene {

// Which keyword list: SVG 1.1 / CSS Color 3 has 147 names; CSS Color 4 adds "rebeccapurple".
enum class NamedColorSet : std::int32_t { css3 = 0, css4 = 1 };

// The named colour (both "gray" and "grey" spellings), as 0xRRGGBB, for a lower-case keyword;
// "transparent" and "currentcolor" are not in it, their meaning is the caller's.
std::optional<std::uint32_t> named_color_rgb(std::string_view lower_name,
                                             NamedColorSet set = NamedColorSet::css4);

}  // namespace svgscene
