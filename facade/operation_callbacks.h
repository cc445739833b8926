// The callables that operations of the style, geometry and object families hand to engine
// routines (id sources, the spray's random source, the paste fix-up) and the walkers they run
// over the document themselves (collectors, finders, the rasterize pruner). Every walker keeps
// its own stack; none raises an error: a node of another kind is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "facade/scene_passes.h"
#include "scene/id_allocator.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace fenwa {

using NidList = std::vector<std::uint64_t>;
using NidLookup = std::unordered_set<std::uint64_t>;

// Each call hands out the allocator's next fresh id; the callable keeps the allocator alive.
std::function<std::string()> fnwa_id_provider(std::shared_ptr<svgscene::IdAllocator> ids);
// A uniform number in [0, 1) from a 64-bit Mersenne Twister seeded once from the system's random
// device; every spray stroke makes its own, so two strokes along the same points differ.
std::function<double()> fnwa_spray_random_source();

// Prepares one pasted node: its nid marks go, its area-text and thread links follow the paste's
// renames.
void fnwa_paste_fixup(svgscene::Node& node, const RenameMap& renames);

// Colour preview: sets `property` on the nid (groups pass it to their element children, never
// painting themselves; a line or polyline takes no fill) and collects what it set.
void fnwa_preview_set_paint(svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t nid,
                            const std::string& property, const std::string& value,
                            NidList& touched);

// Every element below the node, in document order.
void fnwa_collect_descendants(const svgscene::Node& node, NidList& out);
// The selected nids in the order the document draws them, each once; nids no longer in the
// document are dropped.
NidList fnwa_selection_in_document_order(const svgscene::Node& root, const NidList& selected);
// Shapes (path, rect, circle, ellipse, line, polyline, polygon) in or below the node.
void fnwa_collect_shape_targets(const svgscene::Node& node, NidList& out);
// Shapes the path eraser may cut: not hidden by the "display" attribute, not locked, not an
// area-text frame; groups are entered, anything else is not. `taken` keeps each nid once.
void fnwa_collect_erasable_targets(const svgscene::Node& node, NidLookup& taken, NidList& out);
// Drops, in place, every element not to be rasterized, not an ancestor of one, and not a
// definition, description, style, title, symbol or metadata; non-element children stay.
void fnwa_prune_for_rasterize(svgscene::Node& node, const NidLookup& objects,
                              const NidLookup& ancestors);
// Position of each element in document order: the root 0, its element descendants from 1.
std::unordered_map<std::uint64_t, std::size_t> fnwa_document_order_index(
    const svgscene::Node& root);
// True when some element below the node is a textPath.
bool fnwa_has_text_path(const svgscene::Node& node);
// Gradient stop preview: the element children of the node, groups entered in their place.
void fnwa_expand_through_groups(const svgscene::Node& node, NidList& out);
// The first linear or radial gradient with the id in or below the node.
const svgscene::Node* fnwa_find_gradient(const svgscene::Node& node, std::string_view id);
// The node, or for a "g" or "a" the same for each element child.
void fnwa_expand_groups_and_anchors(const svgscene::Node& node, NidList& out);
// Elements below the node that declare their own fill / stroke (style first; "inherit" is none).
void fnwa_collect_own_paints(const svgscene::Node& node, bool fill, bool stroke, NidList& fills,
                             NidList& strokes);
// Elements below the node that declare a non-empty value of the property.
void fnwa_collect_own_property(const svgscene::Node& node, std::string_view property, NidList& out);

}  // namespace fenwa
