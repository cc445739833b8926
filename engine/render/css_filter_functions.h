// CSS filter functions in the `filter` property ("blur(4px) grayscale(1)"): read into the same
// chain of primitives a `filter` element gives, run in sRGB as browsers run them.
#pragma once

#include <optional>
#include <string_view>

#include "render/filter_reader.h"
#include "scene/geometry.h"

namespace svgscene {

// The chain for a list of filter functions applied to a node with bounding box `box`; nothing
// when the text is no such list (a url() reference, "none", or a function in error, which
// leaves the node unfiltered as CSS drops the invalid declaration). `current_color` stands for
// a drop shadow without a colour (non-premultiplied ARGB).
std::optional<FilterChain> css_filter_chain(std::string_view text, const Rect& box,
                                            std::uint32_t current_color);

}  // namespace svgscene
