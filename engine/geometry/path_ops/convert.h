// Selection commands that turn shapes into path elements in place: convert to path, and reset
// bounding box, which bakes a rotating or skewing transform into the geometry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// Hands out a fresh XML id that no element uses.
using IdSource = std::function<std::string()>;

struct ConvertToPathResult {
  bool ok = false;
  std::vector<std::uint64_t> created;  // new path nids, in document order
  std::uint32_t converted = 0;
  std::uint32_t skipped = 0;
  std::string message;
};

struct ResetBoundingBoxResult {
  bool ok = false;
  std::uint32_t reset = 0;
  std::uint32_t skipped = 0;
  std::vector<std::uint64_t> ids;  // the selection afterwards
};

// One undo step "Convert to Path"; none when nothing could be converted.
ConvertToPathResult convert_to_path(Scene& scene, const std::vector<std::uint64_t>& ids,
                                    const IdSource& next_id);
// One undo step "Reset Bounding Box"; rolled back when nothing was reset.
ResetBoundingBoxResult reset_bounding_box(Scene& scene, const std::vector<std::uint64_t>& ids,
                                          const IdSource& next_id);
bool can_reset_bounding_box(const Scene& scene, const std::vector<std::uint64_t>& ids);
// A shape or path whose own transform rotates or skews and may be baked.
bool bbox_resettable(const Node& root, const Node& node);

}  // namespace svgscene
