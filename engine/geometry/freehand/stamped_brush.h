// The stamped brush as the facade exchanges it: its definition JSON read into a BrushDef, the
// definition text a stroke records (keys sorted, the art box written in), and the pieces of the
// pencil that depend on it: which selected stroke a new gesture redraws, the drawing-speed
// profile and the pencil's opacity link.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "freehand/brush_placement.h"
#include "geometry/polyline_sampler.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

class Scene;

// Definitions are small; text nested deeper than this is refused before parsing, so neither the
// parser nor the writer recurses deeply.
inline constexpr int kDefinitionJsonDepth = 64;
bool definition_json_nesting_ok(std::string_view text);
// The object parsed, or a discarded value for anything else (deep nesting included); never
// throws.
nlohmann::json definition_json_object(std::string_view text);

// The definition text recorded on a stroke or hatch: the JSON object with "x", "y", "w", "h" set
// from `box` (when not empty), written compactly with sorted keys; empty for text that is no
// object.
std::string definition_json_with_box(std::string_view json, const Rect& box);

// Reads the option keys ("markups" to "seed") into `def`; missing keys and values of another
// type keep the field. Numbers read as integers are limited in double first (NaN keeps the
// field), so no conversion is undefined.
void brush_def_fill_from_json(const nlohmann::json& obj, BrushDef& def);

struct StampedBrushJSON {
  bool ok = false;  // an object with a non-empty "markup" string
  BrushDef def;     // markup, spacing, scale, follow and the option keys
  std::string id;   // "id" when it is a string
  Rect hint;        // the box of "x", "y", "w", "h" when "w" and "h" are numbers, one above 0
};
StampedBrushJSON stamped_brush_from_json(std::string_view text);

// The art box of brush artwork: the union of its elements' geometric bounds under their own
// transforms; empty when the markup draws nothing.
Rect brush_markup_bounds(std::string_view markup);

// True when (x, y) lies within `distance` of the path data mapped by `transform`: its start
// point, then chords between points taken at steps of max(distance / 4, length / 4000).
bool point_near_path(std::string_view d, std::string_view transform, double x, double y,
                     double distance);

// The path or stamped stroke group a gesture starting at (x, y) redraws: the one selected node,
// when the flag is on, it is a path or stroke group outside definitions and untransformed
// ancestors, and the point lies within `distance` of its spine; 0 otherwise.
std::uint64_t pencil_edit_target(const Scene& scene, bool edit_selected, double x, double y,
                                 double distance);

// Drawing speed along the stroke as fractions of its length (0..1, speed / 900 in view pixels
// per time unit); empty below two timed points or for a stroke without length.
BrushVelocity stroke_speed_profile(double zoom, const std::vector<BrushPt>& points,
                                   const std::vector<double>& times);

// The stroke opacity of a pencil path whose opacity input is `input` (clamped to 0..1) acting
// with strength `amount` on `base`; at least 0.01.
double pencil_linked_opacity(double base, double input, double amount);

}  // namespace svgscene
