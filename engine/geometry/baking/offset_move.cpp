#include "geometry/baking/offset_move.h"

#include <cmath>
#include <string>

#include "geometry/baking/paint_follow.h"
#include "geometry/baking/transform_bake.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace svgscene {

void prepend_raw_translate(const Node& root, Transaction& tx, std::uint64_t nid,
                           const Point& offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  const Node* node = find_node_indexed(root, nid);
  if (!node || !node->is_element()) return;
  std::string value =
      "translate(" + js_number_to_string(offset.x) + "," + js_number_to_string(offset.y) + ")";
  const std::string old = node->attr("transform");
  if (!old.empty()) value += " " + old;
  tx.set_attr(nid, "transform", value);
}

std::vector<std::uint64_t> move_by_offset(const Node& root, Transaction& tx,
                                          const std::vector<std::uint64_t>& nids,
                                          const Point& offset, OffsetFrame frame) {
  std::vector<std::uint64_t> baked;
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return baked;
  if (offset.x == 0 && offset.y == 0) return baked;
  for (const std::uint64_t nid : nids) {
    const BakeResult r = bake_translate(root, tx, nid, offset);
    if (!r.baked.empty()) {
      baked.insert(baked.end(), r.baked.begin(), r.baked.end());
      continue;
    }
    if (r.live.empty()) continue;
    if (frame == OffsetFrame::kPage) {
      prepend_translate(root, tx, nid, offset);
    } else {
      prepend_raw_translate(root, tx, nid, offset);
    }
  }
  if (!baked.empty()) follow_move_paint_servers(root, tx, baked, offset);
  return baked;
}

void fnwa_translate_node_in_tx(const Node& root, Transaction& tx, std::uint64_t nid,
                               const Point& offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  if (offset.x == 0 && offset.y == 0) return;
  const Node* node = find_node_indexed(root, nid);
  if (node && localName(node->tag) == "g") {
    prepend_translate(root, tx, nid, offset);
    return;
  }
  const BakeResult r = bake_translate(root, tx, nid, offset);
  if (!r.baked.empty()) {
    follow_move_paint_servers(root, tx, r.baked, offset);
  } else if (!r.live.empty()) {
    prepend_translate(root, tx, nid, offset);
  }
}

}  // namespace svgscene
