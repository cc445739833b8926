// Pattern shaders: a `pattern` element's tile drawn by the renderer itself into a recorded
// picture, repeated. On raster output the picture is replayed once into a tile image at the
// device's resolution (image patterns are read safely by every replay thread); on flat output
// the recorded picture itself repeats, so the pattern stays vector.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

struct Ctx;

// The collected value of `name`, else `fallback`.
std::string pattern_attr(const std::unordered_map<std::string, std::string>& attrs,
                         std::string_view name, std::string_view fallback);

// The tile of a pattern for a node with bounding box `box`: where it lies (tile rectangle
// (0, 0, width, height) placed by `placement` into the node's user space) and how its content is
// drawn inside it. False when there is no tile (no content, a side of 0 or less).
struct PatternTile {
  double width = 0;
  double height = 0;
  Mat3 placement;  // tile space to the node's user space
  Mat3 content;    // content coordinates to tile space
  const Node* content_element = nullptr;
};
bool pattern_tile(const std::unordered_map<std::string, const Node*>* ids, const Node& pattern,
                  const Rect& box, PatternTile& out);

// The shader of a pattern; null when it yields none (also for a pattern whose content is being
// drawn already: a reference cycle).
std::shared_ptr<cairo_pattern_t> make_pattern_shader(Ctx& ctx, const Node& pattern,
                                                     const Rect& box);

}  // namespace svgscene
