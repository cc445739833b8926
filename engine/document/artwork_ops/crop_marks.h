// Crop marks: eight short black lines around a rectangle, two at each corner, in one group marked
// data-fnwa-crop-marks. Making new marks replaces the first existing set in the same step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct CropMarksResult {
  bool made = false;
  std::uint64_t group = 0;
  std::int32_t lines = 0;
  bool replaced = false;
  std::vector<std::uint64_t> nids;  // the group, then the eight marks
};

// A "g" element with a non-empty data-fnwa-crop-marks.
bool is_crop_marks_group(const Node& node);
// The first crop marks group in pre-order, the node itself first; null when none.
const Node* find_crop_marks_group(const Node& node);
std::uint64_t crop_marks_group_nid(const Node& root);
// The nids in their order without crop marks groups and everything inside them.
std::vector<std::uint64_t> selection_without_crop_marks(const Node& root,
                                                        const std::vector<std::uint64_t>& nids);
Node make_crop_marks_group(const std::string& id);

// "Make Crop Marks" around the bounds (user units, y down) in the topmost named layer, else the
// content root. The id maker may be empty: then nothing gets an id.
CropMarksResult make_crop_marks(Scene& scene, const Rect& bounds,
                                const std::function<std::string()>& make_id);
// "Release Crop Marks": removes the first crop marks group; whether it committed.
bool release_crop_marks(Scene& scene);

}  // namespace svgscene
