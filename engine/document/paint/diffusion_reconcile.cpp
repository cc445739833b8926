#include "document/paint/diffusion_reconcile.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/paint/diffusion_anchor_edit.h"
#include "document/paint/diffusion_anchors.h"
#include "document/paint/diffusion_apply.h"
#include "scene/commit_hooks.h"
#include "scene/effective_geometry.h"
#include "scene/node_builders.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// Anchor points in the parent's coordinates, so a transform moved into the path data (or out of
// it) does not move the colours.
std::vector<Point> parent_anchor_points(const Node& element) {
  std::vector<Point> pts = diffusion_anchor_points(element);
  const Mat3 m = local_transform(element);
  for (Point& p : pts) p = {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
  return pts;
}

}  // namespace

bool tx_reconcile_diffusion_host(Scene& scene, Transaction& tx, std::uint64_t nid,
                                 const Node* previous) {
  bool changed = false;
  if (previous != nullptr) {
    const Node* node = scene.find(nid);
    if (node == nullptr || !node->is_element()) return false;
    const std::vector<Point> old_pts = parent_anchor_points(*previous);
    const std::vector<Point> new_pts = parent_anchor_points(*node);
    std::vector<std::pair<std::string, std::string>> writes;
    for (int target = 0; target < 2; ++target) {
      const char* attr = diffusion_attr_name(target);
      const std::string stored = node->attr(attr);
      if (trim_whitespace(stored).empty()) continue;
      const std::string moved = diffusion_reanchor(stored, old_pts, new_pts);
      if (!moved.empty() && moved != stored) writes.emplace_back(attr, moved);
    }
    for (const auto& [attr, value] : writes) {
      tx.set_attr(nid, attr, value);
      changed = true;
    }
  }
  for (PaintTarget target : {PaintTarget::fill, PaintTarget::stroke}) {
    const Node* node = scene.find(nid);
    if (node == nullptr || !node->is_element()) break;
    if (!diffusion_live(scene.root(), *node, target)) continue;
    const Node* server = diffusion_server(scene.root(), *node, target);
    if (server == nullptr) continue;
    std::optional<Node> baked = bake_diffusion_mesh(
        *node, effective_geometry(*node),
        diffusion_parse(node->attr(diffusion_attr_name(static_cast<int>(target)))),
        inherited_evenodd(scene, nid) ? 1 : 0);
    if (!baked) continue;
    baked->attrs.push_back(make_attr("id", server->attr("id")));
    if (serialize(*baked) == serialize(*server)) continue;
    if (tx_replace_node(tx, scene, server->nid, std::move(*baked))) changed = true;
  }
  return changed;
}

void install_diffusion_commit_hook() {
  set_diffusion_refresh_hook(
      [](Scene& scene, Transaction& tx, std::uint64_t nid, const Node* previous) {
        return tx_reconcile_diffusion_host(scene, tx, nid, previous);
      });
}

}  // namespace svgscene
