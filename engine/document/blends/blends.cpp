#include "blends/blends.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "scene/commit_hooks.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

bool is_blend_source_tag(std::string_view local) {
  return local == "path" || local == "rect" || local == "circle" || local == "ellipse" ||
         local == "line" || local == "polyline" || local == "polygon";
}

}  // namespace

bool blend_source_eligible(const Node& node) {
  if (!node.is_element() || is_blend_step(node)) return false;
  if (!is_blend_source_tag(localName(node.tag))) return false;
  return !node_geometry(node).segs.empty();
}

int blend_group_steps(const Node& node) {
  if (!node.is_element() || !is_blend_group(node)) return -1;
  if (trim_lower(node.attr("data-fnwa-blendobj-spacing")) == "smooth") return 0;
  const std::string text = node.attr("data-fnwa-blendobj-steps");
  double v = 0;
  if (text.empty() || read_c_double(text, v) == 0 || std::isnan(v)) return 8;
  v = std::trunc(v);
  return static_cast<int>(std::clamp(v, 1.0, static_cast<double>(kBlendMaxSteps)));
}

int blend_step_setting(int requested) {
  return requested == 0 ? 0 : std::clamp(requested, 1, kBlendMaxSteps);
}

bool blend_can_make(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  // Two distinct sources, as the make counts them.
  std::uint64_t first = 0;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (!n || !blend_source_eligible(*n) || nid == first) continue;
    if (first) return true;
    first = nid;
  }
  return false;
}

std::uint64_t first_blend_group(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n && is_blend_group(*n)) return nid;
  }
  return 0;
}

std::vector<std::pair<std::string, std::string>> blend_group_attrs(const std::string& id,
                                                                   int setting) {
  std::vector<std::pair<std::string, std::string>> attrs{{"id", id}, {"data-fnwa-blendobj", "1"}};
  if (setting > 0) {
    attrs.emplace_back("data-fnwa-blendobj-steps", std::to_string(blend_step_setting(setting)));
  } else {
    attrs.emplace_back("data-fnwa-blendobj-spacing", "smooth");
  }
  return attrs;
}

Node make_blend_group_node(const std::string& id, int setting) {
  return make_element("g", blend_group_attrs(id, setting));
}

void reparent_keep_world(Scene& scene, Transaction& tx, std::uint64_t nid, std::uint64_t new_parent,
                         std::size_t index) {
  const Node* node = scene.find(nid);
  if (!node) return;
  const Mat3 m = absolute_transform(scene.root(), nid);
  const Mat3 p = absolute_transform(scene.root(), new_parent);
  const Mat3 current = local_transform(*node);
  if (std::fabs(p.a * p.d - p.b * p.c) < 1e-12) {
    tx.reorder(nid, new_parent, index);
    return;
  }
  const std::optional<Mat3> inverse = invert_transform(p);
  if (!inverse) {
    tx.reorder(nid, new_parent, index);
    return;
  }
  const Mat3 l = inverse->mul(m);
  const double got[6] = {l.a, l.b, l.c, l.d, l.e, l.f};
  const double had[6] = {current.a, current.b, current.c, current.d, current.e, current.f};
  bool same = true;
  for (int i = 0; i < 6; ++i) same = same && std::fabs(got[i] - had[i]) <= 1e-9;
  tx.reorder(nid, new_parent, index);
  if (same) return;
  if (l.isIdentity()) {
    tx.set_attr(nid, "transform", std::nullopt);
  } else {
    tx.set_attr(nid, "transform", matrix_string(l));
  }
}

BlendResult blend_make(Scene& scene, const std::vector<std::uint64_t>& nids,
                       const BlendIdMaker& make_id, int steps) {
  if (!make_id) return {};
  const int setting = blend_step_setting(steps);
  std::vector<std::uint64_t> sources;
  for (std::uint64_t nid : sort_by_document_order(scene, nids)) {
    const Node* n = scene.find(nid);
    if (n && blend_source_eligible(*n) &&
        std::find(sources.begin(), sources.end(), nid) == sources.end()) {
      sources.push_back(nid);
    }
  }
  if (sources.size() < 2) return {};
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), sources.front(), parent, index)) return {};

  return make_blend_at(scene, "Make Blend", parent, index, sources, {}, make_id, setting);
}

BlendResult blend_set_steps(Scene& scene, const std::vector<std::uint64_t>& nids,
                            const BlendIdMaker& make_id, int steps) {
  if (!make_id) return {};
  const int setting = blend_step_setting(steps);
  const std::uint64_t group = first_blend_group(scene, nids);
  if (!group) return {};
  Transaction tx = scene.begin("Blend Options");
  const bool had_spacing = !scene.find(group)->attr("data-fnwa-blendobj-spacing").empty();
  if (setting > 0) {
    tx.set_attr(group, "data-fnwa-blendobj-steps", std::to_string(setting));
    if (had_spacing) tx.set_attr(group, "data-fnwa-blendobj-spacing", std::nullopt);
  } else {
    tx.set_attr(group, "data-fnwa-blendobj-spacing", std::string("smooth"));
  }
  return finish_blend_edit(scene, tx, group, setting, make_id, true);
}

BlendResult blend_release(Scene& scene, const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> groups;
  for (std::uint64_t nid : sort_by_document_order(scene, nids)) {
    const Node* n = scene.find(nid);
    if (n && is_blend_group(*n) && std::find(groups.begin(), groups.end(), nid) == groups.end()) {
      groups.push_back(nid);
    }
  }
  if (groups.empty()) return {};

  Transaction tx = scene.begin("Release Blend");
  std::vector<std::uint64_t> released;
  for (std::uint64_t group : groups) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    const Node* g = scene.find(group);
    if (!g || !find_parent_and_index(scene.root(), group, parent, index)) continue;
    std::vector<std::uint64_t> steps;
    std::vector<std::uint64_t> sources;
    for (const Node& child : g->children) {
      if (!child.is_element()) continue;
      (is_blend_step(child) ? steps : sources).push_back(child.nid);
    }
    for (std::uint64_t nid : steps) tx.remove(nid);
    for (std::uint64_t nid : sources) {
      if (const Node* s = scene.find(nid); s && !s->attr("data-fnwa-blendobj-start").empty()) {
        tx.set_attr(nid, "data-fnwa-blendobj-start", std::nullopt);
      }
      std::uint64_t now_parent = 0;
      std::size_t now_index = 0;
      if (!find_parent_and_index(scene.root(), group, now_parent, now_index)) break;
      reparent_keep_world(scene, tx, nid, now_parent, now_index);
      released.push_back(nid);
    }
    tx.remove(group);
  }
  if (released.empty()) {
    scene.rollback(tx);
    return {};
  }
  tx.set_selection(released);
  scene.commit(tx);
  BlendResult r;
  r.ok = true;
  r.created = static_cast<int>(released.size());
  r.ids = std::move(released);
  return r;
}

void set_blend_start(Transaction& tx, std::uint64_t nid, int anchor) {
  if (anchor < 0) return;
  tx.set_attr(nid, "data-fnwa-blendobj-start", std::to_string(anchor));
}

BlendResult make_blend_at(Scene& scene, const std::string& label, std::uint64_t parent,
                          std::size_t index, const std::vector<std::uint64_t>& objects,
                          const std::vector<int>& anchors, const BlendIdMaker& make_id,
                          int setting) {
  Transaction tx = scene.begin(label);
  const std::uint64_t group = tx.insert(parent, index, make_blend_group_node(make_id(), setting));
  if (!group) {
    scene.rollback(tx);
    return {};
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i < anchors.size()) set_blend_start(tx, objects[i], anchors[i]);
    const Node* g = scene.find(group);
    reparent_keep_world(scene, tx, objects[i], group, g ? g->children.size() : 0);
  }
  return finish_blend_edit(scene, tx, group, setting, make_id, false);
}

BlendResult finish_blend_edit(Scene& scene, Transaction& tx, std::uint64_t group, int setting,
                              const BlendIdMaker& make_id, bool commit_without_steps) {
  const int created = blend_regenerate_steps(scene, tx, group, setting, make_id);
  if (created <= 0 && !commit_without_steps) {
    scene.rollback(tx);
    return {};
  }
  tx.set_selection({group});
  scene.commit(tx);
  BlendResult r;
  r.ok = true;
  r.group = group;
  r.steps = setting;
  r.created = created;
  r.ids = {group};
  return r;
}

int blend_refresh(Scene& scene, Transaction& tx, std::uint64_t nid, const BlendIdMaker& make_id) {
  const Node* n = scene.find(nid);
  if (!n || !is_blend_group(*n)) return 0;
  return blend_regenerate_steps(scene, tx, nid, blend_group_steps(*n), make_id);
}

void install_blend_refresh_hook() {
  set_blend_refresh_hook([](Scene& scene, Transaction& tx, std::uint64_t group) {
    IdAllocator ids(scene.root());
    return blend_refresh(scene, tx, group, [&ids] { return ids.next(); }) > 0;
  });
}

}  // namespace svgscene
