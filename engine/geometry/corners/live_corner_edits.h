// Live corner edits: whether a node can take live corners, the state the corners palette and
// the inspector show, applying an edit inside a transaction (rectangles, polylines and polygons
// become paths where they must), writing a new sharp outline under a model, baking models before
// destructive path operations, and dropping stale models when a document is loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/live_corners.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct CornerState {
  PathData sharp;  // the outline the anchors refer to
  std::vector<CornerAnchor> anchors;
  std::vector<CornerSpec> specs;
  bool has_model = false;  // a live model, or a rectangle's rx/ry
  bool is_rect = false;
};

struct CornerEdit {
  double radius = 0;
  CornerType type = CornerType::round;
  bool set_type = false;
  bool set_radius = false;
  std::vector<std::int32_t> anchors;  // empty: every anchor
  std::vector<CornerSpec> values;     // explicit per-anchor settings; when given, they choose
};

struct CornerEditResult {
  bool committed = false;
  std::int32_t changed = 0;
  std::vector<std::uint64_t> ids;  // the nodes to select after the edit
};

bool corner_model_coherent(const Node& node);
bool corner_capable(const Node& node);
CornerState corner_state(const Node& node);
// The radius every anchor of the capable nodes shares (within 1e-6), or none.
std::optional<double> corners_uniform_radius(const Scene& scene,
                                             const std::vector<std::uint64_t>& ids);
// Applies the edit to each node in the open transaction; `out_ids` receives the ids to select
// (converted nodes under their new id). Returns the number of nodes rewritten. Radii too small to
// survive the corners text are no corner.
std::int32_t tx_apply_live_corners(Transaction& tx, Scene& scene,
                                   const std::vector<std::uint64_t>& ids, const CornerEdit& edit,
                                   std::vector<std::uint64_t>& out_ids);
// One undo step labelled `label` ("Live Corners" when empty); rolled back when nothing changed.
CornerEditResult set_live_corners(Scene& scene, const std::vector<std::uint64_t>& ids,
                                  const CornerEdit& edit, const std::string& label);
// Writes a new sharp outline under the node's corner model, keeping each corner on its vertex;
// false (nothing written) when the node has no model or the text has no segment.
bool tx_set_sharp_geometry(Transaction& tx, Scene& scene, std::uint64_t nid,
                           const std::string& source_d);
// Removes the corner models (and live effect models) of the node and its descendants, so `d`
// keeps the corners as plain geometry. Returns the number of corner models removed.
std::int32_t tx_bake_corners(Transaction& tx, Scene& scene, std::uint64_t nid);
// Removes the corner models that no longer match their `d`; live effects are left alone.
std::int32_t tx_drop_stale_corner_models(Transaction& tx, Scene& scene, std::uint64_t nid);

}  // namespace svgscene
