#include "document/paint/mesh_readback.h"

#include <algorithm>
#include <cmath>

#include "document/paint/diffusion_apply.h"
#include "scene/commit_hooks.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// The mesh that the first element's paint for the target references, and that element.
const Node* target_mesh(const Scene& scene, const std::vector<std::uint64_t>& nids,
                        PaintTarget target) {
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n == nullptr || !n->is_element()) continue;
    const Node* mesh = resolve_paint_url(scene, n->attr(paintTargetName(target)));
    if (mesh == nullptr || localName(mesh->tag) != "meshgradient") return nullptr;
    return mesh;
  }
  return nullptr;
}

// Calls `visit(stop, row, col)` for every stop that defines a corner, in document order, until
// it returns false.
template <typename Visit>
void for_each_corner_stop(const Node& mesh, Visit visit) {
  const auto rows = children_named(mesh, "meshrow");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto patches = children_named(*rows[i], "meshpatch");
    for (std::size_t j = 0; j < patches.size(); ++j) {
      const auto stops = children_named(*patches[j], "stop");
      for (std::size_t s = 0; s < stops.size(); ++s) {
        if (s == 0 && (i != 0 || j != 0)) continue;  // its corner belongs to an earlier patch
        const std::size_t e = i == 0 ? s : s + 1;
        const int r = static_cast<int>(e >= 2 ? i + 1 : i);
        const int c = static_cast<int>(e == 1 || e == 2 ? j + 1 : j);
        if (!visit(*stops[s], r, c)) return;
      }
    }
  }
}

}  // namespace

const Node* resolve_paint_url(const Scene& scene, std::string_view paint) {
  const std::string id = paint_url_id(paint);
  if (id.empty()) return nullptr;
  return find_element_by_id(scene.root(), id);
}

std::vector<const Node*> children_named(const Node& node, std::string_view name) {
  std::vector<const Node*> out;
  for (const Node& c : node.children)
    if (c.is_element() && localName(c.tag) == name) out.push_back(&c);
  return out;
}

MeshInfo get_mesh_gradient(const Scene& scene, const std::vector<std::uint64_t>& nids,
                           PaintTarget target) {
  MeshInfo info;
  info.target = target;
  const Node* mesh = target_mesh(scene, nids, target);
  if (mesh == nullptr) return info;
  const auto rows = children_named(*mesh, "meshrow");
  if (rows.empty()) return info;
  const int R = static_cast<int>(rows.size());
  const int C = static_cast<int>(children_named(*rows[0], "meshpatch").size());
  if (C == 0) return info;
  const std::string type = mesh->attr("type");
  info.type = type.empty() ? "bilinear" : type;
  info.object_bbox = trim_whitespace(mesh->attr("gradientUnits")) == "objectBoundingBox";
  info.rows = R;
  info.cols = C;
  info.colors.assign(static_cast<std::size_t>(R) + 1,
                     std::vector<MeshColor>(static_cast<std::size_t>(C) + 1, MeshColor{"", 1}));
  for_each_corner_stop(*mesh, [&](const Node& stop, int r, int c) {
    if (r > R || c > C) return true;
    const std::string css = stop.attr("stop-color");
    double opacity = 1;
    double v = 0;
    const std::string o = stop.attr("stop-opacity");
    if (read_c_double(o, v) > 0 && std::isfinite(v)) opacity = v;
    info.colors[r][c] = MeshColor{normalize_mesh_color(css.empty() ? "#000000" : css), opacity};
    return true;
  });
  for (auto& line : info.colors)
    for (MeshColor& m : line)
      if (m.css.empty()) m = MeshColor{"#808080", 1};
  info.ok = true;
  return info;
}

bool set_mesh_corner_color(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                           int row, int col, const std::string& css,
                           std::optional<double> opacity) {
  const Node* mesh = target_mesh(scene, nids, target);
  if (mesh == nullptr) return false;
  std::uint64_t stop_nid = 0;
  for_each_corner_stop(*mesh, [&](const Node& stop, int r, int c) {
    if (r != row || c != col) return true;
    stop_nid = stop.nid;
    return false;
  });
  if (stop_nid == 0) return false;
  Transaction tx = scene.begin("Mesh corner colour");
  tx.set_attr(stop_nid, "stop-color", normalize_mesh_color(css));
  if (opacity) {
    const double o = *opacity == *opacity ? std::clamp(*opacity, 0.0, 1.0) : 1.0;
    tx.set_attr(stop_nid, "stop-opacity",
                o != 1 ? std::optional<std::string>(format_js_number(o)) : std::nullopt);
  }
  tx.set_selection(element_nids(scene, nids));
  scene.commit(tx);
  return true;
}

}  // namespace svgscene
