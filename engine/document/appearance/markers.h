// The arrowhead vocabulary the marker operations and the selection panel share: positions,
// types, alignment, the editor attributes on the stroked element, the id scheme that marks an
// engine-made arrowhead, and the read-only queries. Nothing here changes the document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

enum class MarkerPosition : std::int32_t { start = 0, mid = 1, end = 2 };

enum class MarkerType : std::int32_t {
  arrow = 0,
  circle = 1,
  openarrow = 2,
  triangle = 3,
  opentriangle = 4,
  concave = 5,
  opencircle = 6,
  square = 7,
  opensquare = 8,
  diamond = 9,
  bar = 10,
  slash = 11,
  dot = 12,
  tail = 13,
};

enum class MarkerAlign : std::int32_t { inside = 0, extend = 1 };

// A request to put an arrowhead at one position (no request removes it).
struct MarkerSpec {
  MarkerType type = MarkerType::arrow;
  std::string color;  // empty: derived from the element
  double scale = -1;  // percent; negative keeps the element's current scale
  std::optional<MarkerAlign> align;
};

inline constexpr std::string_view kArrowheadIdPrefix = "fnwa_marker_";

// "marker-start", "marker-mid", "marker-end" (every other value "marker-end").
const char* marker_attr_name(MarkerPosition position);
// "start", "mid", "end" (every other value "end").
const char* markerPositionName(MarkerPosition position);
// The type's name; values outside 1..13 are "arrow".
const char* markerTypeName(MarkerType type);
// Exact, case-sensitive match of a type name.
std::optional<MarkerType> markerTypeFromName(std::string_view name);
// "data-fnwa-marker-scale-" + the position name.
std::string markerScaleAttrFor(MarkerPosition position);
// The effective scale percent at a position, always within 10..1000 (100 without a setting).
double marker_scale_of(const Node& element, MarkerPosition position);
// extend only for a "data-fnwa-marker-align" of exactly "extend".
MarkerAlign marker_align_of(const Node& element);
// True for "fnwa_marker_<type>_<position>_<reference>"; the outputs may be null.
bool parse_arrowhead_marker_id(std::string_view id, MarkerType* type, MarkerPosition* position);
// "none", the arrowhead's type name, or "custom" for a foreign marker reference.
std::string marker_type_name_at(const Node& element, MarkerPosition position);
// The id between "url(#" and the next ")"; "" for anything else.
std::string marker_ref_id(std::string_view value);
// The engine-made marker element the element references at the position, or null.
const Node* arrowhead_marker_at(const Scene& scene, const Node& element, MarkerPosition position);
// The type an arrowhead id names; else circle when the marker draws a circle, else arrow.
MarkerType marker_type_of(const Node& marker);
// The nids naming path, line, polyline or polygon elements, in order, repeats kept.
std::vector<std::uint64_t> marker_eligible_nids(const Scene& scene,
                                                const std::vector<std::uint64_t>& nids);
// Whether markers may be put on the element: a path, line, polyline or polygon.
bool marker_eligible(const Node& node);
// "%.3f" with trailing zeros and point cut; "-0" is written "0".
std::string format_marker_number(double value);

}  // namespace svgscene
