// Process-wide slots through which the model reaches engine passes that other subsystems own.
// Each slot starts with the least behaviour the model can live with; the owning subsystem fills
// it once at start-up, before any document loads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace fenwa {

struct ModelServices {
  // Rewrites the line structure of imported point text, before the scene is built. Default: none.
  std::function<void(svgscene::Node& root)> normalize_imported_point_lines;
  // Drops stale live-corner models under `nid` through the transaction; the number of edits.
  // Default: 0.
  std::function<int(svgscene::Transaction& tx, svgscene::Scene& scene, std::uint64_t nid)>
      drop_stale_corner_models;
  // Lets the gradients and patterns of moved nodes follow a move, in the same transaction.
  // Default: none (paint stays where it was defined).
  std::function<void(svgscene::Node& root, svgscene::Transaction& tx,
                     const std::vector<std::uint64_t>& moved, double dx, double dy)>
      follow_move_paint_servers;
  // Replaces brushed strokes by the plain geometry they draw, on a copy. Default: none.
  std::function<void(svgscene::Node& root)> brush_expand_document;
};

// The one set of slots of the process. Fill it before documents load; the model reads it on the
// main thread only.
ModelServices& model_services();

}  // namespace fenwa
