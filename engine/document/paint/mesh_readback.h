// The mesh gradient a selection is painted with, read back as rows, columns and corner colours,
// and the recolouring of one corner by rewriting the one stop that defines it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "document/paint/mesh_authoring.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct MeshInfo {
  bool ok = false;
  PaintTarget target = PaintTarget::fill;
  std::string type = "bilinear";
  bool object_bbox = false;
  int rows = 0;
  int cols = 0;
  std::vector<std::vector<MeshColor>> colors;  // rows+1 lines of cols+1
};

// The element a "url(#id)" paint names; null for other paints, an empty id or no such element.
const Node* resolve_paint_url(const Scene& scene, std::string_view paint);
// The element children whose local name is `name`, in order.
std::vector<const Node*> children_named(const Node& node, std::string_view name);

MeshInfo get_mesh_gradient(const Scene& scene, const std::vector<std::uint64_t>& nids,
                           PaintTarget target);
// Sets the colour (and, when given, the opacity) of the stop that defines corner (row, col) of
// the first element's mesh, as one undo step. False, changing nothing, without such a corner.
bool set_mesh_corner_color(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                           int row, int col, const std::string& css, std::optional<double> opacity);

}  // namespace svgscene
