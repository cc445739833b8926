// Raster units: large groups and filtered nodes of big documents drawn once into an image and
// composited from it on later frames, rebuilt within a per-frame time budget.
#pragma once

#include <cstdint>

#include "render/computed_style.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

struct Ctx;
struct RasterUnitCache;

// What one render knows about the raster-unit cache.
struct CacheView {
  RasterUnitCache* cache = nullptr;
  double scale = 1;      // device pixels per world unit, quantized
  double budget_ms = 0;  // raster building allowed in this render
  double spent_ms = 0;
  Rect visible;  // world; empty covers everything
  bool large_document = false;
};

// The view scale rounded up to the next power of √2 (1 for non-positive or non-finite scales).
double quantize_unit_scale(double s);
// Unit rectangles match when every coordinate differs by less than 0.001.
bool unit_rect_equal(const Rect& a, const Rect& b);
// True when the group has at least 16 element descendants.
bool unit_count_test(const Node& group);
// True when no element below the group (outside isolated sub-groups) blends.
bool unitBlendSafe(const Node& group);
bool isUnitCandidate(const Ctx& ctx, const Node& node);
// World box of what a unit candidate paints (its paint bounds); empty when unbounded or nothing.
Rect unit_world_bounds(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle,
                       const Mat3& parentWorld);

// Fast path for a unit whose clean image still matches the view's scale: its rectangle stands for
// its bounds (any change that could move them marks it dirty). False when it must go the long
// way; `culled` when its rectangle misses the cull rectangle.
bool draw_clean_unit(Ctx& ctx, const Node& node, bool& culled);
// Draws the node from the cache (true) or asks the caller to draw it live (false).
bool draw_cached_node(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle,
                      const Mat3& parentWorld, int depth, const Rect& worldBounds,
                      bool allowDeferral);

}  // namespace svgscene
