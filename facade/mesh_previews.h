// The seams to the paint servers' mesh-gradient previews. The paint module fills these slots at
// start-up; while they are empty a document with mesh gradients answers "{}".
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace fenwa {

// The data URI of the node's mesh gradient drawn into the box.
using MeshPreviewRenderer =
    std::function<std::string(const svgscene::Node&, const svgscene::Rect&)>;
// True for a node that gets no preview.
using MeshPreviewSkip = std::function<bool(const svgscene::Node&)>;
// The previews' JSON text of the scene's mesh gradients; null on failure.
using MeshPreviewsService = std::function<std::optional<std::string>(
    const svgscene::Scene&, const MeshPreviewRenderer&, const MeshPreviewSkip&)>;

MeshPreviewsService& fnwa_mesh_previews_slot();
MeshPreviewRenderer& fnwa_mesh_preview_uri_slot();
// Whether the node's fill (target 0) or stroke (1) is a live diffusion paint; none are yet.
bool fnwa_diffusion_live(const svgscene::Node& root, const svgscene::Node& node, int target);
// Whether any element below the root has the local name "meshgradient".
bool fnwa_has_mesh_gradient(const svgscene::Node& root);

}  // namespace fenwa
