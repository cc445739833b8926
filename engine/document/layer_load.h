// The load passes that give every incoming document the layer structure: groups another editor
// marked as layers get a title, loose drawables at the top level are wrapped into a new layer
// (a document without top-level groups gets an empty one), and the svg element declares the
// "se" prefix of the titles.
#pragma once

#include <functional>
#include <string>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// The 15 local names of elements that draw (compared exactly).
bool is_drawable_name(std::string_view local_name);

// The title a group marked as a layer by another editor takes: empty unless the node is a "g"
// without a title child whose "groupmode" is "layer"; then its "label", else its `id`.
std::string derived_layer_name(const Node& node);

// On a freshly parsed tree, before any scene exists: edits the tree directly. True when it
// changed the tree.
bool identify_layers_wrap_orphans(Node& root);

// The same rules on a scene through silent transactions, then an `id` from `next_id` for every
// drawable below the top level that has none (skipped when `next_id` is empty). True when the
// document changed.
bool identify_layers(Scene& scene, const std::function<std::string()>& next_id);

}  // namespace svgscene
