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
};

// The one set of slots of the process. Fill it before documents load; the model reads it on the
// main thread only.
ModelServices& model_services();

}  // namespace fenwa
