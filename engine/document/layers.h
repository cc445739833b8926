// Layers: the top-level groups of the svg element that carry a title child. Every edit is one
// transaction with a fixed undo label; every listing is made afresh from the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/svg_content.h"

namespace svgscene {

struct LayerInfo {
  std::uint64_t nid = 0;
  std::string name;
  bool visible = true;
  bool locked = false;
};

// The first child element whose local name is "title" (any prefix), or null.
const Node* find_layer_title(const Node& group);
// The text of the title's text-node children with character references decoded, so a name
// written as "A&amp;B" reads as "A&B"; empty without a title.
std::string layer_title_text(const Node& group);
// An element with local name "g" and a title child.
bool is_layer(const Node& node);
// "Layer N" with the smallest N >= 1 not among `names`.
std::string default_layer_name(const std::vector<std::string>& names);
// A "se:title" element holding `name` escaped.
Node make_layer_title(const std::string& name);
// A "g" element whose only child is make_layer_title(name).
Node make_layer_group(const std::string& name);

// True when a descendant of `node` (not `node` itself) carries `nid`.
bool subtree_contains(const Node& node, std::uint64_t nid);

std::vector<LayerInfo> list_layers(const Node& root);

std::uint64_t layer_create(Scene& scene, const std::string& name);
bool layer_delete(Scene& scene, std::uint64_t layer);
bool layer_rename(Scene& scene, std::uint64_t layer, const std::string& name);
bool layer_set_visible(Scene& scene, std::uint64_t layer, bool visible);
bool layer_set_locked(Scene& scene, std::uint64_t layer, bool locked);
bool layer_set_color(Scene& scene, std::uint64_t nid, const std::string& color);
bool layer_set_options(Scene& scene, std::uint64_t layer, const std::string& name,
                       const std::string& color, bool visible, std::optional<bool> locked);
bool layer_reorder(Scene& scene, std::uint64_t layer, std::uint64_t target_index);
// Refused as a whole when an id is the layer itself or one of its ancestors.
bool move_selection_to_layer(Scene& scene, const std::vector<std::uint64_t>& nids,
                             std::uint64_t layer);
std::size_t layer_clone_id_count(const Node& root, std::uint64_t layer);
std::uint64_t layer_clone(Scene& scene, std::uint64_t layer, const std::string& name,
                          const std::vector<std::string>& ids);
bool layer_merge_down(Scene& scene, std::uint64_t layer);
bool layer_merge_all(Scene& scene);
bool layers_reverse(Scene& scene);

// The `id` for a layer made with `name`: its first blank turned into "_", then made a valid XML
// id (other characters that no id may hold become "_", a leading "_" when the first character
// cannot start one) and made unique against every id of the document with "_2", "_3", ...
std::string layer_id_for_name(const Node& root, const std::string& name);

}  // namespace svgscene
