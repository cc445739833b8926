// Arrowheads as real SVG marker elements: building one of the fourteen shapes for a position,
// placing it in defs, and the commands that set, scale, align and swap them on open strokes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/appearance/markers.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct MarkerShape {
  std::vector<Point> points;  // empty: a circle
  bool closed = false;
  double cx = 0;
  double cy = 0;
  double r = 0;
  bool stroked = false;
  double stroke_width = 0;
  bool rounded_joins = false;
};

struct MarkerResult {
  bool ok = false;
  std::string error;
  std::int32_t changed = 0;
  std::int32_t removed = 0;
  std::vector<std::uint64_t> marker_nids;
  std::string label;
};

struct MarkerSlot {
  std::string ref;
  MarkerType type = MarkerType::arrow;
  bool is_arrowhead = false;
  std::string color;
  double scale = 100;
};

// A detached marker element; the start position mirrors the shapes instead of reversing them.
Node build_arrowhead_marker(const std::string& id, MarkerType type, MarkerPosition position,
                            const std::string& color, MarkerAlign align, double scale);
// Replaces the marker of the same id, appends the new one to defs and points the element at it;
// returns the marker's nid, 0 when the element is gone. Edits inside the caller's transaction.
std::uint64_t place_arrowhead_marker(Scene& scene, Transaction& tx, std::uint64_t nid,
                                     MarkerPosition position, MarkerType type,
                                     const std::string& color, double scale, MarkerAlign align);

// The element's stroke, or "#000000" when it has none.
std::string default_marker_color(const Node& element);

MarkerResult set_marker(Scene& scene, const std::vector<std::uint64_t>& nids,
                        MarkerPosition position, const std::optional<MarkerSpec>& spec);
MarkerResult set_marker_scale(Scene& scene, const std::vector<std::uint64_t>& nids, double percent,
                              std::optional<MarkerPosition> position);
MarkerResult set_marker_align(Scene& scene, const std::vector<std::uint64_t>& nids,
                              MarkerAlign align);

MarkerSlot capture_marker_slot(const Scene& scene, const Node& element, MarkerPosition position);
void restore_marker_slot(Scene& scene, Transaction& tx, std::uint64_t nid, MarkerPosition position,
                         const MarkerSlot& slot, MarkerAlign align, MarkerResult& result);
MarkerResult swap_markers(Scene& scene, const std::vector<std::uint64_t>& nids);

}  // namespace svgscene
