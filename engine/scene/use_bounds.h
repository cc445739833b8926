// The box of what a `use` instance shows, in the `use` element's own coordinates, following its
// reference through svg and symbol viewports, nested instances, groups, images and shapes; and
// which elements never render (they add to no bounds and make no hit primitives).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// "id" text -> element; for a duplicated id the first element in document order.
using IdMap = std::unordered_map<std::string, const Node*>;

// Every element with a non-empty "id" at or below `top`, the first in document order winning;
// walks without recursion.
IdMap id_map_of(const Node& top);

// True for elements that never render: defs, gradients, stops, patterns, clip paths, filters and
// their primitives, and unknown elements such as style, title, metadata, symbol, mask, marker.
bool is_non_rendering(const Node& element);
// The recognised kinds among them: defs, gradients, stops, patterns, clip paths, filters and
// their primitives.
bool is_non_rendering_kind(ElementKind kind);
// The names (lower-cased local names) of the unrecognised elements that never render.
bool is_non_rendering_name(std::string_view lower_local_name);

// The bounds of the content that `use` references, in its own coordinates; empty when there is
// none, beyond depth 32, or when the work cap is reached with nothing found. Callers pass 0.
Rect use_bounds(const Node& use, const IdMap& ids, int depth);

// Unites the bounds of `node` and everything below it, mapped by `m` (which maps the node's own
// coordinates, its transform already applied), into `r`. Nothing beyond depth 40.
void add_subtree_bounds(const Node& node, const Mat3& m, Rect& r, const IdMap& ids, int depth);

}  // namespace svgscene
