#include "geometry/path_ops/offset_path.h"

#include <unordered_set>

#include "geometry/freehand/path_cleanup.h"
#include "geometry/path_boolean.h"
#include "geometry/path_ops/outline_stroke.h"
#include "geometry/path_ops/selection_effects.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

constexpr const char* kCopiedStyle[] = {"fill",           "fill-opacity",    "stroke",
                                        "stroke-width",   "stroke-opacity",  "stroke-dasharray",
                                        "stroke-linecap", "stroke-linejoin", "opacity"};

AttrList offset_attrs(const Node& source, const std::string& d, const std::string& id,
                      const std::string& join) {
  AttrList list{{"d", d}, {"id", id}, {"fill-rule", "evenodd"}};
  for (const char* name : kCopiedStyle) {
    std::string value = source.attr(name);
    if (!value.empty()) list.emplace_back(name, std::move(value));
  }
  if (join == "round" || join == "bevel" || join == "miter") {
    bool found = false;
    for (auto& [name, value] : list)
      if (name == "stroke-linejoin") {
        value = join;
        found = true;
      }
    if (!found) list.emplace_back("stroke-linejoin", join);
  }
  return list;
}

OffsetResult finish(Scene& scene, Transaction& tx, OffsetResult r) {
  if (!r.created.empty()) {
    tx.set_selection(r.created);
    r.ok = true;
    r.count = static_cast<std::int32_t>(r.created.size());
  }
  scene.commit(tx);  // nothing created: no change, no undo step
  return r;
}

}  // namespace

void collect_offset_targets(const Node& node, std::vector<std::uint64_t>& out, bool allow_text) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    if (n->kind == ElementKind::text) {
      if (allow_text) out.push_back(n->nid);
      continue;
    }
    const std::string_view name = localName(n->tag);
    if (is_shape_name(name)) {
      out.push_back(n->nid);
    } else if (name == "g" || name == "a") {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
}

bool can_offset_path(const Scene& scene, const std::vector<std::uint64_t>& ids, bool allow_text) {
  for (const std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (!node) continue;
    std::vector<std::uint64_t> found;
    collect_offset_targets(*node, found, allow_text);
    if (!found.empty()) return true;
  }
  return false;
}

OffsetResult offset_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                              const std::string& join, const IdSource& next_id,
                              const TextOutliner& outliner, double distance) {
  OffsetResult r;
  if (distance == 0 || !std::isfinite(distance) || !next_id) return r;
  std::vector<std::uint64_t> targets;
  for (const std::uint64_t id : sort_in_document_order(scene, ids)) {
    const Node* node = scene.find(id);
    if (node) collect_offset_targets(*node, targets, static_cast<bool>(outliner));
  }
  std::unordered_set<std::uint64_t> seen;
  std::erase_if(targets, [&](std::uint64_t id) { return !seen.insert(id).second; });
  if (targets.empty()) return r;
  Transaction tx = scene.begin("Offset Path", false);
  for (const std::uint64_t nid : targets) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) continue;
    const bool is_text = node->kind == ElementKind::text;
    PathData geometry;
    if (is_text) {
      std::string joined;
      for (const std::string& piece : outliner(*node)) {
        if (piece.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += piece;
      }
      geometry = parse_path_d(joined);
    } else {
      geometry = node_geometry(*node);
    }
    if (geometry.segs.empty()) {
      ++r.skipped;
      continue;
    }
    const Mat3 m = local_transform(*node);
    if (!m.isIdentity()) geometry.applyTransform(m);
    // The rule as drawn: an inline fill-rule wins over the attribute.
    const bool even_odd = !is_text && uses_evenodd(*node);
    const PathData offset = offset_shape(geometry, distance, join, 4, even_odd);
    const std::string d =
        offset.segs.empty() ? std::string() : clean_path_d(offset.toDString(), 0.1);
    if (d.empty()) {
      ++r.skipped;
      continue;
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!parent_and_index(scene, *node, parent, index)) continue;
    Node path = make_path_element(offset_attrs(*node, d, next_id(), join));
    r.created.push_back(tx.insert(parent, index + 1, std::move(path)));
  }
  return finish(scene, tx, std::move(r));
}

OffsetResult offset_path(Scene& scene, const std::vector<std::uint64_t>& ids, double distance,
                         const std::string& join, const IdSource& next_id) {
  OffsetResult r;
  if (distance == 0 || !std::isfinite(distance) || !next_id) return r;
  const std::vector<std::uint64_t> sorted = sort_in_document_order(scene, ids);
  Transaction tx = scene.begin("Offset Path", false);
  for (const std::uint64_t nid : sorted) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) continue;
    const auto contours = straight_contours(*node);
    if (!contours) continue;
    std::string d;
    for (const StrokeContour& c : *contours)
      d += simplified_polyline_d(offset_polyline(c.points, c.closed, distance), c.closed);
    if (d.empty()) continue;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!parent_and_index(scene, *node, parent, index) || parent == 0) continue;
    Node path = make_path_element(offset_attrs(*node, d, next_id(), join));
    r.created.push_back(tx.insert(parent, index + 1, std::move(path)));
  }
  return finish(scene, tx, std::move(r));
}

}  // namespace svgscene
