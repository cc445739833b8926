#include <exception>
#include <vector>

#include "facade/mesh_previews.h"
#include "facade/model.h"

namespace fenwa {

using svgscene::Node;

MeshPreviewsService& fnwa_mesh_previews_slot() {
  static MeshPreviewsService slot;
  return slot;
}

MeshPreviewRenderer& fnwa_mesh_preview_uri_slot() {
  static MeshPreviewRenderer slot;
  return slot;
}

bool fnwa_diffusion_live(const Node&, const Node&, int) { return false; }

bool fnwa_has_mesh_gradient(const Node& root) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && svgscene::localName(n->tag) == "meshgradient") return true;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

std::optional<std::string> FNWASkiaModel::masterMeshPreviewsJSON() const {
  if (!master_) return std::nullopt;
  try {
    const svgscene::Scene& scene = *master_;
    // A document without mesh gradients costs this one walk and no rendering.
    if (!fnwa_has_mesh_gradient(scene.root())) return std::string("{}");
    const MeshPreviewsService& service = fnwa_mesh_previews_slot();
    if (!service) return std::string("{}");
    const MeshPreviewRenderer render = [](const Node& node, const svgscene::Rect& box) {
      const MeshPreviewRenderer& uri = fnwa_mesh_preview_uri_slot();
      return uri ? uri(node, box) : std::string();
    };
    const MeshPreviewSkip skip = [&scene](const Node& node) {
      return fnwa_diffusion_live(scene.root(), node, 0) ||
             fnwa_diffusion_live(scene.root(), node, 1);
    };
    return service(scene, render, skip);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fenwa
