// The small readers that the filter layer and the filter chain share: the length reader of the
// x, y, width and height of `filter` (and `mask`) elements, the colour attribute reader, and the
// editor's effect-shader settings stored on a `filter` element.
#pragma once

#include <cstdint>
#include <string_view>

#include "filter/effect_shader.h"
#include "scene/node.h"

namespace svgscene {

// An x, y, width or height attribute as written.
struct LengthValue {
  bool present = false;     // the attribute exists with a value
  bool percentage = false;  // its trimmed text ends in "%"
  double number = 0;        // the leading number of the trimmed text (units ignored), 0 if none
};

LengthValue lengthAttr(const Node& element, std::string_view name);

// The trimmed attribute text parsed as a colour (non-premultiplied ARGB); the default when the
// attribute is absent, empty or unreadable.
std::uint32_t colorAttr(const Node& element, std::string_view name, std::uint32_t fallback);

// The editor effect of a `filter` element ("data-fnwa-sksl" and its parameter attributes).
SkslEffect effectSettings(const Node& filter);

}  // namespace svgscene
