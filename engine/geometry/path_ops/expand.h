// Expand: the selected shapes become plain paths (their strokes, when asked, filled outlines),
// object blends lose their markers so their steps become ordinary artwork, and texts go to the
// caller's outliner, all in one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/path_ops/convert.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct ExpandResult {
  bool ok = false;
  std::int32_t count = 0;
  std::vector<std::uint64_t> ids;  // replacements in processing order, then the outliner's ids
};

// Converts the texts inside the open transaction; returns the ids of the nodes replacing them.
using ExpandTextOutliner =
    std::function<std::vector<std::uint64_t>(Transaction&, const std::vector<std::uint64_t>&)>;

void collect_expand_targets(const Node& node, std::vector<std::uint64_t>& shapes,
                            std::vector<std::uint64_t>& texts);
void collect_blend_markers(const Node& node,
                           std::vector<std::pair<std::uint64_t, std::string>>& markers);
// "Expand": one undo step; refused (nothing opened) without an id source.
ExpandResult expand_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                              const IdSource& next_id, bool outline_stroke,
                              const ExpandTextOutliner& text_outliner);

}  // namespace svgscene
