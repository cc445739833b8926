// Solid colours read out of paint texts, and the one hex form the colour commands write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace svgscene {

// Components on 0..255, not clamped: computed colours may be fractional or out of range until
// they are formatted.
struct RGB {
  double r = 0;
  double g = 0;
  double b = 0;
};

// Trims the six C-locale white-space bytes (blank, tab, LF, VT, FF, CR) and lower-cases ASCII.
// The scene's trim_lower trims only four of them.
std::string trim_lower_c_space(std::string_view text);

// A solid colour: #rgb, #rrggbb, rgb()/rgba() with three whole components (anything after the
// third is ignored), or a colour keyword ("transparent" is black). No colour for "none",
// url(...) references, currentColor and every other form.
std::optional<RGB> parse_paint(std::string_view text);

// "#" and six upper-case hex digits; components rounded half up and clamped to 0..255.
std::string rgb_to_hex(const RGB& color);

}  // namespace svgscene
