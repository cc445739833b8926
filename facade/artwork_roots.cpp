#include "facade/artwork_roots.h"

#include <string_view>

#include "document/layers.h"
#include "scene/svg_content.h"

namespace fenwa {

using svgscene::Node;

bool fnwa_is_non_artwork(const Node& node) {
  if (!node.is_element()) return true;
  const std::string_view local = svgscene::localName(node.tag);
  if (local == "defs" || local == "title" || local == "desc" || local == "metadata" ||
      local == "style" || local == "namedview" || local == "script" || local == "document" ||
      local == "comment") {
    return true;
  }
  return node.attr("id") == "fnwa_guides_layer";
}

std::unordered_set<std::uint64_t> fnwa_layer_nid_set(const svgscene::Scene& scene) {
  std::unordered_set<std::uint64_t> out;
  for (const svgscene::LayerInfo& info : svgscene::list_layers(scene.root())) {
    const Node* node = scene.find(info.nid);
    if (node && node->attr("id") == "fnwa_guides_layer") continue;
    out.insert(info.nid);
  }
  return out;
}

std::vector<std::uint64_t> fnwa_artwork_root_nids(const svgscene::Scene& scene,
                                                  const std::unordered_set<std::uint64_t>& layers) {
  std::vector<std::uint64_t> out;
  const Node* svg = svgscene::svg_content(scene.root());
  if (!svg) return out;
  for (const Node& top : svg->children) {
    if (!top.is_element()) continue;
    if (layers.count(top.nid)) {
      for (const Node& child : top.children) {
        if (!fnwa_is_non_artwork(child)) out.push_back(child.nid);
      }
    } else if (!fnwa_is_non_artwork(top)) {
      out.push_back(top.nid);
    }
  }
  return out;
}

}  // namespace fenwa
