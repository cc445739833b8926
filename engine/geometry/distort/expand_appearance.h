// Expand Appearance for live distortions: the three live-distortion attributes are dropped, so
// the distorted outline stays as an ordinary path. The facade chains this stage between the
// expansion of brush strokes and that of filter effects.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// The outcome of baking live effects. (The transform baking's `BakeResult` is another record.)
struct LiveEffectBakeResult {
  bool ok = false;                   // a change was committed
  std::uint64_t count = 0;           // live-effect nodes baked
  std::vector<std::uint64_t> nodes;  // every listed node that was found, in list order
};

// An element whose effect kind, or failing that its effect source, is not empty.
bool is_live_effect_node(const Node& node);
// Appends the live-effect nodes of the subtree in pre-order, `node` first. No recursion.
void collect_live_effect_nodes(const Node& node, std::vector<std::uint64_t>& out);
// True when a listed node that exists has a live-effect node in its subtree.
bool can_expand_appearance(const Scene& scene, const std::vector<std::uint64_t>& nids);
// One undo step labelled "Expand Appearance"; rolled back when nothing was baked. The selection
// is left as it was.
LiveEffectBakeResult bake_live_effects(Scene& scene, const std::vector<std::uint64_t>& nids);

}  // namespace svgscene
