// UTF-8 encoding shared by every module that turns code points into text.
#pragma once

#include <cstdint>
#include <string>

namespace svgscene {

// A Unicode scalar value: not a surrogate and not beyond U+10FFFF.
inline bool is_unicode_scalar(std::uint32_t cp) {
  return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Appends `cp` as UTF-8; what is no scalar value becomes U+FFFD, never invalid UTF-8.
void append_utf8(std::string& out, std::uint32_t cp);

}  // namespace svgscene
