// The lenient UTF-8 walk of edited and laid-out text: a well-formed sequence is one code point,
// and a malformed one is stepped over by one of two rules (below). Text is never refused for bad
// bytes, and a walk always moves forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace svgscene {

// How a malformed sequence is stepped over. Both rules take a well-formed sequence whole and
// always move at least one byte forward, so no walk can split a valid sequence or stall.
enum class Utf8Rule {
  // The sequence whole, or its lead byte alone when any byte of it is missing or no
  // continuation byte: the unit of graphemes, stored runs and insertions.
  whole_or_lead,
  // The lead byte and the continuation bytes after it, up to the length the lead byte gives:
  // a truncated sequence stays one unit. The unit where laid-out text is cut.
  cut_at_break,
};

// Length in bytes of the code point starting at `p` (< s.size()).
inline std::size_t code_point_length(std::string_view s, std::size_t p,
                                     Utf8Rule rule = Utf8Rule::whole_or_lead) {
  const auto b = static_cast<unsigned char>(s[p]);
  std::size_t len = 1;
  if (b >= 0xC0 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
  } else if (b >= 0xF0 && b <= 0xF7) {
    len = 4;
  }
  std::size_t k = 1;
  while (k < len && p + k < s.size()) {
    const auto c = static_cast<unsigned char>(s[p + k]);
    if (c < 0x80 || c > 0xBF) break;
    ++k;
  }
  if (rule == Utf8Rule::cut_at_break) return k;
  return k == len ? len : 1;
}

// UTF-16 code units of the code point at `p` of length `len`: 2 at or above U+10000, else 1.
inline std::size_t code_point_u16_units(std::string_view s, std::size_t p, std::size_t len) {
  if (len != 4) return 1;
  const std::uint32_t value = (static_cast<std::uint32_t>(s[p] & 0x07) << 18) |
                              (static_cast<std::uint32_t>(s[p + 1] & 0x3F) << 12) |
                              (static_cast<std::uint32_t>(s[p + 2] & 0x3F) << 6) |
                              static_cast<std::uint32_t>(s[p + 3] & 0x3F);
  return value >= 0x10000 ? 2 : 1;
}

// Number of code points of `s`.
inline std::size_t count_code_points(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t p = 0; p < s.size(); p += code_point_length(s, p)) ++n;
  return n;
}

}  // namespace svgscene
