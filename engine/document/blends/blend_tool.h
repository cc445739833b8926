// What the blend tool asks of the engine: which objects it may take, anchor picking, blends made
// from clicks in click order, and objects appended to an existing blend. The session state (the
// clicked sequence, hover, chrome) belongs to the canvas.
#pragma once

#include <cstdint>
#include <vector>

#include "blends/blends.h"
#include "scene/geometry.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// An eligible source that is no step, is not locked against picking and has no blend group
// among its ancestors (at most 4096 levels are walked).
bool blend_tool_free_leaf(const Scene& scene, std::uint64_t nid);
// The blend group that directly holds this source; 0 otherwise.
std::uint64_t blend_group_of_source(const Scene& scene, std::uint64_t nid);
// The sources of a blend group in child order; empty for anything else.
std::vector<std::uint64_t> blend_sources_of(const Scene& scene, std::uint64_t nid);

// The index of the segment whose end point lies nearest `world` within `radius` (the later one
// on a tie); -1 when none does.
int blend_anchor_at(const Scene& scene, std::uint64_t nid, const Point& world, double radius);
// The world position of an anchor; false when the index names no end point.
bool blend_anchor_world(const Scene& scene, std::uint64_t nid, int anchor, Point& out);

// "Blend": the free objects among the clicks, in click order (the first is the blend's start),
// with their anchors (a parallel list that may be shorter).
BlendResult blend_from_clicks(Scene& scene, const std::vector<std::uint64_t>& clicked,
                              const std::vector<int>& anchors, const BlendIdMaker& make_id,
                              int steps);
// "Blend": the object becomes the group's last source.
BlendResult blend_add_object(Scene& scene, std::uint64_t group, std::uint64_t object, int anchor,
                             const BlendIdMaker& make_id);

}  // namespace svgscene
