// Substitute pictures for viewers that do not draw mesh gradients: the mesh raster as a PNG data
// URI, and one SVG fragment per mesh-painted shape (a group in the shape's coordinates holding a
// clip made from the shape and the clipped image), every element marked "data-fnwa-mesh".
#pragma once

#include <functional>
#include <string>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// "data:image/png;base64," and the mesh raster over the box as an RGBA PNG (not premultiplied,
// compression level 6, all row filters); "" when the mesh cannot be rasterised or encoded.
std::string meshPreviewDataURI(const Node& mesh, const Rect& box);
// "matrix(a b c d e f)", shortest round-trip numbers separated by blanks.
std::string matrix_text(const Mat3& m);

using MeshPreviewFn = std::function<std::string(const Node& mesh, const Rect& box)>;
using MeshSkipFn = std::function<bool(const Node& element)>;
// A JSON object from shape ids to overlay fragments; "{}" when nothing is mesh-painted. `skip`
// may be empty.
std::string mesh_previews_json(const Scene& scene, const MeshPreviewFn& preview,
                               const MeshSkipFn& skip);

}  // namespace svgscene
