// Hiding, locking and select-all over the document tree: which elements an edit touches and which
// elements select-all may take. Answers node ids; the caller edits through a transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// The style text without its "display" and "visibility" declarations, the kept ones trimmed and
// joined with "; "; the text itself, byte for byte, when it holds no such declaration.
std::string fnwa_strip_visibility_decls(std::string_view style);

// An element of a kind the selection takes: a, circle, ellipse, foreignObject, g, image, line,
// path, polygon, polyline, rect, svg, switch, text or use, unprefixed or with the prefix "svg".
bool fnwa_is_selectable_kind(const Node& node);
// Appends "data-fnwa-nid" with the text unless the element has an attribute of that exact name.
// Directly on the node, outside any transaction.
void fnwa_ensure_nid_attr(Node& node, std::string_view text);
// Marks above this do not count for the largest mark: counting on from a mark near 2^64 would
// wrap onto marks in use (and beyond 2^53 a mark no longer survives a trip through a double).
constexpr std::uint64_t kMaxNidCounter = std::uint64_t{1} << 53;
// The whole number a mark begins with, when it is at most kMaxNidCounter.
std::optional<std::uint64_t> fnwa_nid_counter_value(std::string_view text);
// The largest value among the "data-fnwa-nid" marks that begins with a decimal number (the
// leading number counts; texts without one, or above kMaxNidCounter, are passed over); 0 when
// none.
std::uint64_t max_numeric_nid(const Node& root);
// Top-level children of visible, unlocked layers that select-all may take and whose ink centre
// lies in the rectangle.
std::vector<std::uint64_t> fnwa_nids_centred_in_rect(const Node& root, const Rect& rect);

// Whether select-all may take the element: an element that is not a title, defs, metadata, style
// or script, not the guides layer or a guide, not locked by its own lock attributes, and not
// hidden by its own display or visibility.
bool fnwa_is_selectable_content(const Node& node);

// What showing everything does to one element.
struct ShowEdit {
  std::uint64_t nid = 0;
  bool remove_visibility = false;
  bool remove_display = false;
  std::optional<std::string> style;  // the cleaned style ("" removes it); none: unchanged
};
// Every hidden element below the root, layers themselves passed over, in document order.
std::vector<ShowEdit> show_all_edits(const Node& root);
// What showing one element does (whatever its visibility, the attribute goes).
ShowEdit show_edit(const Node& element);

// Elements locked by a "locked" attribute of "1" (`by_flag`) and by "data-fnwa-locked" or
// "data-locked" of "true" (`by_data`), layers included, in document order.
void locked_elements(const Node& root, std::vector<std::uint64_t>& by_flag,
                     std::vector<std::uint64_t>& by_data);

// The first element in document order with that id, never entering or taking an element
// `fnwa_is_selectable_content` refuses; 0 when none.
std::uint64_t fnwa_selectable_nid_for_id(const Node& root, std::string_view id);

// Select-all's candidates: the visible direct children of the layer (none when it is locked),
// then the top-level elements outside every layer; without a layer, the top-level elements.
// Only those `fnwa_is_selectable_content` takes.
std::vector<std::uint64_t> select_all_candidates(const Node& root, std::uint64_t layer_nid);

}  // namespace svgscene
