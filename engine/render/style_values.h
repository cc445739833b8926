// The renderer's value syntaxes, defined once: inline "style" declarations and the rule that a
// declaration beats the presentation attribute of the same name; colours; paints; lengths;
// numbers and number lists. Every reader is a pure, reentrant function of its text (safe to call
// from several render threads at once) and never reports an error: it yields a value, leaves its
// output untouched, returns the caller's fallback, or returns an empty result.
//
// Colours are 32-bit ARGB integers (alpha in the top byte), not premultiplied. Opacities are kept
// apart as doubles in [0, 1] and multiplied in only when painting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/style_decl.h"

namespace svgscene {

// StyleDeclarations and parse_style_declarations (the declaration map of a "style" attribute)
// come from scene/style_decl.h.

// The value of a property for `node`: its declaration in `decls` (the node's parsed "style"),
// even when empty; else the node's attribute of that local name when it has a value; else null.
// `name` is lower case. The pointer lives as long as `decls` and `node`.
const std::string* style_property(const StyleDeclarations& decls, const Node& node,
                                  std::string_view name);

// The same rule for a single property without building a map: scans the node's "style"
// attribute, then its attributes. For readers that want one or two properties of a node.
std::optional<std::string_view> style_property(const Node& node, std::string_view name);

// Hex forms (#rgb, #rgba, #rrggbb, #rrggbbaa), rgb()/rgba() with commas, "transparent" and the
// 147 colour keywords, case-insensitive. Writes `out` and returns true only when a colour was read.
bool parse_css_color(std::string_view text, std::uint32_t& out);

// A parsed fill or stroke value.
struct PaintValue {
  bool none = false;           // "none", or a reference whose fallback is "none"
  bool current_color = false;  // "currentColor"
  std::string server_id;       // the id in url(...), without "#"; empty when there is none
  bool has_color = false;      // a colour was read: the plain colour, or the reference's fallback
  std::uint32_t color = 0xFF000000u;  // the colour read; opaque black when none was read
};

PaintValue read_paint(std::string_view text);

// What a fill or stroke finally paints with, once the renderer has looked its server up and
// tried to build a shader. A server that exists but yields no shader (a gradient without stops,
// a zero radius, an empty pattern tile) paints nothing, as SVG asks; only a reference to nothing
// usable falls back to the style's colour.
enum class ServerOutcome : std::uint8_t {
  no_server,  // the style names no paint server
  unusable,   // the id names nothing, or an element that is not a paint server
  shader,     // a shader was built
  no_shader,  // a gradient or pattern that yields no shader
};

enum class PaintSource : std::uint8_t {
  nothing,  // draw nothing for this paint
  color,    // draw with the style's colour (and opacity)
  shader,   // draw with the server's shader
};

// `paint_none` is the style's fillNone / strokeNone.
PaintSource paint_source(bool paint_none, ServerOutcome outcome);

// A length in user units: px, pt, pc, in, cm, mm, em (x em_size), ex (x em_size / 2); other or no
// unit: user units. White space anywhere is ignored. Empty text or a percentage: the fallback.
double parse_length(std::string_view text, double em_size, double fallback);
// The leading number (white space skipped); the fallback when there is none.
double parse_number(std::string_view text, double fallback);
// As parse_number after trimming; a trailing "%" divides by 100. Units are ignored.
double parse_number_or_percent(std::string_view text, double fallback);
// Numbers separated by white space and commas, up to the first place where none can be read.
std::vector<double> parse_number_list(std::string_view text);
// True when the attribute is present with a value holding two or more numbers (characters that
// start no number are skipped).
bool attr_has_number_list(const Node& node, std::string_view name);

// The leading number of `s` (white space skipped) in the C locale, like strtod but without copying
// the text: returns the characters consumed (white space included), 0 when there is no finite
// number (inf, nan and overflow count as none; underflow reads as 0). Hex floats are not read.
std::size_t read_style_number(std::string_view s, double& out);
// Every number of `text` in order, skipping one by one the characters that start no number
// ("5px,3" gives 5 and 3).
std::vector<double> scan_style_numbers(std::string_view text);

bool ends_with(std::string_view s, std::string_view suffix);

}  // namespace svgscene
