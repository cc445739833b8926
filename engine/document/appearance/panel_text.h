// The text of the selection panel JSON (strings and numbers, written by hand) and the small
// readers of the appearance values it reports. The readers never fail: a missing or unreadable
// value gives a fixed default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

// Appends a JSON string: quotes around the escaped text; ill-formed UTF-8 becomes U+FFFD.
void write_json_string(std::string& out, std::string_view text);
// Fixed notation with `decimals` decimals (C locale), trailing zeros and a bare point cut; the
// sign of a value too small to show stays ("-0"). NaN and infinities give "0".
std::string fixed_decimals_text(double value, int decimals);
// The panel's number text: six decimals, trimmed as above; never an exponent.
std::string fixed_number_text(double value);
// Appends fixed_number_text(value) without a string of its own.
void append_fixed_number(std::string& out, double value);

// Lookups by XML id over one unchanging tree: the first few walk it (as find_element_by_id),
// then an index of the first element per id is built, so many lookups stay linear in all.
class IdLookup {
 public:
  explicit IdLookup(const Node& root) : root_(root) {}
  const Node* find(std::string_view id);

 private:
  const Node& root_;
  int walks_ = 0;
  bool built_ = false;
  std::unordered_map<std::string_view, const Node*> index_;
};

// The first declaration of `name` (case-sensitive) in the element's "style", its value trimmed
// of blanks and tabs only; "" when there is none. Cuts at every ";".
std::string panel_style_property(const Node& element, std::string_view name);
// The attribute (empty when absent) trimmed of white space and lower-cased.
std::string attr_trim_lower(const Node& element, std::string_view name);
// The opacity in percent: the style declaration when it reads as a number, else the attribute
// (default 1); not clamped.
double opacity_percent(const Node& element);
// The standard deviation of the first Gaussian blur of the filter the "filter" attribute names;
// 0 without one.
double blur_std_deviation(const Node& root, const Node& element);
double blur_std_deviation(IdLookup& ids, const Node& element);
// The "stdDeviation" of the first feGaussianBlur in pre-order (0 when unreadable); -1 without one.
double first_blur_deviation(const Node& node);
// The blend mode the panel shows: data-fnwa-blend, else the first mix-blend-mode declaration
// (case kept), else the mix-blend-mode attribute, else "normal".
std::string panel_blend_mode(const Node& element);
std::string stroke_dash_style(const Node& element);
std::string stroke_linecap_of(const Node& element);
std::string stroke_linejoin_of(const Node& element);
// Appends the element, or for a group its element descendants that are no groups, in order.
void collect_ungrouped(const Node& element, std::vector<const Node*>& out);

struct StrokeAlignSummary {
  std::string align = "center";  // "inside", "outside", "center" or "mixed"
  bool closed = false;           // every leaf's geometry is closed
};
StrokeAlignSummary selection_stroke_align(const std::vector<const Node*>& elements);
// At least one moveto, and a closepath in every subpath.
bool path_closed(const PathData& path);

}  // namespace svgscene
