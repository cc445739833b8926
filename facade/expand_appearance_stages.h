// The stages of Expand Appearance that other families own (brush strokes before the live
// distortions, filter appearances after them). Each family fills its slot once at start-up; an
// empty slot is a stage with nothing to expand.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "scene/scene.h"

namespace fenwa {

struct ExpandAppearanceStage {
  // Whether the selection has something this stage expands.
  std::function<bool(const svgscene::Scene&, const std::vector<std::uint64_t>&)> applies;
  // Runs the stage in its own transaction labelled "Expand Appearance"; the nids it made or
  // reports, empty when it expanded nothing.
  std::function<std::vector<std::uint64_t>(svgscene::Scene&, const std::vector<std::uint64_t>&)>
      expand;
};

void fnwa_set_brush_expand_stage(ExpandAppearanceStage stage);
void fnwa_set_filter_expand_stage(ExpandAppearanceStage stage);

}  // namespace fenwa
