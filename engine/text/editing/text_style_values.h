// Number texts and CSS value conversions shared by everything that reads or writes the
// character styles of edited text, and the styled span builder. None of them touches a scene.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scene/markup_scan.h"
#include "scene/node.h"
#include "text/editing/area_text.h"

namespace svgscene {

// One character style: short key ("fill", "ff", "fs", ...) to value; an empty value is unset.
using CharStyle = std::map<std::string, std::string>;

// Rounded half away from zero to two decimals, then trailing zeros and a trailing point dropped;
// "-0" and values that are no finite number give "0". Locale-free.
std::string fmt2(double value);
// Six decimals, trailing zeros and a trailing point dropped; 0 and values that are no finite
// number give "0". Locale-free.
std::string r6str(double value);
inline constexpr auto& fmt_num2 = fmt2;
inline constexpr auto& fmt_num6 = r6str;

// The number at the start of `text` as strtod reads it in the C locale; 0 when there is none.
double leading_number(std::string_view text);

// "12px" -> "12": the leading number (0 when there is none) in the two-decimal form.
std::string normalize_font_size(std::string_view value);
// "super" and "sub" unchanged; "baseline", "normal", "0" -> "0"; otherwise the leading number in
// the two-decimal form; "" for a blank value or one without a number.
std::string normalize_baseline_shift(std::string_view value);
// A letter-spacing value as tracking in thousandths of an em ("0.05em" -> "50"); "" when it
// cannot be read, or when it needs the font size and `font_size` is not above 0.
std::string letter_spacing_to_tracking(std::string_view value, double font_size);
// A tracking value back as CSS letter spacing in em ("50" -> "0.05em"); "" for "".
std::string tracking_to_em(std::string_view tracking);

// Stores the element's non-empty attribute `name` under `key`; the stored value, or null.
const std::string* copy_attr_to_style(const Node& element, CharStyle& style, std::string_view name,
                                      const std::string& key);
inline constexpr auto& copy_attr_to_key = copy_attr_to_style;
// The non-empty attribute's value, else `fallback` (also for a missing element).
std::string attr_or(const Node* element, std::string_view name, std::string_view fallback);
// The first non-empty declaration of `property` in the element's "style" (names and values
// trimmed of blanks and tabs), else the non-empty attribute, else "".
std::string style_or_attr(const Node* element, std::string_view property);
inline constexpr auto& style_prop_or_attr = style_or_attr;
// Calls `visit(name, value)` for each "name:value" declaration of a "style" text, both trimmed of
// blanks and tabs, until it returns false. A piece without ":" runs into the next declaration's
// name (and so matches no property), as the stored styles have always been read.
template <typename Visit>
void for_each_style_declaration(std::string_view style, Visit visit) {
  std::size_t pos = 0;
  while (pos <= style.size()) {
    const std::size_t colon = style.find(':', pos);
    if (colon == std::string_view::npos) return;
    const std::size_t semi = style.find(';', colon + 1);
    const std::size_t end = semi == std::string_view::npos ? style.size() : semi;
    if (!visit(trim_blanks(style.substr(pos, colon - pos)),
               trim_blanks(style.substr(colon + 1, end - colon - 1)))) {
      return;
    }
    if (semi == std::string_view::npos) return;
    pos = semi + 1;
  }
}

// Appends "name:value;" when the value is not empty.
void append_css_decl(std::string& style, std::string_view name, std::string_view value);

// The tspan of one styled run: "fill" and "se:fill-swatch" attributes, the other keys as "style"
// declarations in point order (`point_order`) or area order, "xml:space" "preserve", and
// `escaped_text` as its only child when not empty. Sub- and superscript runs are written at
// 0.583 of their size (`base_size` when the style has no "fs").
Node make_styled_run_tspan(const CharStyle& style, const std::string& escaped_text,
                           bool point_order, double base_size);
inline constexpr auto& make_styled_tspan = make_styled_run_tspan;

// The node of one run of `plain` text: a styled span (`signature` not empty) or character data,
// the text escaped either way.
Node make_run_node(const CharStyle& style, const std::string& signature, std::string_view plain,
                   bool point_order, double base_size);

// The pending run of the point-text writer.
struct PointRunState {
  int pending = 0;         // 1 while a run is started and not flushed
  std::string signature;   // the run's style signature; empty for an unstyled run
  std::string buffer;      // the run's plain text
  Node* parent = nullptr;  // the element whose children are rebuilt
  CharStyle style;
  double base_size = 16;
};
// Appends the pending run to `parent` (styled spans in point order) and clears it; nothing
// unless `pending` is 1.
void flush_point_run(PointRunState& run);

// The font of a styled run: the base font with the run's family, size, weight, style, tracking
// and variations; sub- and superscript at 0.583 of the size.
AreaFont run_area_font(const AreaFont& base, const CharStyle& style);

// Calls `visit(node)` for every character-data node below `element`, at any depth, in document
// order. Walks with an explicit stack.
template <typename Visit>
void for_each_text_node(const Node& element, Visit visit) {
  std::vector<const Node*> stack;
  for (auto it = element.children.rbegin(); it != element.children.rend(); ++it) {
    stack.push_back(&*it);
  }
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::Text) {
      visit(*n);
      continue;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

// Appends the character data below `element`, in document order, as stored (still escaped).
void collect_text(const Node& element, std::string& out);

}  // namespace svgscene
