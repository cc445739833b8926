#include "blends/blend_tool.h"

#include <algorithm>
#include <string>

#include "scene/commit_hooks.h"
#include "scene/hit_visibility.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

constexpr int kMaxAncestorLevels = 4096;

}  // namespace

bool blend_tool_free_leaf(const Scene& scene, std::uint64_t nid) {
  const Node* node = scene.find(nid);
  if (!node || !blend_source_eligible(*node) || is_blend_step(*node)) return false;
  if (locked_for_hit(scene.root(), nid)) return false;
  std::uint64_t at = nid;
  for (int level = 0; level < kMaxAncestorLevels; ++level) {
    const Node* parent = scene.parent_of(at);
    if (!parent || parent == &scene.root()) return true;
    if (is_blend_group(*parent)) return false;
    at = parent->nid;
  }
  return true;
}

std::uint64_t blend_group_of_source(const Scene& scene, std::uint64_t nid) {
  const Node* node = scene.find(nid);
  if (!node || !node->is_element() || is_blend_step(*node)) return 0;
  const Node* parent = scene.parent_of(nid);
  return parent && is_blend_group(*parent) ? parent->nid : 0;
}

std::vector<std::uint64_t> blend_sources_of(const Scene& scene, std::uint64_t nid) {
  std::vector<std::uint64_t> out;
  const Node* group = scene.find(nid);
  if (!group || !is_blend_group(*group)) return out;
  for (const Node& child : group->children) {
    if (child.is_element() && !is_blend_step(child)) out.push_back(child.nid);
  }
  return out;
}

int blend_anchor_at(const Scene& scene, std::uint64_t nid, const Point& world, double radius) {
  const Node* node = scene.find(nid);
  if (!node) return -1;
  const PathData path = node_geometry(*node);
  const Mat3 m = absolute_transform(scene.root(), nid);
  double best = radius;
  int result = -1;
  for (std::size_t i = 0; i < path.segs.size(); ++i) {
    if (path.segs[i].kind == SegKind::Close) continue;
    const double d = m.apply(path.segs[i].target()).dist(world);
    if (d <= best) {
      best = d;
      result = static_cast<int>(i);
    }
  }
  return result;
}

bool blend_anchor_world(const Scene& scene, std::uint64_t nid, int anchor, Point& out) {
  if (anchor < 0) return false;
  const Node* node = scene.find(nid);
  if (!node) return false;
  const PathData path = node_geometry(*node);
  const auto i = static_cast<std::size_t>(anchor);
  if (i >= path.segs.size() || path.segs[i].kind == SegKind::Close) return false;
  out = absolute_transform(scene.root(), nid).apply(path.segs[i].target());
  return true;
}

BlendResult blend_from_clicks(Scene& scene, const std::vector<std::uint64_t>& clicked,
                              const std::vector<int>& anchors, const BlendIdMaker& make_id,
                              int steps) {
  if (!make_id) return {};
  const int setting = blend_step_setting(steps);
  std::vector<std::uint64_t> taken;
  std::vector<int> taken_anchors;
  for (std::size_t i = 0; i < clicked.size(); ++i) {
    const std::uint64_t nid = clicked[i];
    if (std::find(taken.begin(), taken.end(), nid) != taken.end()) continue;
    if (!blend_tool_free_leaf(scene, nid)) continue;
    taken.push_back(nid);
    taken_anchors.push_back(i < anchors.size() ? anchors[i] : -1);
  }
  if (taken.size() < 2) return {};
  const std::vector<std::uint64_t> painted = sort_by_document_order(scene, taken);
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), painted.front(), parent, index)) return {};

  return make_blend_at(scene, "Blend", parent, index, taken, taken_anchors, make_id, setting);
}

BlendResult blend_add_object(Scene& scene, std::uint64_t group, std::uint64_t object, int anchor,
                             const BlendIdMaker& make_id) {
  if (!make_id) return {};
  const Node* g = scene.find(group);
  if (!g || !is_blend_group(*g) || !blend_tool_free_leaf(scene, object)) return {};
  const int setting = blend_group_steps(*g);
  Transaction tx = scene.begin("Blend");
  set_blend_start(tx, object, anchor);
  g = scene.find(group);
  reparent_keep_world(scene, tx, object, group, g ? g->children.size() : 0);
  return finish_blend_edit(scene, tx, group, setting, make_id, false);
}

}  // namespace svgscene
