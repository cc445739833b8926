// The JSON form of brushes and brush libraries: the exact text the document, the panels and the
// clipboard exchange (fixed key order, no blanks, a line per brush in a library), and the lenient
// reading back, where every member but "name" and "type" is optional and bad values keep the
// defaults of make_brush.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/brushes/brush.h"

namespace jsonlite {
struct Value;
}

namespace svgscene::brushlib {

std::string brush_to_json(const Brush& brush);
std::string library_to_json(const std::vector<Brush>& library);
// True when the text holds a valid brush, which then replaces `out`; false leaves `out` alone.
bool brush_from_json(std::string_view text, Brush& out);
// A parsed brush object; the same rules as brush_from_json.
bool brush_from_value(const jsonlite::Value& value, Brush& out);
// The valid brushes of a JSON array with distinct names (legacy names included), in text order;
// anything else gives an empty library.
std::vector<Brush> library_from_json(std::string_view text);

}  // namespace svgscene::brushlib
