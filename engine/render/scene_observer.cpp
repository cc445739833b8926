// How the renderer's caches follow the scene: the scene's push after each applied change set
// (cheap per-node drops and the dirty rectangle), the pull of the change log at the start of a
// render (raster units, registry), and explicit invalidation after live previews.
#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "render/mesh_paint_servers.h"
#include "render/render_cache.h"
#include "render/scene_renderer.h"
#include "render/style_values.h"
#include "render/text_draw_cache.h"
#include "scene/shapes.h"
#include "scene/use_bounds.h"

namespace svgscene {
namespace {

bool is_shape_or_image(ElementKind k) { return is_basic_shape_kind(k) || k == ElementKind::image; }

// Kinds whose change may affect what other nodes draw (paint servers, clips, filters, defs).
bool affects_others(const Node& n) {
  if (is_non_rendering_kind(n.kind) || is_mesh_kind(n.kind)) return true;
  if (n.kind != ElementKind::unknown) return false;
  const std::string name = lowercase_copy(std::string(localName(n.tag)));
  return name == "mask" || name == "style" || name == "symbol" || name == "marker";
}

void touch_raster(RasterUnitCache& cache, std::uint64_t id, std::int64_t now) {
  auto it = cache.entries.find(id);
  if (it == cache.entries.end()) return;
  if (it->second.scale < 0) {
    cache.entries.erase(it);
    return;
  }
  it->second.dirty = true;
  it->second.recently_changed = true;
  it->second.change_time = now;
}

}  // namespace

void SceneRenderer::on_applied(const ChangeSet&, Direction, const std::set<std::uint64_t>& dirty) {
  MeshCache& mesh = *mesh_cache_;
  if (!dirty.empty() && !mesh.rasters.empty()) mesh.rasters.clear();
  for (std::uint64_t id : dirty) {
    mesh.fills.erase(id);
    mesh.strokes.erase(id);
  }
  for (std::uint64_t id : dirty) {
    path_cache_.erase(id);
    if (!dirty_tracking) continue;
    auto it = world_bounds_.find(id);
    const bool known = it != world_bounds_.end();
    if (known) dirty_rect_.unite(it->second);
    const Rect now = subtree_world_bbox(id);
    if (!now.empty())
      dirty_rect_.unite(now);
    else if (!known)
      dirty_everything_ = true;
  }
}

void SceneRenderer::sync_with_scene() const {
  if (scene == nullptr || scene->revision() == synced_revision) return;
  std::vector<std::uint64_t> ids;
  const bool reaches = scene->changed_since(synced_revision, ids);
  RasterUnitCache& rasters = *raster_cache_;
  BoundsCaches& bounds = *bounds_;
  // Paint bounds follow the change log from here on; a render that finds the key moved (a
  // preview's invalidation) still empties them.
  const bool bounds_current = bounds.revision_key == synced_revision;
  synced_revision = scene->revision();
  bounds.revision_key = scene->revision();
  if (!reaches || !bounds_current) {
    bounds.paint.clear();
    bounds.clip.clear();
  }
  if (!reaches) {
    bounds.geometry.clear();
    path_cache_.clear();
    image_cache_->node_keys.clear();
    defs_valid_ = false;
    for (auto it = rasters.entries.begin(); it != rasters.entries.end();) {
      if (it->second.scale < 0) {
        it = rasters.entries.erase(it);
      } else {
        it->second.dirty = true;
        ++it;
      }
    }
    return;
  }
  const std::unordered_set<std::uint64_t> D(ids.begin(), ids.end());
  const std::int64_t now = steady_now_ns();
  bool global = false;
  bool non_shape = false;
  // A node's paint bounds depend on its subtree and on the stroke it inherits; its ancestors'
  // on its own.
  const auto drop_paint_below = [&](const Node& n) {
    std::vector<const Node*> stack{&n};
    while (!stack.empty()) {
      const Node* m = stack.back();
      stack.pop_back();
      bounds.paint.erase(m->nid);
      for (const Node& c : m->children)
        if (c.is_element()) stack.push_back(&c);
    }
  };
  const auto drop_paint_above = [&](std::uint64_t t) {
    for (const Node* p = scene->parent_of(t); p != nullptr && p->nid != 0; p = scene->parent_of(t)) {
      bounds.paint.erase(p->nid);
      t = p->nid;
    }
  };
  for (std::uint64_t id : D) {
    bounds.geometry.erase(id);
    path_cache_.erase(id);
    image_cache_->node_keys.erase(id);
    const Node* n = scene->find(id);
    if (n == nullptr) {
      bounds.paint.erase(id);
      continue;
    }
    if (!bounds.paint.empty()) drop_paint_below(*n);
    if (n->find("id") != nullptr || n->find("href") != nullptr) defs_valid_ = false;
    if (!is_shape_or_image(n->kind)) non_shape = true;
    // The changed node and every ancestor: their units and paint bounds hold what changed.
    std::uint64_t t = id;
    const Node* tn = n;
    for (int guard = 0; tn != nullptr && guard < 1'000'000; ++guard) {
      touch_raster(rasters, t, now);
      bounds.paint.erase(t);
      // Content inside a text changes the text's box.
      if (tn->kind == ElementKind::text) bounds.geometry.erase(t);
      if (affects_others(*tn) || (t != 0 && referenced_ids_.count(t) != 0)) global = true;
      const Node* parent = scene->parent_of(t);
      if (parent == nullptr) break;
      tn = parent;
      t = parent->nid;
      if (t == 0) {
        // Ancestors without an id hold no cache entries; keep looking at their kind only.
        if (affects_others(*tn)) global = true;
        break;
      }
    }
  }
  if (global) {
    bounds.paint.clear();
    bounds.clip.clear();
  }
  // Text boxes depend on more than their own node; so do the paint bounds above them.
  if (non_shape)
    for (auto it = bounds.geometry.begin(); it != bounds.geometry.end();) {
      if (!it->second.is_text) {
        ++it;
        continue;
      }
      bounds.paint.erase(it->first);
      if (!bounds.paint.empty()) drop_paint_above(it->first);
      it = bounds.geometry.erase(it);
    }
  for (auto it = rasters.entries.begin(); it != rasters.entries.end();) {
    RasterEntry& e = it->second;
    const bool holds = std::any_of(e.key_path.begin(), e.key_path.end(),
                                   [&](std::uint64_t k) { return D.count(k) != 0; });
    if (holds) {
      if (e.scale < 0) {
        it = rasters.entries.erase(it);
        continue;
      }
      e.dirty = true;
      e.recently_changed = true;
      e.change_time = now;
    } else if (global) {
      e.dirty = true;
    }
    ++it;
  }
}

void SceneRenderer::invalidate_node(std::uint64_t id) {
  path_cache_.erase(id);
  image_cache_->node_keys.erase(id);
  bounds_->geometry.erase(id);
  bounds_->revision_key = ~0ull;  // the next render empties the paint and clip tables
  textCacheInvalidate(*text_draw_cache_, id, scene);
  mesh_cache_->rasters.clear();
}

Rect SceneRenderer::take_dirty_rect() {
  const Rect r = dirty_rect_;
  dirty_rect_ = Rect{};
  dirty_everything_ = false;
  return r;
}

}  // namespace svgscene
