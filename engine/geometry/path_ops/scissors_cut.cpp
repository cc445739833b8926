#include "geometry/path_ops/scissors_cut.h"

#include "geometry/corners/live_corner_edits.h"
#include "geometry/path_edit/scissors.h"
#include "scene/shape_nodes.h"
#include "scene/shape_path_d.h"
#include "scene/transaction.h"

namespace svgscene {

ScissorsCutResult scissors_cut(Scene& scene, std::uint64_t nid, std::int32_t segment, double t,
                               double zoom, const IdSource& next_id) {
  ScissorsCutResult result;
  const Node* node = scene.find(nid);
  if (!node) return result;
  const bool is_path = node->kind == ElementKind::path;
  const std::string d = is_path ? node->attr("d") : shape_to_path_d(*node);
  if (d.empty()) return result;
  const ScissorsSplit split = scissors_split(d, segment, t, zoom);
  if (!split.ok) return result;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), nid, parent, index) || parent == 0) return result;

  Node work = *node;
  if (!is_path) make_path_node(work);
  node_erase_attr(work, "data-fnwa-corners");
  node_erase_attr(work, "data-fnwa-corner-src");
  const auto piece = [&work]() {
    Node copy = work;
    clear_nids(copy);
    node_erase_attr(copy, "data-fnwa-nid");
    return copy;
  };

  Transaction tx = scene.begin("Cut path", false);
  std::uint64_t first = nid;
  if (is_path) {
    tx.set_attr(nid, "d", split.first);
    tx_bake_corners(tx, scene, nid);
  } else {
    Node copy = piece();
    node_put_attr(copy, "d", split.first);
    first = tx.insert(parent, index, std::move(copy));
    tx.remove(nid);
  }
  if (!split.second.empty()) {
    Node copy = piece();
    node_put_attr(copy, "id", next_id ? next_id() : std::string());
    node_put_attr(copy, "d", split.second);
    result.second = tx.insert(parent, index + 1, std::move(copy));
    result.ids = split.ring_in_second ? std::vector<std::uint64_t>{result.second, first}
                                      : std::vector<std::uint64_t>{first, result.second};
  } else {
    result.ids = {first};
  }
  tx.set_selection(result.ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
