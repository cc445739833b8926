// Offset path: a new path directly above each selected shape, its outline grown (positive
// distance) or shrunk (negative) by the distance. The sources stay as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/path_ops/convert.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct OffsetResult {
  bool ok = false;
  std::int32_t count = 0;
  std::vector<std::uint64_t> created;  // in the document order of their sources
  std::int32_t skipped = 0;
};

// The non-empty path data texts of a text element's glyph outlines. The facade passes the
// renderer's outliner, which this module cannot link.
using TextOutliner = std::function<std::vector<std::string>(const Node&)>;

// Appends the shapes at or below the node (groups and links entered); texts only when allowed.
void collect_offset_targets(const Node& node, std::vector<std::uint64_t>& out, bool allow_text);
bool can_offset_path(const Scene& scene, const std::vector<std::uint64_t>& ids, bool allow_text);
// "Offset Path" over the curves themselves, with the join ("round", "bevel", else miter).
// Refused (nothing opened) for a zero distance or without an id source.
OffsetResult offset_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                              const std::string& join, const IdSource& next_id,
                              const TextOutliner& outliner, double distance);
// "Offset Path" over straight-segment geometry only, each contour offset as a polygon.
OffsetResult offset_path(Scene& scene, const std::vector<std::uint64_t>& ids, double distance,
                         const std::string& join, const IdSource& next_id);

}  // namespace svgscene
