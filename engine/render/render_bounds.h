// Building blocks of the render-bounds computation: results, the inherited stroke state, which
// elements never draw or act as containers, `use` bounds, the non-scaling-stroke test, cached
// geometry boxes and the bounds of save-layers. The node computation itself is paint_bounds.h.
// Bounds are conservative: what cannot be bounded is reported unbounded.
#pragma once

#include <string_view>

#include "render/computed_style.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

struct Ctx;

// A rectangle in a node's local coordinates; `bounded` false means the node may draw anywhere.
// A bounded, empty rectangle means the node draws nothing.
struct BoundsResult {
  Rect rect;
  bool bounded = true;
};

// Inherited down the tree for bounds purposes.
struct StrokeState {
  bool has_stroke = false;
  double width = 1;
  double miter_limit = 4;
  bool has_markers = false;
};

// Geometry box of shapes, text and images, cached per node id.
struct GeometryBounds {
  Rect box;
  bool valid = false;
  bool is_text = false;
};

// `tag`: a lower-cased local name. The elements that never draw by themselves: the scene's
// non-rendering names, and flowed-text roots, which the renderer does not draw.
bool isNonRenderingTag(std::string_view tag);
// `tag`: a lower-cased local name. text, tspan, textPath and tref.
bool is_text_like(std::string_view tag);
StrokeState strokeStateFor(const StrokeState& parent, const Node& node);
// `g`, and unrecognised elements that are neither text-like nor non-rendering.
bool isBoundsContainer(const Node& node, std::string_view tag);
BoundsResult useBoundsLocal(Ctx& ctx, const Node& use, const StrokeState& state, int depth);
bool hasNonScalingStroke(const Node& node);
GeometryBounds geometryBoundsLocal(Ctx& ctx, const Node& node);
// The save-layer bounds of a node (its paint bounds grown by 1), or null for an unbounded layer.
const Rect* layerBounds(Ctx& ctx, const Node& node, const ComputedStyle& style, Rect& out);

}  // namespace svgscene
