// Hatch fills: copies of a user-drawn motif laid out on a rotated, scaled grid of cells over a
// shape's bounding box and clipped to its outline, written as one group that carries the outline
// and the definition, so that the hatch can be read back, rebuilt in place and removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/id_allocator.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

inline constexpr const char* kHatchClass = "fnwa-hatch-fill";
// The most cells one target may need, counted over the whole covering grid.
inline constexpr double kMaxHatchCells = 20000;
// The most motif nodes one hatch group may hold (cells × nodes of one motif copy).
inline constexpr double kMaxHatchNodes = 2000000;

struct HatchDef {
  std::string markup;
  std::vector<std::string> markups;
  double spacing = 0;
  double scale = 1;
  double angle = 0;  // degrees
};

struct HatchBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct HatchInfo {
  std::string src;        // data-fnwa-hatch-src: the outline
  std::string hatchId;    // data-fnwa-hatch-id
  std::string def;        // data-fnwa-hatch-def: the stored definition
  bool evenOdd = false;   // data-fnwa-hatch-eo is "1"
  std::string elementId;  // the group's id
};

struct HatchTarget {
  std::uint64_t nid = 0;
  bool replace = false;  // an existing hatch group, rebuilt in place
  std::string outline;
  HatchBox bounds;
  HatchInfo info;
};

struct HatchApplyResult {
  bool ok = false;
  std::vector<std::uint64_t> groups;
  std::uint32_t cellCount = 0;
  std::uint32_t failedCount = 0;
  std::string label;
};

struct HatchRemoveResult {
  bool ok = false;
  std::uint32_t removedCount = 0;
  std::vector<std::uint64_t> selection;
  std::string label;
};

struct HatchGroupBuild {
  bool ok = false;
  Node group;
  std::uint32_t cells = 0;
};

// A parsed hatch definition JSON: the definition, its identifier, the tile rectangle and the
// stored definition text (the received object with the tile rectangle, keys sorted, compact).
struct HatchRequest {
  bool ok = false;
  HatchDef def;
  std::string hatchId;
  HatchBox tile;
  std::string storedDef;
};

bool is_hatch_group(const Node& node);
bool read_hatch_info(const Node& node, HatchInfo& out);
std::vector<std::string> hatch_fragments(const HatchDef& def);
// One transform text per cell, rows first; none for a degenerate box, a non-finite number or a
// grid of more than kMaxHatchCells cells.
std::vector<std::string> hatch_cell_transforms(const HatchBox& target, const HatchBox& tile,
                                               const HatchDef& def);
HatchGroupBuild build_hatch_group(const std::string& outline, const HatchBox& target,
                                  const HatchBox& tile, const HatchDef& def, const IdSource& ids,
                                  const HatchInfo& info);
// One undo step ("Apply Hatch" for an empty label); rolled back when no group was written.
HatchApplyResult apply_hatch_to_selection(Scene& scene, const std::vector<HatchTarget>& targets,
                                          const HatchBox& tile, const HatchDef& def,
                                          const IdSource& ids, const std::string& label);
// One undo step ("Remove Hatch" for an empty label); the shapes below the removed groups become
// the selection.
HatchRemoveResult remove_hatch_from_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                                              const std::string& label);

// The union of the geometric bounds of the motif's elements (own transforms, no stroke width);
// empty when the markup draws nothing.
Rect hatch_motif_bounds(std::string_view markup);
// Reads a hatch definition JSON; not ok for anything but an object with a non-empty "markup"
// string and a usable tile rectangle. Never throws.
HatchRequest parse_hatch_request(std::string_view json);
// One target per eligible selected node, in the given order.
std::vector<HatchTarget> prepare_hatch_targets(const Scene& scene,
                                               const std::vector<std::uint64_t>& nids,
                                               const HatchRequest& request);
// The whole apply of a definition JSON to the selection: the new groups, or none.
std::vector<std::uint64_t> apply_hatch_json(Scene& scene, const std::vector<std::uint64_t>& nids,
                                            std::string_view json);
// The stored definition shared by every selected node, all hatch groups; none otherwise.
std::optional<std::string> hatch_def_for_selection(const Scene& scene,
                                                   const std::vector<std::uint64_t>& nids);
// The selected nodes that are hatch groups, in order.
std::vector<std::uint64_t> hatch_groups_in(const Scene& scene,
                                           const std::vector<std::uint64_t>& nids);

}  // namespace svgscene
