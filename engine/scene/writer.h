// Writes a node tree back as markup, and the engine-wide text form of numbers.
#pragma once

#include <string>
#include <string_view>

#include "scene/node.h"
#include "scene/reader.h"

namespace svgscene {

std::string serialize(const Node& node);
std::string serialize(const Document& doc);

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;"; every other byte unchanged. Text nodes are
// written with their characters as held, so text put into them must be escaped first.
std::string escape_text(std::string_view text);
// The text as a double-quoted attribute value: escape_text, and '"' -> "&quot;". For decoded
// values put into markup built by hand.
std::string escape_attribute_value(std::string_view text);

// The shortest text that reads back as the same double, laid out like ECMAScript's
// Number-to-String ("0" for zero, infinities and NaN).
std::string format_js_number(double value);
// The same text appended to `out`, without allocating beyond `out`'s growth.
void append_js_number(std::string& out, double value);
std::string js_number_to_string(double value);
std::string js_num(double value);
// `value` rounded to `significant` digits (as "%.*g" in the C locale, 1 to 17), then written as
// format_js_number writes what that text reads back as; "0" for NaN and infinities.
std::string format_js_number_digits(double value, int significant);

}  // namespace svgscene
