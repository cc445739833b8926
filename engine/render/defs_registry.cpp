// Questions the renderer answers from the tree itself: painting order (drag previews), the kept
// id registry every reference resolves through, and the world box of a subtree's shapes.
#include <vector>

#include "render/render_bounds.h"
#include "render/scene_renderer.h"
#include "render/style_values.h"
#include "render/text_layout.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

bool is_shape(ElementKind k) {
  return k == ElementKind::path || k == ElementKind::rect || k == ElementKind::circle ||
         k == ElementKind::ellipse || k == ElementKind::line || k == ElementKind::polyline ||
         k == ElementKind::polygon;
}

// Unrecognised elements whose content is not painted in document order: text content, and what
// never renders.
bool closed_unknown(const std::string& name) {
  return is_text_like(name) || isNonRenderingTag(name);
}

}  // namespace

PaintOrder SceneRenderer::paint_order() const {
  PaintOrder out;
  const Node* svg = findSvgRoot(*root_);
  if (svg == nullptr) return out;
  std::int32_t counter = 0;
  // Explicit stack: (node, index taken) pairs; an entry is stored when its subtree is done.
  struct Frame {
    const Node* n;
    std::int32_t index;
    bool expanded;
  };
  std::vector<Frame> stack;
  for (auto it = svg->children.rbegin(); it != svg->children.rend(); ++it)
    if (it->is_element()) stack.push_back({&*it, 0, false});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.expanded) {
      if (f.n->nid != 0) out[f.n->nid] = PaintOrderEntry{f.index, counter};
      stack.pop_back();
      continue;
    }
    f.expanded = true;
    f.index = counter++;
    const Node* n = f.n;
    bool descend = false;
    if (n->kind == ElementKind::svg || n->kind == ElementKind::g)
      descend = true;
    else if (n->kind == ElementKind::unknown)
      descend = !closed_unknown(lowercase_copy(std::string(localName(n->tag))));
    if (descend)
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        if (it->is_element()) stack.push_back({&*it, 0, false});
  }
  return out;
}

const IdMap* SceneRenderer::defsRegistry(const Node*) const {
  if (defs_valid_ && scene != nullptr && defs_generation_ == scene->structure_revision())
    return &defs_ids_;
  defs_ids_.clear();
  referenced_ids_.clear();
  build_id_index(*root_, defs_ids_);
  std::vector<const Node*> stack{root_};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n != root_) {
      if (const Attr* h = n->find("href");
          h != nullptr && h->has_value && !h->value.empty() && h->value[0] == '#') {
        auto it = defs_ids_.find(h->value.substr(1));
        if (it != defs_ids_.end() && it->second->nid != 0) referenced_ids_.insert(it->second->nid);
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  defs_generation_ = scene != nullptr ? scene->structure_revision() : ~0ull;
  defs_valid_ = scene != nullptr;
  return &defs_ids_;
}

Rect SceneRenderer::subtree_world_bbox(std::uint64_t id) const {
  Rect result;
  const Node* node = nullptr;
  if (scene != nullptr) {
    node = scene->find(id);
  } else {
    std::vector<const Node*> stack{root_};
    while (!stack.empty() && node == nullptr) {
      const Node* n = stack.back();
      stack.pop_back();
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
        if (it->nid == id) {
          node = &*it;
          break;
        }
        stack.push_back(&*it);
      }
    }
  }
  if (node == nullptr) return result;
  std::vector<std::pair<const Node*, Mat3>> stack{{node, absolute_transform(*root_, id)}};
  while (!stack.empty()) {
    auto [n, M] = stack.back();
    stack.pop_back();
    if (is_shape(n->kind)) {
      const Rect b = node_geometry(*n).bbox();
      if (!b.empty()) result.unite(map_rect(M, b));
    }
    for (const Node& c : n->children)
      if (c.is_element()) stack.emplace_back(&c, M.mul(local_transform(c)));
  }
  return result;
}

}  // namespace svgscene
