// The Select menu's criteria: which direct layer children an advanced selection picks. Answers
// node ids; the caller stamps marks and makes them the selection.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"

namespace svgscene {

struct SelectCandidate {
  std::uint64_t nid = 0;
  std::uint64_t layer = 0;
};

// The direct children of visible, unlocked layers (the guides layer passed over) that
// select-all may take and that are of a selectable kind and not hidden, in document order.
std::vector<SelectCandidate> select_candidates(const Node& root);

// The attribute, else its inline style declaration; empty for a paint or opacity falls back to
// its initial value; lower-cased without blanks, font values in a comparable form.
std::string fnwa_comparable_attr(const Node& node, std::string_view name);
// The attributes a criterion compares; empty for a criterion that compares none.
std::vector<std::string> fnwa_criterion_attributes(std::string_view criterion);
bool fnwa_same_attributes(const Node& a, const Node& b, const std::vector<std::string>& names);
bool fnwa_is_text_element(const Node& node);
bool fnwa_is_text_criterion(std::string_view criterion);
bool fnwa_has_clip_or_mask(const Node& node);
// A path whose data is one move-to (a close allowed) and nothing else.
bool fnwa_is_stray_point(const Node& node);

// The frame of an area text or the text of a frame; null when none.
using AreaTextPartner = std::function<const Node*(const Node&)>;

// The candidates a criterion picks, in document order; none when the criterion cannot be
// answered (no current element in a candidate for "samelayers", "above", "below"; the top or
// the bottom reached; no reference element or an unknown criterion). `current` is the current
// selection. The root's scene must be registered for indexed lookups.
std::optional<std::vector<std::uint64_t>> select_by_criterion(
    const Node& root, std::string_view criterion, const std::vector<std::uint64_t>& current,
    const AreaTextPartner& partner);

}  // namespace svgscene
