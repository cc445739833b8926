// Writing text into JSON strings, for the editor's JSON kept in attributes and handed to panels.
#pragma once

#include <string>
#include <string_view>

namespace svgscene {

// Escapes `text` for use between the double quotes of a JSON string: quote and backslash get a
// backslash, tab, line feed and carriage return their short escapes, other bytes below 0x20
// "\u00xx" (lower-case hex). Well-formed UTF-8 passes unchanged; every maximal ill-formed
// sequence becomes U+FFFD, so the output is always valid JSON text.
std::string json_escape(std::string_view text);

// The escaping of the JSON the text editor stores in attributes, fixed byte for byte: only tab,
// line feed, carriage return, quote and backslash are escaped; every other byte, control
// characters and non-ASCII included, is copied as it is, so a stored value reads back exactly.
std::string json_escape_stored(std::string_view text);

// Appends the escaped text to `out` (no quotes added).
void append_json_escaped(std::string& out, std::string_view text);

}  // namespace svgscene
