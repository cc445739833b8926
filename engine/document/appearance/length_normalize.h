// Turns physical and percentage lengths of a loaded document into user units, and gives the
// outermost svg element a size in points when it was drawn in physical units with a viewBox.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

enum class LengthAxis : std::int32_t { horizontal = 0, vertical = 1, diagonal = 2 };

// What percentages refer to; passed down the tree by value.
struct LengthViewport {
  double width = 0;
  double height = 0;
  bool valid = false;
};

struct LengthEdit {
  std::uint64_t nid = 0;
  std::string name;
  std::string value;
};

struct LengthAttr {
  const char* name;
  LengthAxis axis;
};

struct SplitLength {
  double number = 0;
  std::string unit;  // lower case, possibly empty
};

// The length attributes of an element, in the order they are examined; empty for elements
// whose geometry is not given by lengths (g, path, polygon, ...).
std::span<const LengthAttr> length_attrs_of(const Node& node);

// "12.5 MM" -> (12.5, "mm"). Fails on an empty text, no number, a number that is not finite,
// or a unit holding anything but letters and "%".
std::optional<SplitLength> split_length_unit(std::string_view value);

// The length in user units; fails for an unknown unit, a percentage without a valid viewport,
// and a result that is not finite.
std::optional<double> length_to_user_units(std::string_view unit, LengthAxis axis,
                                           const LengthViewport& viewport, double number);

// The attribute read as a length against the parent's viewport; a plain number is user units.
std::optional<double> viewport_length(const Node& node, std::string_view name, LengthAxis axis,
                                      const LengthViewport& parent);

// Appends the edits for `start` and its subtree in document order (explicit stack).
void collect_length_edits(const Node& start, LengthViewport viewport,
                          std::vector<LengthEdit>& edits);

// The whole pass inside the caller's transaction; returns the number of edits applied.
int tx_normalize_lengths(Transaction& tx, const Scene& scene);

}  // namespace svgscene
