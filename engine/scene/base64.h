// Base64 (standard alphabet) for editor data kept inside attribute values.
#pragma once

#include <string>
#include <string_view>

namespace svgscene {

// Standard alphabet, the last group padded with "=", no line breaks.
std::string base64_encode(std::string_view bytes);

// Never fails: the 64 alphabet characters carry six bits each and every other character
// ("=", white space, junk) is skipped; whole bytes are taken as they fill up and leftover bits
// at the end are dropped. Stored texts are decoded this way so a damaged one still reads.
std::string base64_decode_lenient(std::string_view text);

// The strict reader of the text editor's stored runs and paragraph overrides: blanks, tabs, line
// feeds, carriage returns and "=" are skipped anywhere, any other character outside the alphabet
// makes it return false (the bytes decoded so far stay in `out`, which is cleared first).
// Leftover bits at the end are dropped.
bool base64_decode(std::string_view text, std::string& out);

}  // namespace svgscene
