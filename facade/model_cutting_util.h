// Conversions the model's drawing-tool families share.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/cutting/cutting_ops.h"
#include "geometry/freehand/spray.h"
#include "scene/geometry.h"
#include "scene/scene.h"

namespace fenwa {

// One point per entry; an entry that is not [x, y] with two numbers gives a NaN point, which
// the tools skip.
std::vector<svgscene::Point> fnwa_points_from_json(const nlohmann::json& points);

// Spray options from a JSON object, each clamped to its range; density 20 when not given.
svgscene::SprayParams fnwa_spray_params(const nlohmann::json& params);
// "seed" when it is a finite number above 0 (saturating at 2^64 - 1), else 32 random bits.
std::uint64_t fnwa_spray_seed(const nlohmann::json& params);

// A new shape's tag and geometry attributes; a line is styled as a stroke with no fill.
struct FnwaNewShape {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> geometry;
  bool line = false;
};
// Puts the shape on top of the target layer (the named one, else `current`, else the topmost)
// in the paint, with a fresh id and "pointer-events:inherit", as one step; its mark, or none.
std::optional<std::string> fnwa_insert_new_shape(svgscene::Scene& scene, std::string_view layer,
                                                 const std::string& current, FnwaNewShape shape,
                                                 const svgscene::ShapePaint& paint,
                                                 const std::string& label, bool select);

}  // namespace fenwa
