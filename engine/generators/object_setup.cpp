// The set-up around object fills that the model facade asks for: the selected object as a target,
// the origin of its mask, and the rectangles of fills and refills.
#include "generators/markup.h"
#include "generators/object_fill.h"
#include "scene/boxes.h"
#include "scene/scene.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene::gen {
namespace {}  // namespace

bool generator_object_box(const Node& root, const Node& node, Rect& out) {
  Rect r;
  add_subtree_bounds(node, local_transform(node), r, id_map_of(root), 0);
  // The subtree bounds leave text out: add the measured boxes of the texts below.
  std::vector<std::pair<const Node*, Mat3>> stack{{&node, local_transform(node)}};
  while (!stack.empty()) {
    const auto [n, m] = stack.back();
    stack.pop_back();
    if (!n->is_element() || is_display_none(*n)) continue;
    Rect text;
    if (n->kind == ElementKind::text) {
      if (text_local_box(root, *n, text) && !text.empty()) r.unite(mapped_bounds(text, m));
      continue;
    }
    for (const Node& child : n->children) {
      if (child.is_element()) stack.emplace_back(&child, m.mul(local_transform(child)));
    }
  }
  if (r.empty()) return false;
  out = r;
  return true;
}

bool generator_target_for_selection(const Scene& scene, const std::vector<std::uint64_t>& selection,
                                    GeneratorTargetInfo& out) {
  if (selection.size() != 1) return false;
  const Node* node = scene.find(selection[0]);
  if (node == nullptr || !node->is_element() || !generator_def_attr(*node).empty()) return false;
  if (node->kind == ElementKind::svg || node->kind == ElementKind::defs ||
      node->kind == ElementKind::clipPath) {
    return false;
  }
  Rect box;
  if (!generator_object_box(scene.root(), *node, box)) return false;
  if (!(box.x1 - box.x0 >= 1) || !(box.y1 - box.y0 >= 1)) return false;
  const GeneratorTarget target = generator_object_target(scene.root(), *node);
  out = GeneratorTargetInfo{};
  out.nid = node->nid;
  out.x = box.x0;
  out.y = box.y0;
  out.w = box.x1 - box.x0;
  out.h = box.y1 - box.y0;
  out.shape = target.kind != GeneratorTargetKind::None;
  out.mask = generator_target_kind_name(static_cast<std::int32_t>(target.kind));
  out.count = target.count;
  out.text_count = target.text_count;
  return true;
}

GeneratorMask generator_mask_for_node(Scene& scene, std::uint64_t nid,
                                      const TextOutliner& outliner) {
  const Node* node = scene.find(nid);
  if (node == nullptr || !node->is_element()) return {};
  const std::string stored = generator_def_attr(*node);
  if (!stored.empty()) {
    GeneratorDef def;
    if (!generator_def_parse(stored, def) || def.mode != "object") return {};
    double x0 = def.x, y0 = def.y;
    Rect region;
    if (clip_region_box(scene.root(), *node, Mat3{}, region)) {
      x0 = region.x0;
      y0 = region.y0;
    }
    return generator_object_mask(scene, nid, {}, x0, y0);
  }
  Rect box;
  if (!generator_object_box(scene.root(), *node, box)) return {};
  const GeneratorTarget target = generator_object_target(scene.root(), *node);
  return generator_object_mask(scene, nid, target.text_count >= 1 ? outliner : TextOutliner(),
                               box.x0, box.y0);
}

GeneratorFillResult generator_fill_object_text(Scene& scene, std::uint64_t nid,
                                               std::string_view def_text, std::string_view label,
                                               const IdSource& ids, const TextOutliner& outliner) {
  if (def_text.empty() || nid == 0) return {};
  const Node* node = scene.find(nid);
  if (node == nullptr || !generator_def_attr(*node).empty()) return {};
  GeneratorDef def;
  if (!generator_def_parse(def_text, def)) return {};
  Rect box;
  if (!generator_object_box(scene.root(), *node, box)) return {};
  def.x = box.x0;
  def.y = box.y0;
  def.w = box.x1 - box.x0;
  def.h = box.y1 - box.y0;
  return generator_fill_object(scene, nid, def, label, ids, outliner);
}

GeneratorRefillResult generator_refill_text(Scene& scene, std::uint64_t nid,
                                            std::string_view def_text, std::string_view label) {
  const Node* node = scene.find(nid);
  if (node == nullptr) return {};
  GeneratorDef stored;
  const std::string stored_text = generator_def_attr(*node);
  if (stored_text.empty() || !generator_def_parse(stored_text, stored) || stored.mode != "object")
    return {};
  GeneratorDef def;
  if (!generator_def_parse(def_text, def)) return {};
  def.x = stored.x;
  def.y = stored.y;
  def.w = stored.w;
  def.h = stored.h;
  if (!node->attr("clip-path").empty()) {
    Rect region;
    if (clip_region_box(scene.root(), *node, Mat3{}, region) && region.x1 - region.x0 >= 1 &&
        region.y1 - region.y0 >= 1) {
      def.x = region.x0;
      def.y = region.y0;
      def.w = region.x1 - region.x0;
      def.h = region.y1 - region.y0;
    }
  }
  return generator_refill(scene, nid, def, label);
}

}  // namespace svgscene::gen
