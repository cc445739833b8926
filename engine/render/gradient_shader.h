// Gradient shaders: a `linearGradient` or `radialGradient` element (with its href chain) turned
// into a cairo pattern for one painted node. Linear, radial and the editor's free conical
// gradient are cairo's own gradients; the editor's sweep gradient has no cairo form and is
// rasterised here, each pixel coloured exactly for its angle.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

struct Ctx;

struct GradientStop {
  double offset = 0;                  // position, non-decreasing along the list
  std::uint32_t color = 0xFF000000u;  // ARGB, not premultiplied
};

// A gradient's attributes gathered along its href chain (the nearest element wins, "href" is not
// kept) and the stops of the first element in the chain that has any, as read (offsets clamped
// to [0, 1], not yet made non-decreasing).
struct GradientSpec {
  std::unordered_map<std::string, std::string> attrs;
  std::vector<GradientStop> stops;
};

// Follows at most 16 elements through `ids` (may be null).
GradientSpec collect_gradient(const std::unordered_map<std::string, const Node*>* ids,
                              const Node& gradient);

// The collected value of `name`, else `fallback`.
std::string gradient_attr(const std::unordered_map<std::string, std::string>& attrs,
                          std::string_view name, std::string_view fallback);

// One `stop` element: offset, colour and stop-opacity folded into the alpha.
GradientStop read_gradient_stop(const Node& stop);

// The colour of a stop list at position t in [0, 1] (non-premultiplied ARGB); the list's
// positions must be non-decreasing; an empty list gives transparent.
std::uint32_t gradient_color_at(const std::vector<GradientStop>& stops, double t);

// The shader of a gradient for a node whose bounding box (user space) is `box`; `opacity` is
// multiplied into the stop alphas. Null when the gradient yields none.
std::shared_ptr<cairo_pattern_t> make_gradient_shader(Ctx& ctx, const Node& gradient,
                                                      const Rect& box, double opacity);

// Text's entry: the gradient named `id` over the context's text box; null (and "text-gradient"
// reported when the id names something else) otherwise.
std::shared_ptr<cairo_pattern_t> make_text_gradient_shader(Ctx& ctx, const std::string& id);

}  // namespace svgscene
